#pragma once

namespace rvx {

class MainApp;

// Gives app the program above it (utils/app_shell.h): the database, the screens, the root window
// with the toolkit's boxes and the lock overlay, the window of a failed start; and hands the
// message-id table to the translation runtime. What makes the application (main(), the screenshot
// tool, a test that runs the program) calls it once, before anything else of app runs.
void install_application_shell(MainApp& app);

}  // namespace rvx
