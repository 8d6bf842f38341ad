#pragma once
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <functional>
#include <memory>
#include <utility>

namespace rvx {

// Queues fn to the thread of guard (the main thread for widgets), also when called from that thread.
// The call is dropped when guard is destroyed before it runs.
inline void run_on_main_thread(QObject* guard, std::function<void()> fn) {
    if (!guard) return;
    QMetaObject::invokeMethod(guard, std::move(fn), Qt::QueuedConnection);
}

// Drops the calls still queued on a QObject at once, from any thread, and deletes it on its own
// thread: at once when called there, else later (a call already running there finishes first).
struct DeleteOnOwnThread {
    void operator()(QObject* object) const {
        if (!object) return;
        if (object->thread() == QThread::currentThread()) {
            delete object;
            return;
        }
        QCoreApplication::removePostedEvents(object);  // thread-safe
        object->deleteLater();
    }
};

// A QObject living on the main thread that an owner which is not a QObject holds as the guard of its
// run_on_main_thread calls: released with its owner, it drops what the owner queued. An owner that may
// be released on another thread lets its queued calls use only what the object itself holds, since
// a call already running on the main thread finishes after the owner is gone.
template <class T = QObject>
using MainThreadObject = std::unique_ptr<T, DeleteOnOwnThread>;

template <class T = QObject, class... Args>
MainThreadObject<T> make_main_thread_object(Args&&... args) {
    MainThreadObject<T> object(new T(std::forward<Args>(args)...));
    if (auto* core = QCoreApplication::instance(); core && object->thread() != core->thread())
        object->moveToThread(core->thread());
    return object;
}

}  // namespace rvx
