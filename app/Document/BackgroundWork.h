#pragma once
// Work of a window model off the main thread: a value computed on a pool and handed to the model on the main
// thread, unless the model has gone by then. Work that throws hands its failure back instead (and leaves a
// warning in the document log), so that the model's bookkeeping of running work always comes to an end;
// the pool would swallow the exception and nothing would follow. Work whose caller needs what was thrown
// hands that over as it is. Throws nothing itself.

#include "Document/DocumentLog.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <utility>
#include <variant>

namespace texelforge {

// What work off the main thread gave: its value, or what it threw.
template <typename Result> using BackgroundOutcome = std::variant<Result, std::exception_ptr>;

// `then(outcome)` runs on the main thread, and only while `guard` lives.
template <typename Guarded, typename Work, typename Then>
void runInBackgroundWithOutcome(QThreadPool& pool, const QPointer<Guarded>& guard, Work work, Then then) {
    (void)QtConcurrent::run(&pool, [guard, work = std::move(work), then = std::move(then)]() mutable {
        using Outcome = BackgroundOutcome<decltype(work())>;
        Outcome outcome = [&]() -> Outcome {
            try {
                return Outcome(std::in_place_index<0>, work());
            } catch (...) {
                return Outcome(std::in_place_index<1>, std::current_exception());
            }
        }();
        auto* application = QCoreApplication::instance();
        if (!application) return;
        // The guard is read on the main thread only.
        QMetaObject::invokeMethod(
            application,
            [guard, then = std::move(then), outcome = std::move(outcome)]() mutable {
                if (guard) then(std::move(outcome));
            },
            Qt::QueuedConnection);
    });
}

// `then(result)` or `failed()` runs on the main thread, and only while `guard` lives.
template <typename Model, typename Work, typename Then, typename Failed>
void runInBackground(QThreadPool& pool, const QPointer<Model>& guard, Work work, Then then, Failed failed) {
    runInBackgroundWithOutcome(
        pool, guard,
        [work = std::move(work)]() mutable {
            try {
                return work();
            } catch (const std::exception& error) {
                qCWarning(documentLog(), "Background work failed: %s", error.what());
                throw;
            } catch (...) {
                qCWarning(documentLog(), "Background work failed: %s", "an unknown exception");
                throw;
            }
        },
        [then = std::move(then), failed = std::move(failed)](auto outcome) mutable {
            if (outcome.index() == 0)
                then(std::get<0>(std::move(outcome)));
            else
                failed();
        });
}

} // namespace texelforge
