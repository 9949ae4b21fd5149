#pragma once
// Runs a callback on the main thread once a future has finished (with a result, cancelled, or given up),
// unless the context object is gone by then; without a context, always. Qt 6.4's QFuture::then(context, …)
// asserts when its context dies first, and a watcher owned by the context would die in its own signal when
// the callback releases the context; so the watcher here belongs to nobody and deletes itself. Call on the
// main thread. Throws nothing.

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>

#include <utility>

namespace texelforge::Continuation {

template <typename T, typename Callback>
void whenFinished(const QFuture<T>& future, QObject* context, Callback callback) {
    auto* watcher = new QFutureWatcher<T>;
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, guard = QPointer<QObject>(context), callback = std::move(callback)]() mutable {
                         watcher->deleteLater();
                         if (guard) callback(watcher->future());
                     });
    watcher->setFuture(future);
}

// For callers that must clean up even when their object is gone: they hold it weakly themselves.
template <typename T, typename Callback> void whenFinished(const QFuture<T>& future, Callback callback) {
    auto* watcher = new QFutureWatcher<T>;
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, callback = std::move(callback)]() mutable {
                         watcher->deleteLater();
                         callback(watcher->future());
                     });
    watcher->setFuture(future);
}

} // namespace texelforge::Continuation
