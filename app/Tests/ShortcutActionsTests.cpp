/*
 * Tests the ShortcutActions functions that read, check, list and export the textures of WAD files,
 * add images to them and make new WADs, together with the ShortcutError texts. The fixture builds
 * WADs in a temporary folder, clears any FilePlacement fault after each test, and tagsKept tells
 * whether that folder can hold the game tag, so tag checks run only where it can. Listing and
 * checking are compared with reading the whole container and running the Validator, on made WADs,
 * large random ones and shared sample files. Adding and making WADs run through scripted document
 * states and injected placement faults, to show that refused or failed writes leave every file
 * byte-identical and no staged file behind.
 */
#include "Platform/FilePlacement.h"
#include "SharedData.h"
#include "ShortcutFixtures.h"
#include "Shortcuts/ShortcutActions.h"
#include "Shortcuts/ShortcutError.h"

#include "TexelforgeKit/Games/GameTag.h"
#include "TexelforgeKit/Text/LumpDescription.h"

#include "RADIdu/Concurrency/ParallelLoop.h"
#include "RADIdu/Formats/WAD2/WAD2Format.h"
#include "RADIdu/Validation/Validator.h"

#include <QImage>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <sys/stat.h>

using namespace texelforge;
using texelforge::test::mipmapped;
using texelforge::test::opaque;
namespace fs = std::filesystem;
using State = DocumentStates::State;

namespace {

struct ShortcutActionsTests : test::ShortcutTest {
    void TearDown() override {
        // Clears any injected placement fault, so one that a failing test left on cannot reach the
        // next test.
        FilePlacement::setFaultForTesting({});
        test::ShortcutTest::TearDown();
    }

    bool tagsKept() {
        const auto probe = temp / "probe";
        test::writeFile(probe, std::string("x"));
        // Writes a throwaway file and tries to tag it; false means this file system keeps no such
        // attributes.
        return texelforgekit::GameTag::write("probe", probe);
    }

    // Gives default import options for any profile, so adding images uses no custom settings.
    static radidu::ImportOptions defaults(const radidu::GameProfile&) { return {}; }

    // Runs body and gives the ShortcutError's text, or "no error" if nothing is thrown, so two
    // calls can be compared by message; any other exception passes through.
    QString error(const std::function<void()>& body) {
        try {
            body();
        } catch (const ShortcutError& thrown) {
            return thrown.errorDescription();
        }
        return QStringLiteral("no error");
    }
};

std::vector<std::string> namesOf(const std::vector<ShortcutActions::ExportedFile>& files) {
    std::vector<std::string> names;
    for (const auto& file : files)
        names.push_back(file.fileName);
    return names;
}

} // namespace

// The game

TEST_F(ShortcutActionsTests, TheRecordedGameIsTheFormatsGameOfTheAttributeElseOfTheMemory) {
    if (!tagsKept()) GTEST_SKIP() << "the temporary folder keeps no user attributes";
    struct Case {
        const char* name;
        std::optional<std::string> tag;
        std::optional<QString> remembered;
        std::string chosen; // empty: none
        std::string read;   // the game read() takes
    };
    // The content reads as Quake; Hexen II is the format's other game.
    const std::vector<Case> cases = {
        {"attribute of the format's game", "hexen2", QStringLiteral("quake"), "hexen2", "hexen2"},
        {"attribute of another format's game", "halflife", QStringLiteral("hexen2"), "hexen2", "hexen2"},
        {"attribute of another format's game, no memory", "halflife", std::nullopt, "", "quake"},
        {"memory only", std::nullopt, QStringLiteral("hexen2"), "hexen2", "hexen2"},
        {"memory of another format's game", std::nullopt, QStringLiteral("halflife"), "", "quake"},
        {"neither", std::nullopt, std::nullopt, "", "quake"},
    };
    for (const auto& c : cases) {
        // Each case gets its own file, named after the case, so no tag or memory carries over
        // between cases.
        const auto file = quakeWAD(std::string(c.name) + ".wad", {mipmapped("brick", 16, {1, 2, 3})});
        if (c.tag) texelforgekit::GameTag::write(*c.tag, file);
        // The memory is keyed by the file's standardized path.
        ShortcutActions::gameMemory().set(c.remembered, ShortcutActions::standardized(file));

        // Trace of case three: the halflife tag is no wad2 game so it is passed over, there is no
        // memory, nothing is chosen, and read falls back to the Quake that the content shows.
        const auto chosen = ShortcutActions::chosenGame(file, "wad2");
        EXPECT_EQ(chosen ? chosen->id() : "", c.chosen) << c.name;
        const auto [container, profile] = ShortcutActions::read(file);
        EXPECT_EQ(profile->id(), c.read) << c.name;
        // The container keeps the game found in its content.
        EXPECT_EQ(container.gameProfileID, "quake") << c.name;
    }
}

// Reading, checking, listing

