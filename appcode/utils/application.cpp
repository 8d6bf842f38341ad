/*
 * Turns an exception that escapes an event handler into a message: notify() catches it and
 * report_escaped_error() shows it through the running MainApp, or prints it when there is none.
 */
#include "appcode/utils/application.h"

#include <QString>

#include "appcode/utils/main_app.h"
#include "appcode/utils/misc.h"

namespace rvx {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        report_escaped_error(std::current_exception());
        return false;
    }
}

void report_escaped_error(const std::exception_ptr& error) {
    QString message = QStringLiteral("unexpected error");
    try {
        // Rethrowing gives access to the text inside the exception_ptr; something not derived from
        // std::exception keeps the default message.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
    }
    if (MainApp* app = MainApp::get_running_app()) {
        app->show_error(message);
    } else {
        print_warning(message.toStdString());
    }
}

}  // namespace rvx
