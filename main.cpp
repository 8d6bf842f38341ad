#include <QDir>
#include <QSysInfo>
#include <QWidget>
#include <optional>

#include "appcode/main_app_init.h"
#include "appcode/utils/application.h"
#include "appcode/utils/clickers/get_best_clicker.h"
#include "appcode/utils/clickers/native.h"
#include "appcode/utils/clickers/prestart.h"
#include "appcode/utils/close_signals.h"
#include "appcode/utils/input_panel.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/misc.h"
#include "appcode/utils/startup.h"
#include "appcode/utils/window_icon.h"

int main(int argc, char** argv) {
    using namespace rvx;
    print_qt_messages();

    // Decided before Qt starts, so the environment it reads is already in place.
    const StartupDecision startup = decide_startup(StartupEnvironment::from_process(),
                                                   QSysInfo::machineHostName().toStdString(),
                                                   QSysInfo::kernelType().toStdString());
    for (const auto& [name, value] : startup.set_environment) qputenv(name.c_str(), QByteArray::fromStdString(value));
    // The kiosk's physical keyboard plus an on-screen keyboard for each text input.
    if (startup.keyboard_mode == "systemandmulti" && qEnvironmentVariableIsEmpty("QT_IM_MODULE"))
        qputenv("QT_IM_MODULE", "qtvirtualkeyboard");

    // The audio output's start (PortAudio's device search) runs on a worker from here to the engine
    // step, beside Qt's start, the database and the fonts. Not in debug mode: there the sound
    // libraries' lines are shown, and they come at the engine step as ever.
    std::optional<AudioPrestart> audio_start;
    if (const NativeBackendInfo* module = best_native_module(startup.device); module && !startup.debug)
        if (const QString dir = executable_dir(); !dir.isEmpty()) audio_start.emplace(module->module, dir);

    Application qapp(argc, argv);

    if (startup.change_working_folder) {
        const QString program_dir = QCoreApplication::applicationDirPath();
        if (!QDir::setCurrent(program_dir)) {
            print_warning("cannot change the working folder to " + program_dir.toStdString());
            return 1;
        }
    }

    const QString icon_path = QDir::current().absoluteFilePath(QString::fromLatin1(ICON_RELATIVE_PATH));

    if (startup.debug)
        for (const std::string& line : debug_banner()) print_line(line);
    set_requested_log_level(startup.debug_log_level);

    MainApp app;
    install_application_shell(app);
    app.debug = startup.debug;
    app.device = startup.device;
    app.version = VERSION;
    app.icon = icon_path;
    app.title = QString::fromLatin1(WINDOW_TITLE);

    const int status = app.run([&](QWidget& window) {
        window.setWindowIcon(window_icon(app.icon));
        apply_window_setup(window, startup.window);
        if (startup.keyboard_mode == "systemandmulti") prepare_input_panel_after_first_paint(&window);
    });
    release_input_panel_windows();
    return status;
}