TEST_F(ShortcutActionsTests, AFileThatIsNoWADOrNoFileIsUnreadableWithTheReason) {
    test::writeFile(temp / "notes.wad", std::string("PWAD and more bytes than a header"));
    test::writeFile(temp / "text.wad", std::string("just text, no WAD at all"));
    fs::create_directory(temp / "folder.wad");
    struct Case {
        std::string file;
        const char* reasonPart;
    };
    // notes.wad starts with Doom's PWAD magic, so the reason must name Doom; for text.wad the
    // empty part only requires a non-empty reason.
    for (const auto& c : std::vector<Case>{{"notes.wad", "Doom"},
                                           {"text.wad", ""},
                                           {"folder.wad", "is a folder"},
                                           {"missing.wad", "No such file"}}) {
        try {
            ShortcutActions::check(temp / c.file);
            ADD_FAILURE() << c.file << " was read";
        } catch (const ShortcutError& error) {
            EXPECT_EQ(error.errorCase(), ShortcutError::Case::unreadable) << c.file;
            EXPECT_EQ(error.name(), QString::fromStdString(c.file));
            // The text uses typographic quotes and apostrophe.
            EXPECT_TRUE(error.errorDescription().startsWith(
                QStringLiteral("“%1” can’t be read: ").arg(QString::fromStdString(c.file))));
            EXPECT_FALSE(error.why().isEmpty()) << c.file;
            EXPECT_TRUE(error.why().contains(QString::fromLatin1(c.reasonPart))) << error.why().toStdString();
        }
    }
}

TEST_F(ShortcutActionsTests, CheckGivesALinePerIssueBeginningWithTheTexturesName) {
    const auto clean =
        quakeWAD("clean.wad", {mipmapped("brick", 16, {1, 2, 3}), mipmapped("stone", 32, {4})});
    EXPECT_TRUE(ShortcutActions::check(clean).isEmpty());

    // Two names that differ only in letter case, at a size that is no multiple of 16: two issues each.
    const auto faulty = quakeWAD(
        "faulty.wad", {mipmapped("brick", 16, {1}), mipmapped("dup", 20, {1}), mipmapped("DUP", 20, {2})});
    const auto lines = ShortcutActions::check(faulty);
    // The lines come grouped by texture in lump order: dup's two first, then DUP's two.
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('\n')).toStdString();
    for (const auto& line : lines.mid(0, 2))
        EXPECT_TRUE(line.startsWith(QStringLiteral("dup: "))) << line.toStdString();
    for (const auto& line : lines.mid(2))
        EXPECT_TRUE(line.startsWith(QStringLiteral("DUP: "))) << line.toStdString();
    // dup's two lines are different issues, not one line repeated.
    EXPECT_NE(lines[0], lines[1]);
}

TEST_F(ShortcutActionsTests, TexturesListsMipTexturesWithSizeKindAndProblemsLeavingOutOtherLumps) {
    // The palette is an opaque lump, not a mip texture, so listing must leave it out.
    const auto file = quakeWAD("list.wad", {mipmapped("brick", 16, {1}), opaque("palette", 768),
                                            mipmapped("*water", 32, {2}), mipmapped("+0slip", 16, {3}),
                                            mipmapped("+aslip", 16, {4}), mipmapped("glow", 16, {250})});
    const auto textures = ShortcutActions::textures(file);
    std::vector<std::string> names;
    for (const auto& texture : textures)
        names.push_back(texture.name.toStdString());
    // Five names, in file order, with the palette absent.
    EXPECT_EQ(names, (std::vector<std::string>{"brick", "*water", "+0slip", "+aslip", "glow"}));
    EXPECT_EQ(textures[1].width, 32);
    EXPECT_EQ(textures[1].height, 32);
    // The "*" prefix marks a liquid and "+0" an animation frame, which the kind titles must
    // reflect.
    EXPECT_EQ(textures[0].kind, QStringLiteral("Solid"));
    EXPECT_TRUE(textures[1].kind.startsWith(QStringLiteral("Liquid")));
    EXPECT_TRUE(textures[2].kind.contains(QStringLiteral("Animated")));
    EXPECT_TRUE(textures[0].issues.isEmpty());
    // Index 250 glows in Quake.
    ASSERT_EQ(textures[4].issues.size(), 1);
    EXPECT_TRUE(textures[4].issues.front().contains(QStringLiteral("fullbright"), Qt::CaseInsensitive))
        << textures[4].issues.front().toStdString();

    // A WAD of a palette alone has no textures.
    const auto paletteOnly = quakeWAD("palette.wad", {opaque("palette", 768)});
    EXPECT_TRUE(ShortcutActions::textures(paletteOnly).empty());
}

