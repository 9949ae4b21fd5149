/*
 * Tests UnicodeText, which counts, cuts and compares text by grapheme clusters and lowercases it
 * by full Unicode rules, and NameRules, which checks, sanitises and deduplicates texture names.
 * The Quake and Half-Life profiles supply the rules; their length limit of fifteen is counted in
 * characters, not bytes. uniqueName appends a number after cutting the name to fit, and keeps the
 * prefix that the rules' function picks out.
 */
#include "RADIdu/Binary/Latin1.h"
#include "RADIdu/Games/HalfLifeProfile.h"
#include "RADIdu/Games/NameRules.h"
#include "RADIdu/Games/QuakeProfile.h"
#include "RADIdu/Games/UnicodeText.h"

#include <gtest/gtest.h>

using namespace radidu;

namespace {

// Built once from each profile and shared by the tests below.
const NameRules quakeRules = QuakeProfile().nameRules();
const NameRules halfLifeRules = HalfLifeProfile().nameRules();

} // namespace

TEST(UnicodeText, CharactersAreGraphemeClusters) {
    struct Case {
        std::string text;
        std::int64_t count;
    };
    const std::vector<Case> cases = {
        {"", 0},
        {"wall", 4},
        {"\r\n", 1},
        {"a\r\nb", 3},
        {"\xC3\xA9t\xC3\xA9", 3},                // été, precomposed
        {"e\xCC\x81t\xC3\xA9", 3},               // e + combining acute, t, é
        {"\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", 1}, // a flag: two regional indicators
        {"\xFF", 1},                             // a malformed byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnicodeText::characterCount(c.text), c.count) << c.text;
    // A prefix of two characters keeps the combining accent with its e, and dropping one character
    // drops both scalars.
    EXPECT_EQ(UnicodeText::prefix("e\xCC\x81tude", 2), "e\xCC\x81t");
    EXPECT_EQ(UnicodeText::dropFirst("e\xCC\x81tude", 1), "tude");
    EXPECT_TRUE(UnicodeText::startsWith("Skybox", "Sky"));
    // A prefix that would end inside a cluster, the y before its combining accent, does not match.
    EXPECT_FALSE(UnicodeText::startsWith("sky\xCC\x81", "sky"));
    EXPECT_FALSE(UnicodeText::startsWith("sk", "sky"));
}

TEST(UnicodeText, LowercasingIsFullUnicode) {
    EXPECT_EQ(UnicodeText::lowercased("WATER_Blue"), "water_blue");
    EXPECT_EQ(UnicodeText::lowercased("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9"); // ÉTÉ
    EXPECT_EQ(UnicodeText::lowercased("\xC4\xB0"), "i\xCC\x87");                  // İ becomes two scalars
    EXPECT_EQ(UnicodeText::lowercased("\xCE\xA3\xCE\x91"), "\xCF\x83\xCE\xB1");   // ΣΑ
    // The short path for ISO 8859-1 text agrees with ICU on every scalar up to U+00FF.
    const std::string forceICU = "\xC4\x80"; // Ā
    for (int scalar = 1; scalar < 256; ++scalar) {
        std::string text;
        appendUtf8(text, static_cast<char32_t>(scalar));
        const std::string viaICU = UnicodeText::lowercased(text + forceICU);
        EXPECT_EQ(UnicodeText::lowercased(text) + "\xC4\x81", viaICU) << scalar;
    }
}

TEST(NameRules, Problems) {
    struct Case {
        std::string name;
        std::vector<NameProblem> problems;
    };
    const std::vector<Case> cases = {
        {"", {NameProblem::empty()}},
        {"wall", {}},
        {"abcdefghijklmno", {}},
        {"abcdefghijklmnop", {NameProblem::tooLong(16, 15)}},
        {"a very long texture name", {NameProblem::tooLong(24, 15), NameProblem::invalidCharacters()}},
        {"my wall", {NameProblem::invalidCharacters()}},
        {"\xC3\xA9t\xC3\xA9", {NameProblem::invalidCharacters()}},
        // Fifteen characters, though more bytes.
        {"abcdefghijklmn\xC3\xA9", {NameProblem::invalidCharacters()}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quakeRules.problems(c.name), c.problems) << c.name;
        EXPECT_EQ(quakeRules.isValid(c.name), c.problems.empty()) << c.name;
    }
}

TEST(NameRules, AllowedCharacters) {
    // Accepted samples are ASCII symbols, letters and digits.
    for (const std::string character : {"!", "~", "{", "+", "_", "a", "Z", "0"})
        EXPECT_TRUE(NameRules::isAllowed(character)) << character;
    // Rejected: space, tab, DEL, accented letters in either form, CRLF, empty text and more than
    // one character.
    for (const std::string character : {" ", "\t", "\x7F", "\xC3\xA9", "e\xCC\x81", "\r\n", "", "ab"})
        EXPECT_FALSE(NameRules::isAllowed(character)) << character;
}

TEST(NameRules, Sanitize) {
    struct Case {
        std::string text, name;
    };
    // Sanitising lowercases, replaces each disallowed character with an underscore, whether a
    // precomposed or a combining é, and cuts to fifteen characters; empty text becomes "texture".
    const std::vector<Case> cases = {
        {"My Texture (1).png", "my_texture_(1)."},
        {"", "texture"},
        {"\xC3\x89T\xC3\x89", "_t_"},
        {"e\xCC\x81t\xC3\xA9", "_t_"},
        {"+0LAVA", "+0lava"},
        {"tab\there", "tab_here"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quakeRules.sanitize(c.text), c.name) << c.text;
        // Each sanitised name passes the same rules.
        EXPECT_TRUE(quakeRules.isValid(quakeRules.sanitize(c.text))) << c.text;
    }
}

TEST(NameRules, UniqueNamesKeepTheGameMarkerInFront) {
    struct Case {
        const NameRules& rules;
        std::string name;
        std::unordered_set<std::string> existing;
        std::string unique;
    };
    const std::vector<Case> cases = {
        {quakeRules, "wall", {}, "wall"},
        {quakeRules, "wall", {"WALL"}, "wall_1"},
        {quakeRules, "wall", {"WALL", "wall_1"}, "wall_2"},
        {quakeRules, "abcdefghijklmnopq", {}, "abcdefghijklmno"},
        {quakeRules, "+0lava", {"+0LAVA"}, "+0lava_1"},
        {quakeRules, "+0lavafallsdeep", {"+0lavafallsdeep"}, "+0lavafallsde_1"},
        {quakeRules, "{grate", {"{grate"}, "{grate_1"},
        {quakeRules, "sky", {"sky"}, "sky_1"},
        {halfLifeRules, "scrollwaterfall", {"scrollwaterfall"}, "scrollwaterfa_1"},
        {halfLifeRules, "-0rock", {"-0rock", "-0rock_1"}, "-0rock_2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.rules.uniqueName(c.name, c.existing), c.unique) << c.name;
}

TEST(NameRules, UniqueNameGivesUpWhenNoRoomIsLeftForTheNumber) {
    // Six characters with a four-character prefix leave room for one-digit numbers only: with _1 to _9
    // taken, _10 does not fit and the cut name comes back although it is taken.
    const NameRules rules(6, [](const std::string& name) { return name.substr(0, 4); });
    std::unordered_set<std::string> existing = {"abcdef"};
    for (int n = 1; n <= 9; ++n)
        existing.insert("abcd_" + std::to_string(n));
    EXPECT_EQ(rules.uniqueName("abcdefgh", existing), "abcdef");
    existing.erase("abcd_7");
    // Freeing _7 makes it the answer, so the numbers are tried upward from 1.
    EXPECT_EQ(rules.uniqueName("abcdefgh", existing), "abcd_7");
}
