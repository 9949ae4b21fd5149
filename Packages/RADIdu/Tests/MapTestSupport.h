#pragma once
// Checks shared by the map reader tests, with failure messages that name what differs.

#include "RADIdu/Formats/MAP/MapFile.h"
#include "RADIdu/Formats/WADError.h"

#include <gtest/gtest.h>

namespace maptest {

// The WADError that f throws; a failure (and a stand-in error) when it throws none.
inline radidu::WADError thrown(auto&& f) {
    try {
        f();
    } catch (const radidu::WADError& e) {
        return e;
    }
    ADD_FAILURE() << "no WADError thrown";
    return radidu::WADError::tooLarge();
}

inline testing::AssertionResult sameError(const radidu::WADError& actual, const radidu::WADError& expected) {
    if (actual == expected) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "got \"" << actual.what() << "\", expected \"" << expected.what() << "\"";
}

inline void expectSameMap(const radidu::MapFile& actual, const radidu::MapFile& expected) {
    EXPECT_EQ(actual.textureNames, expected.textureNames);
    EXPECT_EQ(actual.wadPaths, expected.wadPaths);
    EXPECT_EQ(actual.worldspawnKeys, expected.worldspawnKeys);
}

} // namespace maptest
