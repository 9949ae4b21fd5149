#pragma once
// Marks the moments that matter for responsiveness (launch, opening, validation, thumbnails) in the log
// category "org.texelforge.Texelforge.Performance", and times longer spans with QElapsedTimer. Off unless
// that category's debug level is enabled (QT_LOGGING_RULES); an event then costs one check. Callable from
// any thread; throws nothing.

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QVariant>

#include <cstdint>
#include <initializer_list>

namespace texelforge {

namespace PerformanceLog {

const QLoggingCategory& category();

// What a caller measured ("bytes", "lumps"); it names the moment for the caller and is not logged.
struct Field {
    const char* key;
    QVariant value;
};

// `name` is a string literal: events are told apart by name only.
void event(const char* name, std::initializer_list<Field> fields = {});

// A span from construction to `end()` or destruction, logged as a begin and an end line with one fresh id.
class Interval {
public:
    explicit Interval(const char* name);
    ~Interval();
    Interval(const Interval&) = delete;
    Interval& operator=(const Interval&) = delete;

    void end();

private:
    const char* name_;
    std::uint64_t id_ = 0;
    QElapsedTimer timer_;
    bool open_ = false;
};

} // namespace PerformanceLog

} // namespace texelforge