TEST_F(ShortcutActionsTests, AFileJustUnder4GiBIsCheckedAndListedFromWhatItsDirectoryNames) {
    // A negative count means /proc/self/io can't be read, so the bytes read can't be measured.
    if (test::bytesReadByProcess() < 0) GTEST_SKIP() << "no /proc/self/io";
    const auto file = temp / "sparse.wad";
    // No lumps, the directory right after the header, and nothing the directory names after it.
    if (!test::writeSparseFile(file, std::string("WAD2\0\0\0\0\x0c\0\0\0", 12), (std::int64_t{4} << 30) - 1))
        GTEST_SKIP() << "the temporary folder's file system makes no sparse files";
    const auto before = test::bytesReadByProcess();
    EXPECT_TRUE(ShortcutActions::check(file).isEmpty());
    EXPECT_TRUE(ShortcutActions::textures(file).empty());
    // The header twice, nothing else of the file (the settings are read too, a few KiB at most).
    EXPECT_LE(test::bytesReadByProcess() - before, 64 << 10);
}

// Exporting

TEST_F(ShortcutActionsTests, ExportMatchesNamesIgnoringCaseAndCategoriesAndNamesFilesUniquely) {
    // WALL and wall differ only in case, so their exported names would clash; the later one
    // becomes "wall 2.png", while "wall1" is a different name.
    const auto file = quakeWAD("export.wad", {mipmapped("wall1", 16, {1}), mipmapped("sky", 32, {2}),
                                              mipmapped("WALL", 16, {3}), mipmapped("wall", 16, {4}),
                                              mipmapped("+0slip", 16, {5}), mipmapped("+aslip", 16, {6}),
                                              opaque("palette", 768)});
    using Category = texelforgekit::TextureCategory;
    struct Case {
        const char* what;
        std::optional<QStringList> names;
        std::optional<Category> category;
        std::vector<std::string> files;
    };
    // An empty list selects nothing, unlike nullopt, which selects everything; with both names and
    // a category a texture must match both, so wall, being no sky, drops out of the last case.
    const std::vector<Case> cases = {
        {"everything",
         std::nullopt,
         std::nullopt,
         {"wall1.png", "sky.png", "WALL.png", "wall 2.png", "+0slip.png", "+aslip.png"}},
        {"names in other letter case", QStringList{"WALL1", "Sky"}, std::nullopt, {"wall1.png", "sky.png"}},
        {"an empty list", QStringList{}, std::nullopt, {}},
        {"a name nothing has", QStringList{"nothing"}, std::nullopt, {}},
        {"animated takes alternate frames",
         std::nullopt,
         Category(Category::animated),
         {"+0slip.png", "+aslip.png"}},
        {"names and category", QStringList{"wall", "sky"}, Category(Category::sky), {"sky.png"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(namesOf(ShortcutActions::exportTextures(file, c.names, c.category)), c.files) << c.what;

    const auto sky = ShortcutActions::exportTextures(file, QStringList{"sky"}, std::nullopt);
    ASSERT_EQ(sky.size(), 1u);
    // The exported data must decode as a PNG the size of the 32-pixel sky texture.
    const auto image = QImage::fromData(sky.front().data, "PNG");
    EXPECT_EQ(image.size(), QSize(32, 32));
}

TEST_F(ShortcutActionsTests, ExportHandsFilesOverInOrderAndStopsAtTheFirstThatCantBeTaken) {
    // More textures than are drawn ahead of the handing over, on any machine.
    const std::size_t count = 8 * radidu::parallelWidth() + 20;
    std::vector<radidu::Lump> lumps;
    for (std::size_t t = 0; t < count; ++t)
        lumps.push_back(mipmapped("tex" + std::to_string(t), 16, {static_cast<std::uint8_t>(t)}));
    const auto file = quakeWAD("many.wad", std::move(lumps));
    std::vector<std::string> taken;
    ShortcutActions::exportTextures(file, std::nullopt, std::nullopt,
                                    [&](ShortcutActions::ExportedFile&& exported) {
                                        EXPECT_FALSE(exported.data.isEmpty()) << exported.fileName;
                                        taken.push_back(exported.fileName);
                                    });
    // The sink runs once per texture, in lump order, even though the textures are drawn in
    // parallel.
    ASSERT_EQ(taken.size(), count);
    for (std::size_t t = 0; t < count; ++t)
        EXPECT_EQ(taken[t], "tex" + std::to_string(t) + ".png");

    // A failure to take one stops the export there and reaches the caller.
    const std::size_t stop = count - 10;
    taken.clear();
    EXPECT_THROW(ShortcutActions::exportTextures(file, std::nullopt, std::nullopt,
                                                 [&](ShortcutActions::ExportedFile&& exported) {
                                                     taken.push_back(exported.fileName);
                                                     // Throwing on file number stop must end the export
                                                     // there, so no later file reaches the sink, and the
                                                     // exception comes out of exportTextures.
                                                     if (taken.size() == stop) throw std::runtime_error("full");
                                                 }),
                 std::runtime_error);
    EXPECT_EQ(taken.size(), stop);
}

TEST_F(ShortcutActionsTests, ARealWADIsCheckedListedAndExported) {
    SKIP_WITHOUT_SHARED_DATA("wad2");
    const auto file = radidu::testing::sharedData("wad2/librequake2020_lq_nolcoz_v2.wad");
    const auto container = test::readWAD(file);
    std::size_t mipTextures = 0;
    for (const auto& lump : container.lumps)
        mipTextures += lump.mipTexture() ? 1 : 0;

    const auto textures = ShortcutActions::textures(file);
    ASSERT_EQ(textures.size(), mipTextures);
    ASSERT_GT(mipTextures, 0u);
    std::int64_t problems = 0;
    for (const auto& texture : textures)
        problems += texture.issues.size();
    // check gives one line per issue, so its size equals the total of the listed textures' issues.
    EXPECT_EQ(ShortcutActions::check(file).size(), problems);

    const auto files = ShortcutActions::exportTextures(file, std::nullopt, std::nullopt);
    ASSERT_EQ(files.size(), mipTextures);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto image = QImage::fromData(files[i].data, "PNG");
        // Exported files come in the same order as the listed textures, so index i pairs them.
        EXPECT_EQ(image.width(), textures[i].width) << files[i].fileName;
        EXPECT_EQ(image.height(), textures[i].height) << files[i].fileName;
    }
}

namespace {

// Every mip texture of the file as the whole container read has it, with the validator's issues: what
// listing and checking, which build no lumps, must give.
std::pair<std::vector<ShortcutActions::TextureFacts>, QStringList> fromContainer(const fs::path& file) {
    // A ShortcutError thrown while reading passes to the caller, which expects the same error from
    // listing and checking.
    const auto [container, profile] = ShortcutActions::read(file);
    const auto issues = radidu::Validator(profile).validate(container);
    // Whether this is a decal WAD follows from the file's name under the profile; it feeds
    // decalColor below.
    const bool decalWAD = profile->isDecalWAD(file.filename().string());
    std::vector<ShortcutActions::TextureFacts> textures;
    QStringList lines;
    for (const auto& lump : container.lumps) {
        QStringList messages;
        // Issue lines are gathered for every lump before non-textures are skipped, so issues of
        // lumps that are no mip texture still appear among check's lines.
        if (const auto found = issues.find(lump.id()); found != issues.end()) {
            for (const auto& issue : found->second) {
                messages.push_back(texelforgekit::LumpDescription::message(issue));
                lines.push_back(QString::fromStdString(lump.name()) + QStringLiteral(": ") + messages.back());
            }
        }
        const auto* texture = lump.mipTexture();
        if (!texture) continue;
        const auto facts = lump.facts();
        const auto kind = profile->classify(facts);
        // The kind title combines the class, the animation frame, translucency and whether a decal
        // colour applies.
        const auto title = texelforgekit::LumpDescription::kindTitle(
            kind, profile->animationFrame(facts), profile->isTranslucent(facts),
            profile->decalColor(*texture, kind, decalWAD).has_value());
        textures.push_back(
            {QString::fromStdString(lump.name()), texture->width(), texture->height(), title, messages});
    }
    return {textures, lines};
}

} // namespace

TEST_F(ShortcutActionsTests, ListingAndCheckingGiveWhatTheWholeContainerGives) {
    std::vector<fs::path> files;
    // A decal WAD: a see-through texture whose index 255 is no see-through blue is a decal.
    radidu::Palette::Colors colors{};
    colors[255] = {200, 30, 30};
    const radidu::Palette decalPalette(colors);
    colors[255] = {0, 0, 255};
    const radidu::Palette bluePalette(colors);
    files.push_back(temp / "decals.wad");
    test::writeWAD(files.back(),
                   radidu::TextureContainer({mipmapped("{blood", 16, {255, 3}, decalPalette),
                                             mipmapped("{fence", 16, {255, 3}, bluePalette),
                                             mipmapped("+0lava", 16, {1}, bluePalette), opaque("notes", 40)},
                                            "wad3", "halflife"));
    // Quake textures of every kind with glowing pixels, animation frames, a font lump that is no texture,
    // and large enough to be read in pieces.
    std::mt19937 random(11);
    // Stored under the mip texture lump type but as 16,384 raw bytes, so readers must not take it
    // for a texture.
    std::vector<radidu::Lump> lumps{
        radidu::Lump(radidu::UUID(), "conchars",
                     radidu::LumpPayload::opaque(radidu::WAD2LumpType::mipTexture,
                                                 std::vector<std::uint8_t>(16384, 7))),
        opaque("palette", 768)};
    for (int t = 0; t < 600; ++t) {
        std::vector<std::uint8_t> pixels(64 * 64);
        for (auto& pixel : pixels)
            pixel = static_cast<std::uint8_t>(random() & 0xFF);
        // First match wins: t = 0 and 7 get "{fence", 22 "*lava", 26 "sky", 10 "+0a", and most
        // others "wall"; 35 is "{fence", since 7 is tested before 5.
        const char* prefix = t % 7 == 0    ? "{fence"
                             : t % 11 == 0 ? "*lava"
                             : t % 13 == 0 ? "sky"
                             : t % 5 == 0  ? "+0a"
                                           : "wall";
        lumps.push_back(mipmapped(prefix + std::to_string(t), 64, std::move(pixels)));
    }
    files.push_back(quakeWAD("kinds.wad", std::move(lumps)));
    // Real WADs made by other tools, damaged ones among them.
    for (const char* folder : {"wad2", "wad3", "malformed"}) {
        const auto path = radidu::testing::sharedData(folder);
        // Sample folders that are absent are skipped, so the made WADs are still tested.
        if (!fs::is_directory(path)) continue;
        for (const auto& entry : fs::directory_iterator(path))
            files.push_back(entry.path());
    }

    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::optional<std::pair<std::vector<ShortcutActions::TextureFacts>, QStringList>> expected;
        QString expectedError;
        try {
            expected = fromContainer(file);
        } catch (const ShortcutError& error) {
            expectedError = error.errorDescription();
        }
        // When the full read fails, listing and checking must fail with the very same message.
        if (!expected) {
            EXPECT_EQ(error([&] { ShortcutActions::textures(file); }), expectedError);
            EXPECT_EQ(error([&] { ShortcutActions::check(file); }), expectedError);
            continue;
        }
        // Whole TextureFacts are compared: name, size, kind title and issue messages.
        EXPECT_EQ(ShortcutActions::textures(file), expected->first);
        EXPECT_EQ(ShortcutActions::check(file), expected->second);
    }
}

// Adding images

TEST_F(ShortcutActionsTests, AddingKeepsBothReplacesOrSkipsAndLeavesEveryOtherLumpAsItWas) {
    const bool tags = tagsKept();
    using Conflict = ShortcutActions::NameConflict;
    struct Case {
        const char* what;
        Conflict conflict;
        bool recorded;
        std::int64_t added, replaced, skipped;
        std::vector<std::string> names;
    };
    // keepBoth adds stone.png beside STONE as a fifth lump after fresh, its name left unchecked by
    // the empty entry; replace puts the new STONE in place; skip drops stone.png. fresh.png is
    // added in every case.
    const std::vector<Case> cases = {
        {"keep both", Conflict::keepBoth, true, 2, 0, 0, {"brick", "STONE", "palette", "fresh", ""}},
        {"replace", Conflict::replace, false, 1, 1, 0, {"brick", "STONE", "palette", "fresh"}},
        {"skip", Conflict::skip, true, 1, 0, 1, {"brick", "STONE", "palette", "fresh"}},
    };
    const auto images = temp / "images";
    test::writePicture(images / "stone.png", test::picture(16, 16, QColor(200, 30, 30)));
    test::writePicture(images / "fresh.png", test::picture(32, 16, QColor(30, 200, 30)));
    for (const auto& c : cases) {
        const auto wad =
            quakeWAD(std::string(c.what) + ".wad", {mipmapped("brick", 16, {1, 2}),
                                                    mipmapped("STONE", 16, {3, 4}), opaque("palette", 768)});
        ::chmod(wad.c_str(), 0640);
        if (c.recorded)
            ShortcutActions::gameMemory().set(QStringLiteral("hexen2"), ShortcutActions::standardized(wad));
        const auto before = test::lumpBytes(wad);

        // The states are asked twice during one add, as the count below requires.
        test::ScriptedStates states({State::open});
        const auto added = ShortcutActions::addImages({images}, wad, c.conflict, defaults, &states);
        EXPECT_EQ(states.asked.size(), 2u) << c.what;
        EXPECT_EQ(added.fileName, QString::fromStdString(wad.filename().string()));
        EXPECT_EQ(added.added, c.added) << c.what;
        EXPECT_EQ(added.replaced, c.replaced) << c.what;
        EXPECT_EQ(added.skipped, c.skipped) << c.what;
        // Both images are converted whatever the choice; skipping and replacing happen only when
        // merging them into the file.
        EXPECT_EQ(added.converted.lumps.size(), 2u);

        const auto after = test::readWAD(wad);
        const auto bytes = test::lumpBytes(wad);
        ASSERT_EQ(after.lumps.size(), c.names.size()) << c.what;
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            if (!c.names[i].empty()) {
                EXPECT_EQ(after.lumps[i].name(), c.names[i]) << c.what;
            }
        }
        // The replaced texture keeps its name and place; every lump not replaced is as it was, byte for byte.
        EXPECT_EQ(bytes[0], before[0]) << c.what;
        EXPECT_EQ(bytes[2], before[2]) << c.what;
        if (c.conflict == Conflict::replace) {
            EXPECT_NE(bytes[1], before[1]);
        } else {
            EXPECT_EQ(bytes[1], before[1]) << c.what;
        }

        struct stat st {};
        ASSERT_EQ(::stat(wad.c_str(), &st), 0);
        // Masking with 07777 keeps only the permission bits.
        EXPECT_EQ(st.st_mode & 07777, 0640u) << c.what;
        if (tags) {
            // Only when a game was remembered must the rewritten file carry it as a tag; the
            // replace case remembers none.
            EXPECT_EQ(texelforgekit::GameTag::read(wad),
                      c.recorded ? std::optional<std::string>("hexen2") : std::nullopt)
                << c.what;
        }
    }
}

