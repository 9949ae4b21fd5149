/*
 * Checks how import options round-trip through JSON. The size-mode and dither enumerations list
 * their cases in a fixed order with string raw values. Decoding fills missing or null keys with
 * defaults and throws a nlohmann::json exception on wrong types or unknown names. Encoding writes
 * keys in a fixed order and leaves maxDimension out while it is unset. Equality and hashing take
 * every field into account. Each test builds options by decoding parsed JSON or by setting fields
 * on a default-constructed value, then compares whole values.
 */
#include "RADIdu/Imaging/ImportOptions.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

using namespace radidu;

TEST(ImportOptions, CasesAndRawValuesInTheSheetsOrder) {
    EXPECT_EQ(allSizeModes,
              (std::array{SizeMode::scaleToNearest, SizeMode::cropToMultiple, SizeMode::keepSize}));
    for (const SizeMode mode : allSizeModes)
        EXPECT_EQ(sizeModeFromRawValue(rawValue(mode)), mode);
    EXPECT_EQ(rawValue(SizeMode::cropToMultiple), "cropToMultiple");
    // Raw values match case-sensitively: "KeepSize" differs from "keepSize" only in its first
    // letter and still yields no mode.
    EXPECT_FALSE(sizeModeFromRawValue("KeepSize"));
    EXPECT_EQ(allDitherMethods,
              (std::array{DitherMethod::none, DitherMethod::floydSteinberg, DitherMethod::ordered}));
}

TEST(ImportOptions, MissingAndNullKeysTakeTheirDefaults) {
    // An empty object decodes to exactly the default-constructed value, so every key has a
    // default.
    const ImportOptions defaults = ImportOptions::decoded(nlohmann::json::parse("{}"));
    EXPECT_EQ(defaults, ImportOptions());
    EXPECT_EQ(defaults.sizeMode, SizeMode::scaleToNearest);
    EXPECT_EQ(defaults.dither, DitherMethod::floydSteinberg);
    EXPECT_EQ(defaults.ditherStrength, 0.5);
    EXPECT_TRUE(defaults.avoidFullbrights);
    EXPECT_FALSE(defaults.maxDimension);
    EXPECT_TRUE(defaults.transparency);

    // An explicit null is read as a missing key rather than as a type error.
    EXPECT_EQ(ImportOptions::decoded(nlohmann::json::parse(R"({"maxDimension":null,"dither":null})")),
              ImportOptions());

    ImportOptions expected;
    expected.dither = DitherMethod::ordered;
    expected.maxDimension = 512;
    // Keys that are not named keep their defaults, and get<ImportOptions>() gives the same value
    // as decoded().
    EXPECT_EQ(nlohmann::json::parse(R"({"dither":"ordered","maxDimension":512})").get<ImportOptions>(),
              expected);
}

TEST(ImportOptions, WrongTypesAndUnknownNamesFailToDecode) {
    // Each text fails for its own reason. Unknown mode or dither names, a string where a number or
    // boolean belongs, 1 for a boolean, a fractional, quoted or largest-unsigned-64-bit limit, a
    // number for a mode name, and an array in place of an object.
    for (const std::string text :
         {R"({"sizeMode":"stretch"})", R"({"dither":"random"})", R"({"ditherStrength":"0.5"})",
          R"({"avoidFullbrights":1})", R"({"maxDimension":512.5})", R"({"maxDimension":"512"})",
          R"({"maxDimension":18446744073709551615})", R"({"transparency":"yes"})", R"({"sizeMode":3})",
          "[]"}) {
        // Labels any failure with the JSON text that caused it.
        SCOPED_TRACE(text);
        EXPECT_THROW(ImportOptions::decoded(nlohmann::json::parse(text)), nlohmann::json::exception);
    }
    // A whole number written with a fraction part is still a whole number.
    EXPECT_EQ(ImportOptions::decoded(nlohmann::json::parse(R"({"maxDimension":256.0})")).maxDimension, 256);
}

TEST(ImportOptions, EncodesItsKeysInOrderAndTheLimitOnlyWhenSet) {
    // The default has no maxDimension key because the limit is unset; the other keys appear in the
    // order shown.
    EXPECT_EQ(ImportOptions().encoded().dump(),
              R"({"sizeMode":"scaleToNearest","dither":"floydSteinberg",)"
              R"("ditherStrength":0.5,"avoidFullbrights":true,"transparency":true})");

    // Aggregate order follows the dump below; a limit of 0 counts as set, unlike the default's
    // empty one.
    ImportOptions options{SizeMode::keepSize, DitherMethod::none, 1.7, false, 0, false};
    // ordered_json keeps insertion order, so dump() can be compared as a plain string.
    const nlohmann::ordered_json json = options;
    EXPECT_EQ(json.dump(), R"({"sizeMode":"keepSize","dither":"none","ditherStrength":1.7,)"
                           R"("avoidFullbrights":false,"maxDimension":0,"transparency":false})");
    // Kept as given: only conversion clamps the strength.
    EXPECT_EQ(json.get<ImportOptions>(), options);
    // A round trip through text parsed into unordered json must also give back the same options.
    EXPECT_EQ(ImportOptions::decoded(nlohmann::json::parse(json.dump())), options);
}

TEST(ImportOptions, EqualityAndHashingCoverEveryField) {
    // As doubles, 0.0 and -0.0 compare equal, so options that differ only there must also hash
    // alike.
    ImportOptions zero, negativeZero;
    zero.ditherStrength = 0.0;
    negativeZero.ditherStrength = -0.0;
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(std::hash<ImportOptions>{}(zero), std::hash<ImportOptions>{}(negativeZero));

    ImportOptions limited;
    // A limit of 0 is a set value, so it must differ from the unset default in both equality and
    // hash.
    limited.maxDimension = 0;
    EXPECT_NE(limited, ImportOptions());
    EXPECT_NE(std::hash<ImportOptions>{}(limited), std::hash<ImportOptions>{}(ImportOptions()));
    ImportOptions cropped;
    cropped.sizeMode = SizeMode::cropToMultiple;
    EXPECT_NE(cropped, ImportOptions());
}
