/*
 * Tests for the line protocol between launches. LineBuffer collects incoming chunks up to the
 * first newline, strips one carriage return and enforces maxLineLength. parseRequest requires an
 * object with an integer "v" of 1 and a string "op". openRequest and openPaths turn the sender's
 * relative paths into normalised absolute ones and reject anything else. encode writes compact
 * JSON with its keys in order and a trailing newline, and parseReply reads back "ok" and "error".
 */
#include "Platform/InstanceProtocol.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace texelforge;
using namespace texelforge::InstanceProtocol;
using State = LineBuffer::State;

TEST(InstanceProtocolTests, LinesEndAtTheFirstNewlineAndStopAt64KiB) {
    struct Case {
        const char* name;
        std::vector<QByteArray> chunks;
        State state;
        QByteArray line;
    };
    // A line of exactly maxLineLength bytes is allowed. The carriage return before the newline
    // does not count towards the limit.
    const QByteArray full(maxLineLength, 'x');
    // The "more" line after the first newline is ignored, and a line that goes even one byte past
    // the limit is too long, whether or not its newline has arrived yet.
    const Case cases[] = {
        {"in pieces", {"{\"v\"", ":1}", "\n{\"more\":1}\n"}, State::complete, "{\"v\":1}"},
        {"carriage return", {"abc\r\n"}, State::complete, "abc"},
        {"no newline yet", {"abc"}, State::incomplete, {}},
        {"exactly full", {full, "\n"}, State::complete, full},
        {"full with carriage return", {full + "\r\n"}, State::complete, full},
        {"one byte over", {full + "x\n"}, State::tooLong, {}},
        {"over without newline", {full, "xy"}, State::tooLong, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LineBuffer buffer;
        for (const auto& chunk : c.chunks)
            buffer.append(chunk);
        EXPECT_EQ(buffer.state(), c.state);
        if (c.state == State::complete) {
            EXPECT_EQ(buffer.line(), c.line);
        }
        // wanted() reaches zero exactly when the buffer has finished, either with a whole line or
        // because the line is too long.
        EXPECT_EQ(buffer.wanted() == 0, c.state != State::incomplete);
    }
}

TEST(InstanceProtocolTests, RequestsNeedVersionOneAndAnOp) {
    struct Case {
        QByteArray line;
        QString error;
    };
    // The version must be the integer 1: the string "1", 1.5 and a missing key are all rejected,
    // and so is an "op" that is not a string.
    const Case cases[] = {
        {"{\"v\":1,\"op\":\"open\",\"paths\":[]}", {}},
        {"{\"v\":1,\"op\":", "not JSON"},
        {"[1,2]", "not an object"},
        {"{\"v\":2,\"op\":\"open\"}", "unsupported version"},
        {"{\"v\":\"1\",\"op\":\"open\"}", "unsupported version"},
        {"{\"v\":1.5,\"op\":\"open\"}", "unsupported version"},
        {"{\"op\":\"open\"}", "unsupported version"},
        {"{\"v\":1}", "no op"},
        {"{\"v\":1,\"op\":7}", "no op"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        try {
            // Valid lines must parse with the open op. Invalid ones must throw Error with the
            // expected message, and a line that parses when it should not fails the isEmpty check.
            const auto request = parseRequest(c.line);
            EXPECT_TRUE(c.error.isEmpty());
            EXPECT_EQ(request.op, openOp);
        } catch (const Error& error) {
            EXPECT_EQ(error.message(), c.error);
        }
    }
}

TEST(InstanceProtocolTests, OpenRequestsCarryAbsolutePathsResolvedAgainstTheSender) {
    // Paths are resolved against the sender's folder and normalised: "../other" climbs out of
    // wads, and "./" is removed.
    const auto request = openRequest({"b.wad", "../other/c.wad", "/abs/./d.wad"}, "/home/me/wads");
    // The keys come out in alphabetical order and the line ends with a newline.
    EXPECT_EQ(encode(request),
              "{\"op\":\"open\",\"paths\":[\"/home/me/wads/b.wad\",\"/home/me/other/c.wad\",\"/abs/d.wad\"],"
              "\"v\":1}\n");
    // The newline is cut off before parsing, because parseRequest takes a bare line.
    const auto parsed = parseRequest(encode(request).chopped(1));
    EXPECT_EQ(openPaths(parsed.object), (std::vector<std::filesystem::path>{
                                            "/home/me/wads/b.wad", "/home/me/other/c.wad", "/abs/d.wad"}));
    EXPECT_TRUE(openPaths(openRequest({}, "/")).empty());

    // Refused: no paths, a string instead of an array, a relative path, an empty path, a number,
    // and a path with an embedded NUL.
    const QJsonObject refused[] = {
        {{"v", 1}, {"op", "open"}},
        {{"v", 1}, {"op", "open"}, {"paths", "/a.wad"}},
        {{"v", 1}, {"op", "open"}, {"paths", QJsonArray{"relative.wad"}}},
        {{"v", 1}, {"op", "open"}, {"paths", QJsonArray{""}}},
        {{"v", 1}, {"op", "open"}, {"paths", QJsonArray{3}}},
        // The system would read only up to the NUL: another file than the one named.
        {{"v", 1}, {"op", "open"}, {"paths", QJsonArray{QString("/etc/a.wad") + QChar(u'\0') + "x"}}},
    };
    for (const auto& object : refused) {
        SCOPED_TRACE(encode(object).toStdString());
        EXPECT_THROW(openPaths(object), Error);
    }
}

// Extra keys in a reply are tolerated, but a reply with no "ok" or with a version other than 1
// throws.
TEST(InstanceProtocolTests, RepliesSayOkOrWhy) {
    EXPECT_EQ(encode(okReply()), "{\"ok\":true,\"v\":1}\n");
    EXPECT_EQ(encode(errorReply("line too long")), "{\"error\":\"line too long\",\"ok\":false,\"v\":1}\n");
    const auto refused = parseReply("{\"error\":\"unknown op\",\"ok\":false,\"v\":1}");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "unknown op");
    EXPECT_TRUE(parseReply("{\"ok\":true,\"v\":1,\"open\":false}").ok);
    EXPECT_THROW(parseReply("{\"v\":1}"), Error);
    EXPECT_THROW(parseReply("{\"ok\":true,\"v\":2}"), Error);
}
