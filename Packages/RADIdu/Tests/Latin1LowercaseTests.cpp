#include "RADIdu/Binary/Latin1.h"

#include <gtest/gtest.h>

using namespace radidu;

TEST(Latin1, LowercasingFoldsExactlyTheCapitals) {
    const std::uint8_t bytes[] = {'A', 'z', '@', '[', 0xC0, 0xD6, 0xD7, 0xD8, 0xDE, 0xDF, 0xB5, 0xFF};
    // The multiplication sign is no letter; sharp s, micro sign and y with diaeresis are already lower case
    // (their capitals lie outside ISO 8859-1).
    EXPECT_EQ(latin1ToUtf8Lowercased(bytes), "az@[\u00E0\u00F6\u00D7\u00F8\u00FE\u00DF\u00B5\u00FF");
}
