#pragma once
// The observable state of one long export of a window (PNG files, a contact sheet, a print): its title,
// the count of work done and in all as last read from the work, and whether its sheet is to be shown. The
// work runs on the user-initiated pool and reports through the reporter, the only part shared with it; a
// poller on the main thread copies the count every 100 ms (the first pass at once) and asks for the sheet
// from the first pass past half a second. Setters emit only on a change. The progress lives on the main
// thread and is held by shared pointers, never by a QObject parent; a running export keeps it alive until
// its continuation has run. Throws nothing; what the work throws reaches the continuation.

#include "Support/Continuation.h"
#include "Support/WorkQueues.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <variant>

namespace texelforge {

class ExportProgress : public QObject, public std::enable_shared_from_this<ExportProgress> {
    Q_OBJECT

public:
    // The channel between the work and the window; any thread.
    class Reporter {
    public:
        struct State {
            std::int64_t done = 0;
            std::int64_t total = 0;
            bool cancelled = false;
        };

        // Stores the count; true when the user asked to stop.
        bool report(std::int64_t done, std::int64_t total) {
            const std::lock_guard lock(mutex_);
            state_.done = done;
            state_.total = total;
            return state_.cancelled;
        }
        // Never undone.
        void cancel() {
            const std::lock_guard lock(mutex_);
            state_.cancelled = true;
        }
        State state() const {
            const std::lock_guard lock(mutex_);
            return state_;
        }

    private:
        mutable std::mutex mutex_;
        State state_;
    };

    // What the work gave: its value, or what it threw.
    template <typename T> class Result {
    public:
        static Result success(T value) { return Result(std::move(value)); }
        static Result failure(std::exception_ptr error) { return Result(std::move(error)); }

        bool succeeded() const { return std::holds_alternative<T>(value_); }
        // Precondition: succeeded().
        const T& value() const { return std::get<T>(value_); }
        T& value() { return std::get<T>(value_); }
        // Null for a success.
        std::exception_ptr error() const {
            const auto* error = std::get_if<std::exception_ptr>(&value_);
            return error ? *error : nullptr;
        }

    private:
        explicit Result(T value) : value_(std::move(value)) {}
        explicit Result(std::exception_ptr error) : value_(std::move(error)) {}
        std::variant<T, std::exception_ptr> value_;
    };

    // Milliseconds since the export started.
    using Clock = std::function<std::int64_t()>;

    static constexpr std::int64_t pollInterval = 100;
    // The sheet shows from the first pass after this many milliseconds.
    static constexpr std::int64_t showDelay = 500;

    // Made with make_shared, so that run() can keep it alive. Without a clock, a QElapsedTimer started
    // by run() tells the time.
    static std::shared_ptr<ExportProgress> make(QString title, Clock clock = {});
    ~ExportProgress() override;

    const QString& title() const { return title_; }
    std::int64_t done() const { return done_; }
    std::int64_t total() const { return total_; }
    bool isShown() const { return isShown_; }
    const std::shared_ptr<Reporter>& reporter() const { return reporter_; }

    // Sets the reporter's cancel flag; the work sees it at its next report.
    void cancel() { reporter_->cancel(); }

    // Runs the work on the user-initiated pool with the reporter, polls while it runs, and hands its value
    // or what it threw to `finished` on the main thread. Neither hides the sheet nor reads the count a last
    // time: the starter drops the progress. Call once, on the main thread.
    template <typename T>
    void run(std::function<T(Reporter&)> work, std::function<void(Result<T>)> finished) {
        auto future = QtConcurrent::run(&WorkQueues::userInitiated(),
                                        [work = std::move(work), reporter = reporter_]() -> Result<T> {
                                            try {
                                                return Result<T>::success(work(*reporter));
                                            } catch (...) {
                                                return Result<T>::failure(std::current_exception());
                                            }
                                        });
        startPolling();
        // The progress stays alive for the continuation, even when its window has gone.
        Continuation::whenFinished(future, [self = shared_from_this(),
                                            finished = std::move(finished)](const QFuture<Result<T>>& ended) {
            self->stopPolling();
            finished(ended.result());
        });
    }

    // One pass of the poller: copies the count, and asks for the sheet once past the delay.
    void poll();
    bool isPolling() const;

signals:
    void doneChanged();
    void totalChanged();
    void isShownChanged();

private:
    ExportProgress(QString title, Clock clock);
    void startPolling();
    void stopPolling();
    void setDone(std::int64_t done);
    void setTotal(std::int64_t total);
    void setShown(bool shown);

    QString title_;
    std::int64_t done_ = 0;
    std::int64_t total_ = 0;
    bool isShown_ = false;
    std::shared_ptr<Reporter> reporter_;
    Clock clock_;
    QElapsedTimer started_;
    QTimer poller_;
};

} // namespace texelforge
