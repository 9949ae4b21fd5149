/*
 * Checks that the Text helpers convert UTF-8 strings and filesystem paths to QString and back
 * without loss, including non-ASCII text and embedded zero bytes.
 */
#include "Platform/Text.h"

#include <gtest/gtest.h>

using namespace texelforge;

TEST(TextTests, UTF8AndPathsRoundTripThroughQString) {
    const std::string name = "Sk\xC3\xA9 \xE2\x80\x9C"
                             "door\xE2\x80\x9D \xF0\x9F\x98\x80"; // Ské “door” 😀
    const QString text = Text::toQString(name);
    EXPECT_EQ(text, QString::fromUtf8("Sk\xC3\xA9 \xE2\x80\x9C"
                                      "door\xE2\x80\x9D \xF0\x9F\x98\x80"));
    // QString counts UTF-16 units: 12 characters, with the last outside the basic plane taking
    // two, give 13.
    EXPECT_EQ(text.size(), 13);
    EXPECT_EQ(Text::toUTF8(text), name);

    const std::filesystem::path path = "/tmp/W\xC3\xA4nde/halflife.wad";
    EXPECT_EQ(Text::fromPath(path), QString::fromUtf8("/tmp/W\xC3\xA4nde/halflife.wad"));
    EXPECT_EQ(Text::toPath(Text::fromPath(path)), path);
}

TEST(TextTests, EmbeddedZeroBytesSurvive) {
    // The explicit length keeps the zero byte, which the bare literal would end the string at.
    const std::string withZero("a\0b", 3);
    EXPECT_EQ(Text::toUTF8(Text::toQString(withZero)), withZero);
}
