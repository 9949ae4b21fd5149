/*
 * Checks the helpers behind the window-less shortcut actions. ShortcutFiles turns given files and
 * data into paths and import options. The option types round-trip their raw values and titles.
 * GameQuery and TextureEntity report games and textures, and RegistryDocumentStates reports
 * whether a WAD file is open. The ShortcutTest fixture gives each test a temporary folder, and its
 * TearDown clears the stored game and import-option settings, so a test that calls
 * ImportPreferences::setOptions does not reach the next one.
 */
#include "Document/DocumentController.h"
#include "Import/ImportPreferences.h"
#include "ShortcutFixtures.h"
#include "Shortcuts/CategoryOption.h"
#include "Shortcuts/DitherOption.h"
#include "Shortcuts/GameQuery.h"
#include "Shortcuts/NameConflictOption.h"
#include "Shortcuts/RegistryDocumentStates.h"
#include "Shortcuts/ShortcutFiles.h"
#include "Shortcuts/SizeModeOption.h"
#include "Shortcuts/TextureEntity.h"

#include "Document/OpenDocuments.h"
#include "Platform/TreeRemoval.h"

#include <gtest/gtest.h>

using namespace texelforge;
namespace fs = std::filesystem;

namespace {

struct ShortcutFilesTests : test::ShortcutTest {};

// Collects each case's raw value in allCases order. For each case it also checks that fromRawValue
// gives back that same case and that the title is not empty. A wrongly cased name and the empty
// string must give no case, so matching is exact.
template <typename Option> std::vector<std::string> rawValues() {
    std::vector<std::string> values;
    for (const auto option : Option::allCases) {
        values.push_back(option.rawValue());
        EXPECT_EQ(Option::fromRawValue(option.rawValue()), option);
        EXPECT_FALSE(option.title().isEmpty());
    }
    EXPECT_EQ(Option::fromRawValue("FloydSteinberg"), std::nullopt);
    EXPECT_EQ(Option::fromRawValue(""), std::nullopt);
    return values;
}

} // namespace

