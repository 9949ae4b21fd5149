/*
 * Checks that Lazy runs its factory only on the first get, returns that same object afterwards,
 * and that isMade reports whether it has run.
 */
#include "Support/Lazy.h"

#include <gtest/gtest.h>

using namespace texelforge;

TEST(LazyTests, MakesItsObjectOnFirstReadAndKeepsIt) {
    int made = 0;
    Lazy<int> lazy([&made] {
        ++made;
        return std::make_unique<int>(made);
    });
    EXPECT_FALSE(lazy.isMade());
    EXPECT_EQ(made, 0);
    int& first = lazy.get();
    EXPECT_EQ(&lazy.get(), &first);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(lazy.isMade());
}
