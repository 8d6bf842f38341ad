#include <QDir>
#include <QSysInfo>
#include <QWidget>

#include "appcode/main_app_init.h"
#include "appcode/utils/application.h"
#include "appcode/utils/close_signals.h"
#include "appcode/utils/input_panel.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/misc.h"
#include "appcode/utils/startup.h"
#include "appcode/utils/window_icon.h"

int main(int argc, char** argv) {
    using namespace rvx;

    // Decided before Qt starts, so the environment it reads is already in place.
    const StartupDecision startup = decide_startup(StartupEnvironment::from_process(),
                                                   QSysInfo::machineHostName().toStdString(),
                                                   QSysInfo::kernelType().toStdString());
    for (const auto& [name, value] : startup.set_environment) qputenv(name.c_str(), QByteArray::fromStdString(value));
    // The kiosk's physical keyboard plus an on-screen keyboard for each text input.
    if (startup.keyboard_mode == "systemandmulti" && qEnvironmentVariableIsEmpty("QT_IM_MODULE"))
        qputenv("QT_IM_MODULE", "qtvirtualkeyboard");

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
