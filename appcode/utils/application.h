#pragma once
#include <QApplication>
#include <exception>

namespace rvx {

// The program's QApplication. Every event, timer and queued call of the main thread is dispatched
// through notify(), so it is the one place where an exception that a handler let escape ends: its
// text goes to the error box (report_escaped_error), the event counts as not handled, and the
// event loop goes on. What reaches it has unwound the Qt frames between the handler and here, so a
// handler that Qt's widget code calls is bound with run_guarded, which catches in the slot and
// hands to the same report (docs/ARCHITECTURE.md).
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// What an exception that left a handler becomes: its text in MainApp::show_error, or a line on
// standard error when no application object runs.
void report_escaped_error(const std::exception_ptr& error);

}  // namespace rvx