TEST_F(ShortcutActionsTests, SkippingEveryImageLeavesTheFileAsItWas) {
    test::writePicture(temp / "images" / "brick.png");
    const auto wad = quakeWAD("skip.wad", {mipmapped("BRICK", 16, {1})});
    const auto before = test::readFile(wad);
    // The only image clashes with BRICK ignoring case, so with skip nothing is added and the file
    // is not rewritten.
    const auto added = ShortcutActions::addImages({temp / "images"}, wad, ShortcutActions::NameConflict::skip,
                                                  defaults, nullptr);
    EXPECT_EQ(added.added + added.replaced, 0);
    EXPECT_EQ(added.skipped, 1);
    EXPECT_EQ(test::readFile(wad), before);
}

TEST_F(ShortcutActionsTests, AWADWithUnsavedChangesOrNoAnswerIsRefusedAndStaysByteIdentical) {
    const auto image = test::writePicture(temp / "new.png");
    struct Case {
        const char* what;
        std::deque<State> answers;
        std::function<int(FilePlacement::Step)> fault;
        ShortcutError::Case expected;
        std::size_t questions;
    };
    // The question count shows where the refusal fell: one means it stopped before reading, two
    // that it got as far as converting or placing.
    const std::vector<Case> cases = {
        {"unsaved before reading", {State::unsavedChanges}, {}, ShortcutError::Case::unsavedChanges, 1},
        {"no answer before reading", {State::noAnswer}, {}, ShortcutError::Case::cannotWrite, 1},
        {"unsaved appearing while converting",
         {State::open, State::unsavedChanges},
         {},
         ShortcutError::Case::unsavedChanges,
         2},
        {"no answer before placing",
         {State::notOpen, State::noAnswer},
         {},
         ShortcutError::Case::cannotWrite,
         2},
        {"placement failing",
         {State::notOpen},
         [](FilePlacement::Step step) { return step == FilePlacement::Step::rename ? EIO : 0; },
         ShortcutError::Case::cannotWrite,
         2},
    };
    for (const auto& c : cases) {
        const auto wad = quakeWAD("refused.wad", {mipmapped("brick", 16, {1})});
        const auto before = test::readFile(wad);
        // In the last case the rename step fails with EIO; an empty function injects no fault.
        FilePlacement::setFaultForTesting(c.fault);
        test::ScriptedStates states(c.answers);
        try {
            ShortcutActions::addImages({image}, wad, ShortcutActions::NameConflict::keepBoth, defaults,
                                       &states);
            ADD_FAILURE() << c.what << ": added";
        } catch (const ShortcutError& error) {
            EXPECT_EQ(error.errorCase(), c.expected) << c.what;
            if (c.expected == ShortcutError::Case::unsavedChanges) {
                EXPECT_EQ(error.errorDescription(),
                          QStringLiteral("“refused.wad” is open in Texelforge with "
                                         "unsaved changes. Save or close it first."));
            }
        }
        FilePlacement::setFaultForTesting({});
        EXPECT_EQ(states.asked.size(), c.questions) << c.what;
        EXPECT_EQ(test::readFile(wad), before) << c.what;
        // Nothing of the staged file is left beside the WAD.
        std::size_t entries = 0;
        // Staged files begin with a dot and the WAD's name, so any entry starting with
        // ".refused.wad" is a leftover.
        for (const auto& entry : fs::directory_iterator(temp.path()))
            entries += entry.path().filename().string().starts_with(".refused.wad") ? 1 : 0;
        EXPECT_EQ(entries, 0u) << c.what;
    }
}

