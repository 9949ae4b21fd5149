/*
 * Writes performance events and timed intervals to one log category, numbering each with a
 * process-wide id. When debug logging is off, nothing is numbered, timed or formatted.
 */
#include "Support/PerformanceLog.h"

#include <atomic>

namespace texelforge::PerformanceLog {

namespace {
Q_LOGGING_CATEGORY(performance, "org.texelforge.Texelforge.Performance", QtInfoMsg)

std::uint64_t nextID() {
    static std::atomic<std::uint64_t> counter{0};
    // Atomic, so ids stay unique across threads; the first id is 1.
    return ++counter;
}
} // namespace

const QLoggingCategory& category() {
    return performance();
}

void event(const char* name, std::initializer_list<Field>) {
    if (!performance().isDebugEnabled()) return;
    qCDebug(performance, "event %s #%llu", name, static_cast<unsigned long long>(nextID()));
}

Interval::Interval(const char* name) : name_(name) {
    if (!performance().isDebugEnabled()) return;
    // Set only while enabled, so an interval begun while disabled logs no end.
    open_ = true;
    id_ = nextID();
    timer_.start();
    qCDebug(performance, "begin %s #%llu", name_, static_cast<unsigned long long>(id_));
}

Interval::~Interval() {
    end();
}

void Interval::end() {
    if (!open_) return;
    // Cleared first, so calling end() and then the destructor logs once.
    open_ = false;
    qCDebug(performance, "end %s #%llu %.3f ms", name_, static_cast<unsigned long long>(id_),
            static_cast<double>(timer_.nsecsElapsed()) / 1e6);
}

} // namespace texelforge::PerformanceLog
