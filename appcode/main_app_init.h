#pragma once

namespace rvx {

class MainApp;

// Gives app the whole program (utils/app_shell.h): build() and run(), the stages that read the
// database, the screens, the screen lock and the toolkit's boxes over the root window. What makes
// the application (main(), a test that builds it) calls it once, before anything else of app runs.
void install_application_shell(MainApp& app);

}  // namespace rvx