TEST_F(ShortcutActionsTests, InputsWithoutAPictureGiveNoImages) {
    test::writeFile(temp / "notes.txt", std::string("no picture"));
    test::writeFile(temp / "broken.png", std::string("not a PNG"));
    fs::create_directory(temp / "empty");
    const auto profile = radidu::GameProfileRegistry::standard().profile("quake");
    // An empty folder and a file that only claims to be a PNG both give no images, so convert
    // throws noImages.
    for (const auto& inputs : std::vector<std::vector<fs::path>>{{temp / "empty"}, {temp / "broken.png"}}) {
        try {
            ShortcutActions::convert(inputs, profile, {}, {});
            ADD_FAILURE() << inputs.front() << " converted";
        } catch (const ShortcutError& error) {
            EXPECT_EQ(error.errorCase(), ShortcutError::Case::noImages);
        }
    }
    // One picture among files that are none: converted, the others counted.
    test::writePicture(temp / "mixed" / "good.png");
    test::writeFile(temp / "mixed" / "notes.txt", std::string("no picture"));
    // good.png is converted, notes.txt is counted as skipped, and broken.png, which failed to
    // decode, is named as failed.
    const auto converted = ShortcutActions::convert({temp / "mixed", temp / "broken.png"}, profile, {}, {});
    EXPECT_EQ(converted.lumps.size(), 1u);
    EXPECT_EQ(converted.skipped, 1);
    EXPECT_EQ(converted.failed, QStringList{QStringLiteral("broken.png")});
}

