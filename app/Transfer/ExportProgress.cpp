/*
 * Implements the main-thread side of a progress: startPolling() supplies a clock when none was
 * given, polls once at once and starts the timer, and each poll copies the reporter's counts and
 * may ask for the sheet. run()'s continuation calls stopPolling().
 */
#include "Transfer/ExportProgress.h"

namespace texelforge {

// The constructor is private, so the object is made with new and handed straight to a shared
// pointer; run() relies on that owner through shared_from_this().
std::shared_ptr<ExportProgress> ExportProgress::make(QString title, Clock clock) {
    return std::shared_ptr<ExportProgress>(new ExportProgress(std::move(title), std::move(clock)));
}

ExportProgress::ExportProgress(QString title, Clock clock)
    : title_(std::move(title)), reporter_(std::make_shared<Reporter>()), clock_(std::move(clock)) {
    poller_.setInterval(static_cast<int>(pollInterval));
    connect(&poller_, &QTimer::timeout, this, &ExportProgress::poll);
}

ExportProgress::~ExportProgress() = default;

void ExportProgress::startPolling() {
    if (!clock_) {
        started_.start();
        // The clock is set only on the first start, so a later startPolling() keeps the original
        // start time.
        clock_ = [this] { return static_cast<std::int64_t>(started_.elapsed()); };
    }
    poll();
    poller_.start();
}

void ExportProgress::stopPolling() {
    poller_.stop();
}

bool ExportProgress::isPolling() const {
    return poller_.isActive();
}

void ExportProgress::poll() {
    const auto state = reporter_->state();
    setDone(state.done);
    setTotal(state.total);
    // The test is strictly greater: at 500 ms the sheet stays hidden, at 600 ms it is asked for
    // once.
    if (!isShown_ && clock_ && clock_() > showDelay) setShown(true);
}

void ExportProgress::setDone(std::int64_t done) {
    if (done_ == done) return;
    done_ = done;
    emit doneChanged();
}

void ExportProgress::setTotal(std::int64_t total) {
    if (total_ == total) return;
    total_ = total;
    emit totalChanged();
}

void ExportProgress::setShown(bool shown) {
    if (isShown_ == shown) return;
    isShown_ = shown;
    emit isShownChanged();
}

} // namespace texelforge
