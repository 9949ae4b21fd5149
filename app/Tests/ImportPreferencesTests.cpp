/*
 * Tests how the import defaults are kept in a settings store under ImportPreferences::key. Reading
 * gives plain default options for any stored value that does not decode, and a stored object with
 * only some keys takes the rest from the defaults. Writing puts out the whole options as one JSON
 * object, and a non-finite dither strength removes the key. Each test makes its own store in a
 * temporary folder.
 */
#include "Import/ImportPreferences.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace texelforge;
using radidu::DitherMethod;
using radidu::ImportOptions;
using radidu::SizeMode;

TEST(ImportPreferencesTests, StoredDefaultsThatDoNotDecodeReadAsTheDefaults) {
    test::TempFolder temp;
    auto store = test::makeStore(temp.path());
    ImportOptions older;
    older.sizeMode = SizeMode::keepSize;
    older.ditherStrength = 0.25;
    // Each case holds a label that names it in a failure, what is stored (nothing at all when
    // empty), and the options expected back.
    struct Case {
        const char* what;
        std::optional<QVariant> stored;
        ImportOptions expected;
    };
    // An unknown dither value spoils the whole value, not just its key: that case also stores
    // sizeMode keepSize, yet it expects plain defaults.
    const Case cases[] = {
        {"nothing stored", std::nullopt, ImportOptions()},
        {"an older version's keys", QByteArray(R"({"sizeMode":"keepSize","ditherStrength":0.25})"), older},
        {"no JSON", QByteArray("not json at all"), ImportOptions()},
        {"JSON of something else", QByteArray("[1, 2]"), ImportOptions()},
        {"an unknown dither method", QByteArray(R"({"dither":"sparkle","sizeMode":"keepSize"})"),
         ImportOptions()},
        {"a number", 42, ImportOptions()},
    };
    for (const auto& c : cases) {
        // Each case sets or removes the key, so no case depends on what the one before left
        // behind.
        if (c.stored)
            store->setValue(ImportPreferences::key, *c.stored);
        else
            store->remove(ImportPreferences::key);
        EXPECT_EQ(ImportPreferences::options(*store), c.expected) << c.what;
    }
}

TEST(ImportPreferencesTests, DefaultsAreStoredAsJSONAndANonFiniteStrengthRemovesThem) {
    test::TempFolder temp;
    auto store = test::makeStore(temp.path());
    ImportOptions chosen;
    chosen.dither = DitherMethod::ordered;
    chosen.maxDimension = 256;
    chosen.transparency = false;
    ImportPreferences::setOptions(*store, chosen);
    // Every key is written, defaults included (ditherStrength 0.5, avoidFullbrights true), in this
    // fixed order, and the bytes are compared exactly.
    EXPECT_EQ(store->value(ImportPreferences::key).toByteArray(),
              R"({"sizeMode":"scaleToNearest","dither":"ordered","ditherStrength":0.5,)"
              R"("avoidFullbrights":true,"maxDimension":256,"transparency":false})");
    EXPECT_EQ(ImportPreferences::options(*store), chosen);

    for (const double strength :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        // Good options go in first, so the check below sees the key removed rather than a key that
        // was never stored.
        ImportPreferences::setOptions(*store, chosen);
        ImportOptions broken = chosen;
        broken.ditherStrength = strength;
        ImportPreferences::setOptions(*store, broken);
        EXPECT_FALSE(store->contains(ImportPreferences::key)) << strength;
        EXPECT_EQ(ImportPreferences::options(*store), ImportOptions()) << strength;
    }
}