// Making a WAD

TEST_F(ShortcutActionsTests, TheNameOfAMadeWAD) {
    fs::create_directory(temp / "Brick");
    struct Case {
        std::optional<QString> name;
        std::vector<fs::path> urls;
        QString expected;
    };
    // A given name is trimmed and gets ".wad" unless it already ends so in any letter case; a
    // blank or absent name falls back to the first input, a folder by its name with any trailing
    // slash ignored, a file by its stem; with no inputs, "Textures.wad".
    const std::vector<Case> cases = {
        {QStringLiteral("  Castle \n"), {}, QStringLiteral("Castle.wad")},
        {QStringLiteral("Castle.WAD"), {}, QStringLiteral("Castle.WAD")},
        {QStringLiteral("   "), {temp / "Brick"}, QStringLiteral("Brick.wad")},
        {std::nullopt, {temp / "Brick/"}, QStringLiteral("Brick.wad")},
        {std::nullopt, {temp / "stone.png", temp / "Brick"}, QStringLiteral("stone.wad")},
        {std::nullopt, {}, QStringLiteral("Textures.wad")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortcutActions::fileName(c.name, c.urls), c.expected) << c.expected.toStdString();
}

TEST_F(ShortcutActionsTests, AMadeWADNeverReplacesAFileEvenOneMadeJustBeforeItIsLinkedIn) {
    const bool tags = tagsKept();
    const auto container = radidu::TextureContainer({mipmapped("brick", 16, {1})}, "wad2", "hexen2");
    const ShortcutActions::MadeWAD made{container, QStringLiteral("Brick.wad"), {}};
    test::writeFile(temp / "Brick.wad", std::string("already here"));

    // Brick.wad already exists, so the write takes the next free numbered name instead of
    // replacing it.
    const auto second = made.write(temp / "Brick.wad");
    EXPECT_EQ(second, temp / "Brick 2.wad");
    EXPECT_EQ(test::readWAD(second).lumps.size(), 1u);
    // The written file's game is remembered and, where tags are kept, tagged.
    EXPECT_EQ(ShortcutActions::gameMemory().value(second), QStringLiteral("hexen2"));
    if (tags) {
        EXPECT_EQ(texelforgekit::GameTag::read(second), std::optional<std::string>("hexen2"));
    }

    // Someone makes "Brick 3.wad" after the name was found free, just before the link.
    FilePlacement::setFaultForTesting([&](FilePlacement::Step step) {
        // The hook creates Brick 3.wad only the first time the link step runs, after that name was
        // chosen, so the link must not overwrite it and the write must move on to Brick 4.
        if (step == FilePlacement::Step::link && !fs::exists(temp / "Brick 3.wad"))
            test::writeFile(temp / "Brick 3.wad", std::string("someone else's"));
        return 0;
    });
    const auto fourth = made.write(temp / "Brick.wad");
    FilePlacement::setFaultForTesting({});
    EXPECT_EQ(fourth, temp / "Brick 4.wad");
    const auto someone = test::readFile(temp / "Brick 3.wad");
    EXPECT_EQ(std::string(someone.begin(), someone.end()), "someone else's");
    const auto first = test::readFile(temp / "Brick.wad");
    EXPECT_EQ(std::string(first.begin(), first.end()), "already here");

    // A write that fails leaves nothing behind.
    FilePlacement::setFaultForTesting(
        [](FilePlacement::Step step) { return step == FilePlacement::Step::sync ? EIO : 0; });
    try {
        made.write(temp / "Brick.wad");
        ADD_FAILURE() << "written";
    } catch (const ShortcutError& error) {
        EXPECT_EQ(error.errorCase(), ShortcutError::Case::cannotWrite);
    }
    FilePlacement::setFaultForTesting({});
    std::set<std::string> entries;
    for (const auto& entry : fs::directory_iterator(temp.path()))
        entries.insert(entry.path().filename().string());
    // Only the four WADs and tagsKept's probe remain: the failed write left no staged file.
    EXPECT_EQ(entries,
              (std::set<std::string>{"Brick.wad", "Brick 2.wad", "Brick 3.wad", "Brick 4.wad", "probe"}));
}

TEST(ShortcutErrorTests, TheFiveTexts) {
    struct Case {
        ShortcutError error;
        std::string caseName;
        QString text;
    };
    // Each factory gives its case name and full message, the why text placed after a colon.
    const std::vector<Case> cases = {
        {ShortcutError::unreadable("a.wad", "It is damaged."), "unreadable",
         "“a.wad” can’t be read: It is damaged."},
        {ShortcutError::unsavedChanges("a.wad"), "unsavedChanges",
         "“a.wad” is open in Texelforge with unsaved changes. Save or close it first."},
        {ShortcutError::cannotWrite("The disk is full."), "cannotWrite",
         "The WAD can’t be written: The disk is full."},
        {ShortcutError::noImages(), "noImages", "None of the files is an image Texelforge can read."},
        {ShortcutError::notAFile(), "notAFile",
         "The WAD has to be a file on this computer, not the result of another action."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.caseName(), c.caseName);
        EXPECT_EQ(c.error.errorDescription(), c.text);
    }
    // A name with a placeholder in it stays as it is.
    EXPECT_EQ(ShortcutError::unreadable("%2.wad", "why").errorDescription(),
              QStringLiteral("“%2.wad” can’t be read: why"));
    EXPECT_EQ(ShortcutError::noImages(), ShortcutError::noImages());
    // Equality takes the file name into account: the same case with different names is unequal.
    EXPECT_FALSE(ShortcutError::unsavedChanges("a") == ShortcutError::unsavedChanges("b"));
}

TEST_F(ShortcutActionsTests, TheIssuesAreTheValidatorsFullbrightCountsIncluded) {
    // Glowing indices in solid, see-through, liquid and sky textures, with names the validator also minds.
    std::vector<std::uint8_t> everyIndex(256);
    // everyIndex holds each index 0..255 once, so brick contains every index that glows.
    for (std::size_t i = 0; i < everyIndex.size(); ++i)
        everyIndex[i] = static_cast<std::uint8_t>(i);
    const std::vector<radidu::Lump> lumps = {
        mipmapped("brick", 16, everyIndex),
        mipmapped("{fence", 16, {255, 255, 240, 1}),
        mipmapped("*lava", 16, {250}),
        mipmapped("sky1", 32, {230}),
        mipmapped("BRICK", 20, {224, 1}),
        mipmapped("plain", 16, {1, 2, 3}),
        // Large enough that the count goes in several blocks, with a tail, every byte glowing or the hole.
        mipmapped("bigglow", 100, {240}),
        mipmapped("{bigfence", 100, {255, 230, 255, 7}),
        opaque("palette", 768),
    };
    // The same lumps are checked under both games, each with its own profile.
    for (const char* game : {"quake", "hexen2"}) {
        const radidu::TextureContainer container(lumps, "wad2", game);
        const auto profile = radidu::GameProfileRegistry::standard().profile(game);
        std::vector<radidu::LumpFacts> facts;
        for (const auto& lump : container.lumps)
            facts.push_back(lump.facts());
        const auto expected = radidu::Validator(profile).validate(container);
        // issues takes facts computed beforehand and must give exactly the validator's map: the
        // same lump ids, each with the same issues.
        const auto found = ShortcutActions::issues(container, *profile, facts);
        ASSERT_EQ(found.size(), expected.size()) << game;
        for (const auto& [id, issues] : expected) {
            ASSERT_EQ(found.count(id), 1u) << game;
            EXPECT_EQ(found.at(id), issues) << game;
        }
    }
}

TEST_F(ShortcutActionsTests, AWADReadInPiecesIsCheckedWithTheValidatorsFullbrightCounts) {
    // Large enough to be read in pieces on the pool, so that some first levels begin in one piece and end
    // in the next; see-through, liquid and sky textures among the solid ones, and random pixels.
    std::mt19937 random(5);
    std::vector<radidu::Lump> lumps;
    // 900 random 64 × 64 textures, so that the file is read in pieces.
    for (int t = 0; t < 900; ++t) {
        std::vector<std::uint8_t> pixels(64 * 64);
        for (auto& pixel : pixels)
            pixel = static_cast<std::uint8_t>(random() & 0xFF);
        // First match wins: multiples of 7 are "{fence", then 11 "*lava", then 13 "sky", the rest
        // "wall".
        const char* prefix = t % 7 == 0 ? "{fence" : t % 11 == 0 ? "*lava" : t % 13 == 0 ? "sky" : "wall";
        lumps.push_back(mipmapped(prefix + std::to_string(t), 64, std::move(pixels)));
    }
    const auto file = quakeWAD("large.wad", std::move(lumps));

    const auto container = test::readWAD(file);
    const auto expected = radidu::Validator(radidu::GameProfileRegistry::standard().profile("quake")).validate(container);
    QStringList lines;
    for (const auto& lump : container.lumps) {
        const auto found = expected.find(lump.id());
        if (found == expected.end()) continue;
        for (const auto& issue : found->second)
            lines.push_back(QString::fromStdString(lump.name()) + QStringLiteral(": ") +
                            texelforgekit::LumpDescription::message(issue));
    }
    // Random pixels must produce many issues, so the comparison below cannot pass on nearly empty
    // lists.
    ASSERT_GT(lines.size(), 800);
    // check must give the validator's lines, grouped by lump in file order, even when a texture
    // spans two pieces.
    EXPECT_EQ(ShortcutActions::check(file), lines);
}