TEST_F(ShortcutFilesTests, FilesStayWhereTheyAreAndDataIsSpooledInsideOneFolderOnly) {
    const auto own = temp / "tmp";
    fs::create_directory(own);
    // Entries given as files pass through as their own paths, in input order.
    const auto files =
        ShortcutFiles::urls({IntentFile::file(temp / "a.png"), IntentFile::file(temp / "b")}, own);
    EXPECT_EQ(files.urls, (std::vector<fs::path>{temp / "a.png", temp / "b"}));
    // With no data entry, no spool folder is created and nothing is written into own.
    EXPECT_FALSE(files.folder);
    EXPECT_TRUE(fs::is_empty(own));

    // Data entries are written out, while the file entry in front still passes through unchanged.
    const auto spooled =
        ShortcutFiles::urls({IntentFile::file(temp / "a.png"), IntentFile::data("1", "../x.png"),
                             IntentFile::data("2", "a/b.png"), IntentFile::data("3", ".."),
                             IntentFile::data("4", "b.png"), IntentFile::data("5", "")},
                            own);
    ASSERT_TRUE(spooled.folder);
    // The spool folder is made under UserTemporaryFolder::location(own), not inside own itself.
    EXPECT_EQ(spooled.folder->parent_path(), UserTemporaryFolder::location(own));
    EXPECT_TRUE(spooled.folder->filename().string().starts_with("TexelforgeShortcuts-"));
    const auto& folder = *spooled.folder;
    // Only the last path component of a data name is kept, and a name with none falls back to
    // "image". For example, "../x.png" becomes x.png, "a/b.png" becomes b.png, and both ".." and
    // the empty name become image.
    EXPECT_EQ(spooled.urls, (std::vector<fs::path>{temp / "a.png", folder / "x.png", folder / "b.png",
                                                   folder / "image", folder / "b.png", folder / "image"}));
    // Two inputs of one name are one file with the later bytes.
    EXPECT_EQ(test::fileNames(folder), (std::vector<std::string>{"b.png", "image", "x.png"}));
    const auto b = test::readFile(folder / "b.png");
    EXPECT_EQ(std::string(b.begin(), b.end()), "4");
    // The "../" prefix did not put a file into the spool folder's parent.
    EXPECT_FALSE(fs::exists(UserTemporaryFolder::location(own) / "x.png"));

    // The spool folder outlives the call, so the test removes it and checks that it is gone.
    TreeRemoval::removePath(folder);
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(ShortcutFilesTests, TheOptionsReplaceOnlyWhatIsGivenOfTheUsersDefaults) {
    // Each stored default differs from the value an override would give, so any override shows up
    // in the comparison.
    radidu::ImportOptions defaults;
    defaults.dither = radidu::DitherMethod::none;
    defaults.ditherStrength = 0.5;
    defaults.avoidFullbrights = true;
    defaults.sizeMode = radidu::SizeMode::cropToMultiple;
    defaults.maxDimension = 128;
    ImportPreferences::setOptions(defaults);

    // With every argument null, the stored defaults come back unchanged.
    EXPECT_EQ(ShortcutFiles::options(std::nullopt, std::nullopt, std::nullopt), defaults);
    auto expected = defaults;
    expected.dither = radidu::DitherMethod::ordered;
    expected.avoidFullbrights = false;
    // ditherStrength 0.5 and maxDimension 128 are kept. A given false still replaces the stored
    // true, so false counts as given and not as absent.
    EXPECT_EQ(ShortcutFiles::options(std::nullopt, DitherOption::ordered, false), expected);
    expected.sizeMode = radidu::SizeMode::keepSize;
    // The keep size option maps to SizeMode::keepSize, and the two earlier overrides still apply.
    EXPECT_EQ(ShortcutFiles::options(SizeModeOption::keep, DitherOption::ordered, false), expected);
    EXPECT_EQ(ShortcutFiles::wadType().identifier, QStringLiteral("org.texelforge.wad"));
}

TEST(ShortcutParameterTests, OptionsKeepTheirCaseNamesAndMapOneToOne) {
    EXPECT_EQ(rawValues<SizeModeOption>(), (std::vector<std::string>{"scale", "crop", "keep"}));
    EXPECT_EQ(rawValues<DitherOption>(), (std::vector<std::string>{"none", "floydSteinberg", "ordered"}));
    EXPECT_EQ(rawValues<NameConflictOption>(), (std::vector<std::string>{"keepBoth", "replace", "skip"}));
    EXPECT_EQ(rawValues<CategoryOption>(),
              (std::vector<std::string>{"solid", "liquid", "sky", "animated", "transparent", "randomTiles"}));

    EXPECT_EQ(SizeModeOption(SizeModeOption::crop).sizeMode(), radidu::SizeMode::cropToMultiple);
    EXPECT_EQ(DitherOption(DitherOption::floydSteinberg).ditherMethod(),
              radidu::DitherMethod::floydSteinberg);
    EXPECT_EQ(NameConflictOption(NameConflictOption::skip).conflict(), ShortcutActions::NameConflict::skip);
    EXPECT_EQ(CategoryOption(CategoryOption::randomTiles).category(),
              texelforgekit::TextureCategory(texelforgekit::TextureCategory::randomTiles));
    EXPECT_EQ(DitherOption(DitherOption::ordered).title(), QStringLiteral("Ordered (Bayer 4×4)"));
    EXPECT_EQ(NameConflictOption::typeDisplayName(), QStringLiteral("Existing Names"));
}

TEST(ShortcutParameterTests, GamesByIdentifierAndTheSuggestedGames) {
    const GameQuery query;
    // Only known identifiers are returned, in the order asked: "doom" is dropped and quake keeps
    // its place after halflife.
    EXPECT_EQ(query.entities({"halflife", "doom", "quake"}),
              (std::vector<GameEntity>{{"halflife", "Half-Life"}, {"quake", "Quake"}}));
    EXPECT_EQ(
        query.suggestedEntities(),
        (std::vector<GameEntity>{{"quake", "Quake"}, {"hexen2", "Hexen II"}, {"halflife", "Half-Life"}}));
    const TextureEntity texture{"brick", 64, 32, "Solid", {}};
    // The subtitle joins width × height, then the category name after a middle dot.
    EXPECT_EQ(texture.subtitle(), QStringLiteral("64 × 32 · Solid"));
}

// The registry's answer

TEST_F(ShortcutFilesTests, AWindowIsFoundByTheSameFileThroughLinksAndDotDot) {
    // Both WADs hold identical contents, so a match has to come from file identity, not from
    // bytes.
    const auto wad = quakeWAD("open.wad", {test::mipmapped("brick", 16, {1})});
    const auto other = quakeWAD("other.wad", {test::mipmapped("brick", 16, {1})});
    fs::create_directory(temp / "sub");
    fs::create_symlink(wad, temp / "link.wad");

    DocumentController controller;
    controller.setTemporaryFolder(temp.path());
    // The document is opened from wad, and the model is given the same file URL so the registry
    // can compare paths.
    DocumentModel model(controller.openDocument(wad));
    model.setFileURL(wad);
    // An untitled document with no file is registered first, so each lookup has to pass over a
    // model without a path.
    DocumentModel untitled(std::make_shared<WADDocument>(
        std::nullopt, radidu::GameProfileRegistry::standard().defaultProfile(), temp.path()));
    OpenDocuments documents;
    documents.registerModel(untitled);
    documents.registerModel(model);
    RegistryDocumentStates states(documents);

    using State = DocumentStates::State;
    // The file itself, a symlink to it, and a path through "sub/.." all resolve to the one open
    // document.
    for (const auto& path : {wad, temp / "link.wad", temp / "sub" / ".." / "open.wad"})
        EXPECT_EQ(states.state(path), State::open) << path;
    EXPECT_EQ(states.state(other), State::notOpen);
    // A path that does not exist is reported as notOpen rather than failing.
    EXPECT_EQ(states.state(temp / "missing.wad"), State::notOpen);

    auto renamed = model.container();
    renamed.lumps[0].setName("wall");
    // Renaming a lump through replaceContainer leaves the model edited, which the registry reports
    // as unsavedChanges even through the link.
    model.replaceContainer(renamed, model.container(), QStringLiteral("Rename"));
    EXPECT_EQ(states.state(temp / "link.wad"), State::unsavedChanges);
    // Once the model is unregistered, the same file is no longer found.
    documents.unregisterModel(model);
    EXPECT_EQ(states.state(wad), State::notOpen);
}
