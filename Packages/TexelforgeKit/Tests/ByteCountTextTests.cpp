/*
 * Tests ByteCountText::file, which writes a byte count in decimal units of 1000. Bytes and KB are
 * whole numbers, larger units have up to two decimals with trailing zeros dropped, and 0 gives
 * "Zero KB". Negatives and the largest int64 are also covered, and the decimal separator follows
 * the current locale.
 */
#include "TexelforgeKit/Text/ByteCountText.h"

#include "EnglishLocale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

using namespace texelforgekit;

TEST(ByteCountText, DecimalUnitsWithTheirOwnPrecision) {
    // Runs under an English locale, so the expected texts do not depend on the machine's settings.
    const testsupport::ScopedLocale english;
    const std::vector<std::pair<std::int64_t, QString>> table = {
        {0, "Zero KB"},          {1, "1 byte"},
        {812, "812 bytes"},      {999, "999 bytes"},
        {1000, "1 KB"},          {1500, "2 KB"},
        {5000, "5 KB"},          {999499, "999 KB"},
        {999999, "1 MB"}, // would round to 1000 KB
        {1200000, "1.2 MB"},     {2000000, "2 MB"},
        {999950000, "1 GB"},     {3410000000, "3.41 GB"},
        {1234567890, "1.23 GB"}, {5000000000000, "5 TB"},
        {-2048, "-2 KB"},        {std::numeric_limits<std::int64_t>::max(), "9.22 EB"},
    };
    for (const auto& [count, text] : table)
        EXPECT_EQ(ByteCountText::file(count), text) << count;
}

TEST(ByteCountText, NumbersFollowTheLocale) {
    const testsupport::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ByteCountText::file(3410000000), "3,41 GB");
    EXPECT_EQ(ByteCountText::file(2000000), "2 MB");
}
