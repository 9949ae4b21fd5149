/*
 * Tests that the performance log writes nothing while debug output of its logging category is off,
 * and what it writes once filter rules turn it on. Events log their name and a number but not
 * their attributes, and an interval logs a begin line and an end line that share the same number
 * after '#'.
 */
#include "LogCapture.h"
#include "Support/PerformanceLog.h"

#include <gtest/gtest.h>

using namespace texelforge;

namespace {
// The category the capture listens to; it must match the one PerformanceLog writes to.
const char* const categoryName = "org.texelforge.Texelforge.Performance";

// Enables debug output for the category for its lifetime, then clears all filter rules so later
// tests are back to the default, where it is off.
struct RecordingOn {
    RecordingOn() { QLoggingCategory::setFilterRules(QString(categoryName) + ".debug=true"); }
    ~RecordingOn() { QLoggingCategory::setFilterRules(QString()); }
};
} // namespace

TEST(PerformanceLogTests, EmitsNothingWhileRecordingIsOff) {
    test::LogCapture capture(categoryName);
    // A precondition: without it, the empty capture below would prove nothing.
    ASSERT_FALSE(PerformanceLog::category().isDebugEnabled());
    PerformanceLog::event("open_begin");
    {
        PerformanceLog::Interval interval("Open document");
        PerformanceLog::event("open_read", {{"bytes", qint64(4096)}});
    }
    EXPECT_TRUE(capture.messages().empty());
}

TEST(PerformanceLogTests, EventsCarryTheirNameOnlyAndIntervalsPairBeginWithEnd) {
    RecordingOn recording;
    test::LogCapture capture(categoryName);
    PerformanceLog::event("open_read", {{"bytes", qint64(1)}});
    PerformanceLog::event("open_read", {{"bytes", qint64(2)}});
    {
        PerformanceLog::Interval interval("Open document");
        interval.end();
    }

    const auto messages = capture.messages();
    ASSERT_EQ(messages.size(), 4u);
    for (const auto& [type, text] : messages)
        EXPECT_EQ(type, QtDebugMsg);
    EXPECT_TRUE(messages[0].second.startsWith("event open_read #"));
    EXPECT_TRUE(messages[1].second.startsWith("event open_read #"));
    // Attributes passed with an event are not part of its text.
    EXPECT_FALSE(messages[0].second.contains("bytes"));
    const QString begin = messages[2].second, end = messages[3].second;
    ASSERT_TRUE(begin.startsWith("begin Open document #"));
    ASSERT_TRUE(end.startsWith("end Open document #"));
    // Everything after the first '#' of the begin line; the end line must carry the same id
    // followed by a space and more text.
    const QString id = begin.section('#', 1);
    EXPECT_TRUE(end.section('#', 1).startsWith(id + " ")) << end.toStdString();
}
