#pragma once
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <functional>

namespace rvx {

// Queues fn to the thread of guard (the main thread for widgets), also when called from that thread.
// The call is dropped when guard is destroyed before it runs.
inline void run_on_main_thread(QObject* guard, std::function<void()> fn) {
    if (!guard) return;
    QMetaObject::invokeMethod(guard, std::move(fn), Qt::QueuedConnection);
}

}  // namespace rvx
