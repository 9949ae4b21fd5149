// texelforge-actions as a user or a script runs it: a process of its own without a display, with its own
// settings, temporary and runtime folders.

#include "ActionsFixtures.h"
#include "ImportFixtures.h"
#include "SharedData.h"
#include "TestSupport.h"
#include "WADFixtures.h"

#include "RADIdu/Formats/FormatRegistry.h"

#include <QColorSpace>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace texelforge;
using texelforge::test::ActionsProcessTests;
namespace fs = std::filesystem;

TEST_F(ActionsProcessTests, RealWADsAreListedExportedAndRefused) {
    // Both shared WADs are needed, so the whole test is skipped when the shared data folder lacks
    // "wad2"; the wad3 file is assumed to come with it.
    SKIP_WITHOUT_SHARED_DATA("wad2");
    const auto listed = run({"list", shared("wad2/trenchbroom_cr8_czg.wad"), "--json"});
    ASSERT_EQ(listed.code, 0) << listed.err.toStdString();
    EXPECT_TRUE(listed.err.isEmpty()) << listed.err.toStdString();
    const auto textures = listed.json().toArray();
    // The program's JSON list is checked against the library's own reading of the same file, entry
    // by entry. Index i in the JSON array must match lump i, so the listing keeps the file's
    // order.
    ASSERT_EQ(textures.size(), 21);
    const auto container = radidu::FormatRegistry::standard().read(
        test::readFile(radidu::testing::sharedData("wad2/trenchbroom_cr8_czg.wad")));
    // Width and height come from the lump's mip texture. That is only checked for existence here,
    // so every lump in this file is expected to be a mip texture.
    for (int i = 0; i < textures.size(); ++i) {
        const auto texture = textures[i].toObject();
        const auto* mip = container.lumps[static_cast<std::size_t>(i)].mipTexture();
        ASSERT_NE(mip, nullptr);
        EXPECT_EQ(texture["name"].toString().toStdString(),
                  container.lumps[static_cast<std::size_t>(i)].name());
        EXPECT_EQ(texture["width"].toInteger(), mip->width());
        EXPECT_EQ(texture["height"].toInteger(), mip->height());
        EXPECT_FALSE(texture["kind"].toString().isEmpty());
        EXPECT_TRUE(texture["problems"].isArray());
    }
    // The plain form: "name  W × H · kind".
    const auto plain = run({"list", shared("wad2/trenchbroom_cr8_czg.wad")});
    // Only the prefix up to "· " is fixed; the kind that follows is free text. For a first texture
    // "X" of 64 by 64, the line must start "X  64 × 64 · ".
    EXPECT_TRUE(QString::fromUtf8(plain.out).startsWith(QStringLiteral("%1  %2 × %3 · ")
                                                            .arg(textures[0]["name"].toString())
                                                            .arg(textures[0]["width"].toInteger())
                                                            .arg(textures[0]["height"].toInteger())));

    // The WAD3 file is expected to hold six textures of 64 by 64. Each JSON entry is a written PNG
    // path that is opened again to check its size.
    const auto exported =
        run({"export", shared("wad3/ericw_hl_currents.wad"), "--output-dir", path("out"), "--json"});
    ASSERT_EQ(exported.code, 0) << exported.err.toStdString();
    const auto files = exported.json().toArray();
    ASSERT_EQ(files.size(), 6);
    for (const auto& file : files) {
        const QImage image(file.toString(), "PNG");
        EXPECT_EQ(image.size(), QSize(64, 64)) << file.toString().toStdString();
    }
    // Again into the same folder: new names, nothing replaced.
    const auto again = run({"export", shared("wad3/ericw_hl_currents.wad"), "--output-dir", path("out")});
    ASSERT_EQ(again.code, 0);
    // Each of the six second exports takes the next free name, such as "NAME 2.png". So " 2.png\n"
    // appears once per line, and the folder ends with 6 + 6 = 12 files.
    EXPECT_EQ(QString::fromUtf8(again.out).count(QStringLiteral(" 2.png\n")), 6);
    EXPECT_EQ(std::distance(fs::directory_iterator(temp / "out"), fs::directory_iterator()), 12);
}

TEST_F(ActionsProcessTests, ExportWritesEveryTextureInOrderIntoFoldersItMakes) {
    // More textures than are drawn at once on any machine this runs on.
    const int count = 8 * static_cast<int>(std::max(1u, std::thread::hardware_concurrency())) + 5;
    test::writeWAD(temp / "many.wad", test::textures(count, "wad2", "quake"));
    // "new/deeper" does not exist yet; both levels must be created by the export itself.
    const auto exported = run({"export", path("many.wad"), "--output-dir", path("new/deeper")});
    ASSERT_EQ(exported.code, 0) << exported.err.toStdString();
    const auto lines = QString::fromUtf8(exported.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), count);
    for (int t = 0; t < count; ++t) {
        // Line t must name texture t, so the printed order is the WAD's order, not the order in
        // which the work finished.
        EXPECT_EQ(lines[t], path("new/deeper/TEX" + std::to_string(t) + ".png"));
        EXPECT_EQ(QImage(lines[t], "PNG").size(), QSize(16, 16)) << lines[t].toStdString();
    }
    // The folder count proves nothing else was written beside the listed PNGs.
    EXPECT_EQ(names(temp / "new/deeper").size(), static_cast<std::size_t>(count));
}

TEST_F(ActionsProcessTests, FailuresGiveTheirExitCodeAndText) {
    test::writeWAD(temp / "a.wad", test::textures(2, "wad2", "quake"));
    // One entry, its directory far past the file's end.
    test::writeFile(temp / "damaged.wad", std::string("WAD2\x01\0\0\0\xE8\x03\0\0", 12));
    // Each case gives the expected exit code and the start of the error stream. jsonCase, when not
    // empty, is the "case" field expected in the JSON error object.
    struct Case {
        const char* what;
        QStringList arguments;
        // Exit codes expected across these cases: 2 usage, 3 unreadable WAD, 6 no images, 7
        // standard input where a file is needed.
        int code;
        QString err;
        // An empty jsonCase means the run is not in JSON mode, and standard output must then stay
        // empty.
        QString jsonCase;
        // Standard input.
        QByteArray input = {};
    };
    // This file comes from shared data and may be absent; its case is skipped at run time rather
    // than failing.
    const QString badMagic = shared("malformed/trenchbroom_bad_magic.wad");
    const std::vector<Case> cases = {
        {"no WAD",
         {"check", path("missing.wad"), "--json"},
         3,
         "“missing.wad” can’t be read: ",
         "unreadable"},
        {"bad magic", {"list", badMagic}, 3, "“trenchbroom_bad_magic.wad” can’t be read: ", ""},
        {"damaged",
         {"list", path("damaged.wad"), "--json"},
         3,
         "“damaged.wad” can’t be read: The WAD file is damaged and cannot be opened. The file’s directory "
         "lies outside the file: 32 bytes from byte 1000, in a file of 12 bytes.\n",
         "unreadable"},
        {"WAD from standard input",
         {"list", "-", "--json"},
         7,
         "The WAD has to be a file on this computer, not standard input (“-”).\n",
         "notAFile"},
        {"add to standard input",
         {"add", "-", path("a.wad")},
         7,
         "The WAD has to be a file on this computer, not standard input (“-”).\n",
         ""},
        {"made next to standard input",
         {"make", "-", "--save-next-to-source"},
         7,
         "The first image has to be a file on this computer for the WAD to be saved next to it, not standard "
         "input (“-”).\n",
         "",
         test::encoded(test::picture(16, 16))},
        {"no images",
         {"add", path("a.wad"), path("a.wad"), "--json"},
         6,
         "None of the files is an image Texelforge can read.\n",
         "noImages"},
        {"unknown command", {"frobnicate"}, 2, "texelforge-actions: unknown command", ""},
        {"missing WAD", {"check"}, 2, "texelforge-actions: missing", ""},
        {"bad value",
         {"add", path("a.wad"), path("a.wad"), "--existing-names", "both", "--json"},
         2,
         "texelforge-actions: --existing-names takes keepBoth, replace, skip",
         "usage"},
        {"make without a place", {"make", path("a.wad")}, 2, "texelforge-actions: give either", ""},
        {"make with both places",
         {"make", path("a.wad"), "--save-next-to-source", "--output", path("b.wad")},
         2,
         "texelforge-actions: give --save-next-to-source or --output, not both\n",
         ""},
        {"add without an image",
         {"add", path("a.wad")},
         2,
         "texelforge-actions: missing at least one image after the WAD\n",
         ""},
        {"export without a folder", {"export", path("a.wad")}, 2, "texelforge-actions: --output-dir", ""},
    };
    // Only the start of the error is compared, because several messages go on with a system reason
    // or usage text that is not fixed here.
    for (const auto& c : cases) {
        if (c.arguments.contains(badMagic) && !fs::exists(badMagic.toStdString())) continue;
        const auto result = run(c.arguments, c.input);
        EXPECT_EQ(result.code, c.code) << c.what << ": " << result.err.toStdString();
        // startsWith with the full expected text still checks the whole message when that message
        // ends in "\n", as the damaged-WAD case does.
        EXPECT_TRUE(result.err.startsWith(c.err)) << c.what << ": " << result.err.toStdString();
        if (!c.jsonCase.isEmpty()) {
            const auto error = result.json().toObject()["error"].toObject();
            EXPECT_EQ(error["case"].toString(), c.jsonCase) << c.what;
            // The JSON message must also appear on the error stream, so both outputs carry the
            // same words.
            EXPECT_TRUE(result.err.contains(error["message"].toString())) << c.what;
        } else {
            EXPECT_TRUE(result.out.isEmpty()) << c.what;
        }
    }
    expectNoSpool();
}

TEST_F(ActionsProcessTests, AFolderThatCanNotBeMadeIsNamedWithItsPath) {
    test::writeWAD(temp / "a.wad", test::textures(2, "wad2", "quake"));
    test::writePicture(temp / "p.png");
    // The private temporary folder, where standard input is kept while it is read, taken by another user.
    const auto own = tmp / ("texelforge-" + std::to_string(::geteuid()));
    fs::create_directory(own);
    // lockAway is only called when running as root; the matching case is skipped otherwise.
    if (::geteuid() == 0) lockAway(own);
    struct Case {
        const char* what;
        QStringList arguments;
        fs::path folder;
        const char* reason;
    };
    const Case cases[] = {
        {"a file in its place",
         {"export", path("a.wad"), "--output-dir", "p.png"},
         temp / "p.png",
         "Not a directory"},
        {"a file on its way",
         {"export", path("a.wad"), "--output-dir", path("p.png/out")},
         temp / "p.png" / "out",
         "Not a directory"},
        {"another user's", {"make", "-", "--output", path("made.wad")}, own, "Permission denied"},
    };
    const auto picture = test::readFile(temp / "p.png");
    for (const auto& c : cases) {
        // Only an administrator can give a folder away.
        if (c.folder == own && ::geteuid() != 0) continue;
        // Each case runs twice, as plain text and with --json. The error stream must be the same
        // in both, and JSON mode adds the "fileSystem" error object.
        for (const bool json : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (json ? " --json" : ""));
            // Every run is given a 16-by-16 PNG on standard input; only the "-" case reads it.
            const auto result = run(c.arguments + (json ? QStringList{"--json"} : QStringList{}),
                                    test::encoded(test::picture(16, 16)));
            const QString message = QStringLiteral("The folder “%1” couldn’t be made. (%2)")
                                        .arg(QString::fromStdString(c.folder.string()), c.reason);
            // Exit code 1 is what this test expects for a folder that cannot be made.
            EXPECT_EQ(result.code, 1);
            EXPECT_EQ(result.err, message + "\n");
            if (json)
                EXPECT_EQ(result.json().toObject()["error"].toObject(),
                          (QJsonObject{{"case", "fileSystem"}, {"message", message}}));
            // The file standing in the way must be left byte for byte as it was, and no WAD may
            // appear.
            EXPECT_EQ(test::readFile(temp / "p.png"), picture);
            EXPECT_FALSE(fs::exists(temp / "made.wad"));
        }
    }
}

TEST_F(ActionsProcessTests, MakeWritesIntoAFolderBesideTheSourceOrToStandardOutput) {
    SKIP_WITHOUT_SHARED_DATA("images/lq_liquidsky");
    fs::create_directory(temp / "made");
    const auto made = run({"make", shared("images/lq_liquidsky"), "--output", path("made"), "--json"});
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    const auto written = made.json().toObject()["path"].toString();
    // With --output naming an existing folder, the WAD goes inside it and takes the source
    // folder's name: "lq_liquidsky.wad".
    EXPECT_EQ(written, path("made/lq_liquidsky.wad"));
    const auto container = radidu::FormatRegistry::standard().read(test::readFile(written.toStdString()));
    // The lump count is a property of the shared picture folder; the format must be wad2.
    EXPECT_EQ(container.lumps.size(), 80u);
    EXPECT_EQ(container.formatID, "wad2");

    // Beside the folder, a taken name moves on; "Brick 2.wad".
    fs::create_directory(temp / "Brick");
    test::writePicture(temp / "Brick" / "red.png", test::picture(16, 16));
    // Brick.wad already exists with junk bytes, so a save next to the source must pick "Brick
    // 2.wad" and leave Brick.wad alone.
    test::writeFile(temp / "Brick.wad", std::string("taken"));
    const auto beside = run({"make", path("Brick"), "--save-next-to-source", "--game", "quake"});
    ASSERT_EQ(beside.code, 0) << beside.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(beside.out), path("Brick 2.wad") + "\n");
    EXPECT_EQ(radidu::FormatRegistry::standard().read(test::readFile(temp / "Brick 2.wad")).formatID, "wad2");

    // A picture from standard input, the WAD to standard output.
    const auto piped = run({"make", "-", "--stdin-name", "lava.png", "--game", "halflife", "--output", "-"},
                           test::encoded(test::picture(32, 32)));
    ASSERT_EQ(piped.code, 0) << piped.err.toStdString();
    // The halflife game is written as WAD3, checked here by the file's leading bytes before a full
    // read.
    EXPECT_TRUE(piped.out.startsWith("WAD3"));
    const auto fromPipe = radidu::FormatRegistry::standard().read(
        std::vector<std::uint8_t>(piped.out.begin(), piped.out.end()));
    ASSERT_EQ(fromPipe.lumps.size(), 1u);
    EXPECT_EQ(fromPipe.lumps[0].name(), "lava");

    // Over a file: replaced.
    const auto over = run({"make", path("Brick"), "--name", "Castle", "--output", path("Brick.wad")});
    ASSERT_EQ(over.code, 0) << over.err.toStdString();
    EXPECT_EQ(radidu::FormatRegistry::standard().read(test::readFile(temp / "Brick.wad")).lumps.size(), 1u);

    // Nothing converts: no file.
    fs::create_directory(temp / "empty");
    // An empty folder converts nothing. The test expects code 6 and no empty.wad next to it.
    const auto none = run({"make", path("empty"), "--save-next-to-source"});
    EXPECT_EQ(none.code, 6);
    EXPECT_FALSE(fs::exists(temp / "empty.wad"));
    expectNoSpool();
}

TEST_F(ActionsProcessTests, MakeTakesOnlyTheGamesThatGamesLists) {
    test::writePicture(temp / "lava.png", test::picture(16, 16));
    // The game list comes from the program itself, so new games are covered without changing this
    // test.
    const auto games = run({"games", "--json"}).json().toArray();
    ASSERT_FALSE(games.isEmpty());
    // Each listed game by its identifier, in the game's format.
    for (const auto& game : games) {
        const auto id = game.toObject()["id"].toString();
        SCOPED_TRACE(id.toStdString());
        // "--output -" keeps the runs off the disk; the bytes on standard output are read back to
        // check the format.
        const auto made = run({"make", path("lava.png"), "--game", id, "--output", "-"});
        ASSERT_EQ(made.code, 0) << made.err.toStdString();
        const auto container = radidu::FormatRegistry::standard().read(
            std::vector<std::uint8_t>(made.out.begin(), made.out.end()));
        // Only halflife is expected as wad3; every other listed game is wad2.
        EXPECT_EQ(container.formatID, id == "halflife" ? "wad3" : "wad2");
    }
    // Any other, in any case: a usage error that names them, and nothing written.
    QStringList ids;
    for (const auto& game : games)
        ids.push_back(game.toObject()["id"].toString());
    const QString listed = ids.join(", ");
    // Includes wrong-case spellings of real ids and an empty string: matching is exact and
    // case-sensitive. The usage message must list the valid ids in the order that games gives.
    for (const QString game : {"doom", "42", "HALFLIFE", "Quake", ""}) {
        SCOPED_TRACE(game.toStdString());
        for (const bool json : {false, true}) {
            QStringList arguments{"make", path("lava.png"), "--game", game, "--output", path("lava.wad")};
            if (json) arguments << "--json";
            // Each id is checked with and without --json, and lava.wad must not exist after any of
            // them.
            expectMakeUsageError(run(arguments),
                                 QStringLiteral("--game takes %1, not “%2”").arg(listed, game), json);
            EXPECT_FALSE(fs::exists(temp / "lava.wad"));
        }
    }
    // Only make takes a game.
    test::writeWAD(temp / "a.wad", test::textures(1, "wad2", "quake"));
    // --game given to add is an unknown option for that command, a usage error with code 2.
    const auto add = run({"add", path("a.wad"), path("lava.png"), "--game", "quake"});
    EXPECT_EQ(add.code, 2);
    EXPECT_TRUE(add.err.startsWith("texelforge-actions: Unknown option 'game'.")) << add.err.toStdString();
    expectNoSpool();
}

TEST_F(ActionsProcessTests, AddPrintsTheWADAndItsCountsWithNobodyListening) {
    test::writeWAD(temp / "a.wad", test::textures(2, "wad2", "quake"));
    test::writePicture(temp / "images" / "stone.png");
    test::writeFile(temp / "images" / "notes.txt", std::string("no picture"));
    // The arguments mix a folder holding one picture and one text file with "-" fed a PNG. That
    // gives two added and one counted under notImages, and the size, dithering and fullbright
    // options are accepted.
    const auto added = run({"add", path("a.wad"), path("images"), "-", "--json", "--size", "crop",
                            "--dithering", "ordered", "--avoid-fullbrights", "no"},
                           test::encoded(test::picture(16, 16)));
    ASSERT_EQ(added.code, 0) << added.err.toStdString();
    const auto result = added.json().toObject();
    EXPECT_EQ(result["path"].toString(), path("a.wad"));
    EXPECT_EQ(result["added"].toInt(), 2);
    EXPECT_EQ(result["replaced"].toInt(), 0);
    EXPECT_EQ(result["skipped"].toInt(), 0);
    EXPECT_EQ(result["failed"].toArray().size(), 0);
    EXPECT_EQ(result["notImages"].toInt(), 1);
    // Two textures were already there, plus the two added, giving 4 lumps.
    EXPECT_EQ(radidu::FormatRegistry::standard().read(test::readFile(temp / "a.wad")).lumps.size(), 4u);

    // Without --existing-names a taken name keeps both, as the help says.
    const auto again = run({"add", path("a.wad"), path("images/stone.png"), "--json"});
    ASSERT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_EQ(again.json().toObject()["added"].toInt(), 1);
    EXPECT_EQ(again.json().toObject()["skipped"].toInt(), 0);
    EXPECT_EQ(radidu::FormatRegistry::standard().read(test::readFile(temp / "a.wad")).lumps.size(), 5u);
    expectNoSpool();
}

TEST_F(ActionsProcessTests, HelpGamesAndCheck) {
    // "games" accepts --help as the other commands do; each page must carry both the exit-code and
    // the JSON sections.
    for (const QString command : {"add", "check", "export", "list", "make", "games"}) {
        const auto help = run({command, "--help"});
        EXPECT_EQ(help.code, 0) << command.toStdString();
        const auto text = QString::fromUtf8(help.out);
        EXPECT_TRUE(text.contains(QStringLiteral("Exit codes:"))) << command.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("JSON:"))) << command.toStdString();
        // Options, not the fields of a form.
        for (const QString field : {"Save File", "Empty:"})
            EXPECT_FALSE(text.contains(field)) << command.toStdString() << ": " << field.toStdString();
    }
    const auto make = QString::fromUtf8(run({"make", "--help"}).out);
    EXPECT_TRUE(make.contains(QStringLiteral("Save Next to the Source")));
    EXPECT_TRUE(make.contains(QStringLiteral("Give it or --output, not both.")));
    const auto top = run({"--help"});
    EXPECT_EQ(top.code, 0);
    EXPECT_TRUE(QString::fromUtf8(top.out).contains(QStringLiteral("Add Images to WAD")));

    const auto games = run({"games", "--json"});
    ASSERT_EQ(games.code, 0);
    // The exact array, order included, is fixed: Quake, Hexen II, Half-Life.
    EXPECT_EQ(games.json().toArray(), (QJsonArray{QJsonObject{{"id", "quake"}, {"name", "Quake"}},
                                                  QJsonObject{{"id", "hexen2"}, {"name", "Hexen II"}},
                                                  QJsonObject{{"id", "halflife"}, {"name", "Half-Life"}}}));

    auto duplicates = test::textures(1, "wad2", "quake");
    // copy() with no name keeps the name, so dup.wad holds two textures both named TEX0.
    duplicates.lumps.push_back(duplicates.lumps[0].copy());
    test::writeWAD(temp / "dup.wad", duplicates);
    const auto checked = run({"check", path("dup.wad"), "--json"});
    // Problems found by check are reported, yet the exit code stays 0.
    EXPECT_EQ(checked.code, 0);
    const auto lines = checked.json().toArray();
    // The duplicate name at least, once for each of the two.
    ASSERT_GE(lines.size(), 2);
    for (const auto& line : lines)
        EXPECT_TRUE(line.toString().startsWith(QStringLiteral("TEX0: "))) << line.toString().toStdString();
}

TEST_F(ActionsProcessTests, NamesWithQuotesBackslashesAndControlCharactersAreValidJSON) {
    // Names holding a quote, a backslash, a control byte and non-ASCII bytes, each of which must
    // survive JSON escaping.
    const std::vector<std::string> names = {"a\"b", "c\\d",
                                            std::string("e\x01"
                                                        "f"),
                                            "+0\xc3\xa9t\xc3\xa9"};
    std::vector<radidu::Lump> lumps;
    for (const auto& name : names)
        lumps.push_back(test::textures(1, "wad2", "quake").lumps[0].copy(name));
    test::writeWAD(temp / "odd.wad", radidu::TextureContainer(lumps, "wad2", "quake"));
    const auto listed = run({"list", path("odd.wad"), "--json"});
    ASSERT_EQ(listed.code, 0) << listed.err.toStdString();
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(listed.out, &error);
    // The raw output is parsed directly rather than through json(), so a bad escape shows as a
    // parse error with the output printed.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << listed.out.toStdString();
    const auto textures = document.array();
    ASSERT_EQ(textures.size(), 4);
    EXPECT_EQ(textures[0]["name"].toString(), QStringLiteral("a\"b"));
    EXPECT_EQ(textures[1]["name"].toString(), QStringLiteral("c\\d"));
    EXPECT_EQ(textures[2]["name"].toString(), QStringLiteral("e\x01"
                                                             "f"));
    // Latin-1 in the file, UTF-8 in the JSON.
    EXPECT_EQ(textures[3]["name"].toString(), QString::fromUtf8("+0\xc3\xa9t\xc3\xa9"));
}

TEST_F(ActionsProcessTests, PicturesLeftOutAreNamedWithWhyAndNoLibraryTalksPastUs) {
    const auto png = test::encoded(test::picture(16, 16));
    const auto jpeg = test::encoded(test::picture(16, 16), "JPEG");
    // The sRGB profile with the type of every tag spoilt: its header passes, its content does not.
    QByteArray profile = QColorSpace(QColorSpace::SRgb).iccProfile();
    // Reads a big-endian 32-bit value at a byte offset, which is how ICC profiles store their
    // numbers.
    const auto number = [&](qsizetype at) {
        return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(profile.constData() + at));
    };
    // In an ICC profile the tag count sits at byte 128, and each 12-byte tag entry from byte 132
    // holds signature, offset and size. Reading at +4 gets the tag's data offset, and the type
    // signature there has its first byte overwritten.
    for (quint32 tag = 0, count = number(128); tag < count; ++tag)
        profile[number(132 + 12 * tag + 4)] = 'z';
    struct Kind {
        const char* file;
        QByteArray bytes;
        // What the program says of it; none: it is read, whatever its libraries had to say.
        const char* reason;
        // A folder that holds the bytes as a file of no picture's type.
        bool folder = false;
    };
    // Kinds with a reason are expected to be refused with exactly that wording; the other two are
    // expected to be read.
    const Kind kinds[] = {
        {"stone.png", png, nullptr},
        {"profiled.png", test::withProfile(png, profile), nullptr},
        {"broken.png", png.left(png.size() / 2), "the picture is damaged."},
        {"bare", QByteArray("no picture\n"), "the folder holds no pictures.", true},
        {"headless.jpg", jpeg.left(jpeg.indexOf("\xFF\xDA")), "the picture is damaged."},
        {"huge.png", test::declaredOnlyPNG(20000, 20000), "it’s too large to import."},
        // Within the pixels any picture is read with, past Qt's allocation limit at 16 bits a channel.
        {"deep.png", test::declaredOnlyPNG(12000, 12000, 16, 6), "it’s too large to import."},
        {"words.png", QByteArray("no picture, only words\n").repeated(8), "it can’t be read as a picture."},
        {"empty.png", QByteArray(), "the file is empty."},
    };
    QStringList every;
    QStringList refused;
    QStringList failed;
    QString reasons;
    fs::create_directory(temp / "images");
    for (const auto& kind : kinds) {
        if (kind.folder) {
            fs::create_directory(temp / "images" / kind.file);
            test::writeFile(temp / "images" / kind.file / "notes.txt", kind.bytes.toStdString());
        } else {
            test::writeFile(temp / "images" / kind.file, kind.bytes.toStdString());
        }
        // every holds full paths for the command line, while failed holds bare file names, which
        // is how the program names a picture it leaves out.
        every.push_back(path(std::string("images/") + kind.file));
        if (!kind.reason) continue;
        refused.push_back(every.back());
        failed.push_back(kind.file);
        // One line per refused kind, in the order given, matching the program's text output.
        reasons += QStringLiteral("“%1” was left out: %2\n").arg(kind.file, QString::fromUtf8(kind.reason));
    }
    const QString none = "None of the files is an image Texelforge can read.\n";

    for (const bool json : {false, true}) {
        // With some, the readable pictures are given too and the run succeeds. Without, only
        // refused ones are given, and the expected result is code 6 with no output file.
        for (const bool some : {true, false}) {
            for (const QString command : {"add", "make"}) {
                SCOPED_TRACE(command.toStdString() + (json ? " --json" : "") + (some ? ", some" : ", none"));
                // a.wad is rewritten before each run, so earlier adds don't change what this run
                // sees.
                test::writeWAD(temp / "a.wad", test::textures(2, "wad2", "quake"));
                QStringList arguments{command};
                if (command == "add")
                    arguments << path("a.wad") << "--existing-names"
                              << "keepBoth";
                arguments << (some ? every : refused);
                if (command == "make") arguments << "--output" << path("made.wad");
                if (json) arguments << "--json";
                const auto result = run(arguments);
                const QString written = path(command == "add" ? "a.wad" : "made.wad");

                // Only our own words on the error stream: the error, and each picture left out unless the
                // JSON names it.
                EXPECT_EQ(result.code, some ? 0 : 6);
                // Errors, when present, lead the stream, then the left-out lines. In JSON mode the
                // left-out lines appear only in the JSON, so the stream keeps just the "none"
                // error.
                EXPECT_EQ(result.err, (some ? QString() : none) + (json ? QString() : reasons));
                if (!json) {
                    EXPECT_EQ(result.out, some ? written.toUtf8() + "\n" : QByteArray());
                    continue;
                }
                const auto output = result.json().toObject();
                const auto texts = [&](const char* key) {
                    QStringList list;
                    for (const auto& value : output[key].toArray())
                        list.push_back(value.toString());
                    return list.join('\n');
                };
                EXPECT_EQ(texts("failed"), failed.join('\n'));
                // The JSON reasons equal the text lines without their final newline, hence the
                // added '\n'.
                EXPECT_EQ(texts("reasons") + '\n', reasons);
                if (some)
                    EXPECT_EQ(output["path"].toString(), written);
                else
                    EXPECT_EQ(output["error"].toObject()["case"].toString(), "noImages");
            }
        }
    }
    // made.wad stays from the last run that succeeded, the JSON "some" make, since failed makes
    // write nothing. It holds stone and the profiled picture, which is read despite its spoilt
    // profile.
    const auto made = radidu::FormatRegistry::standard().read(test::readFile(temp / "made.wad"));
    ASSERT_EQ(made.lumps.size(), 2u);
    EXPECT_EQ(made.lumps[1].name(), "profiled");

    // A folder without pictures alone: nothing to convert, and it is named.
    for (const QString command : {"add", "make"}) {
        SCOPED_TRACE(command.toStdString() + " of a folder alone");
        QStringList arguments{command};
        if (command == "add") arguments << path("a.wad");
        // The trailing slash on the folder name must not change the name reported, "bare".
        arguments << path("images/bare/");
        if (command == "make") arguments << "--save-next-to-source";
        const auto result = run(arguments + QStringList{"--json"});
        EXPECT_EQ(result.code, 6);
        EXPECT_EQ(result.err, none);
        EXPECT_EQ(result.json().toObject()["failed"].toArray(), QJsonArray{"bare"});
        EXPECT_EQ(result.json().toObject()["reasons"].toArray(),
                  QJsonArray{"“bare” was left out: the folder holds no pictures."});
        // Without --json the left-out line follows the "none" error on the stream.
        EXPECT_EQ(run(arguments).err, none + "“bare” was left out: the folder holds no pictures.\n");
    }
    // Saving next to the folder must not have left a WAD behind after the failure.
    EXPECT_FALSE(fs::exists(temp / "images" / "bare.wad"));
    expectNoSpool();
}

TEST_F(ActionsProcessTests, AWADThatIsNoFileSaysWhatItIs) {
    fs::create_directory(temp / "folder.wad");
    // A named pipe passes the existence check yet is not a regular file, so it exercises the
    // second message.
    ASSERT_EQ(::mkfifo((temp / "pipe.wad").c_str(), 0600), 0);
    struct Case {
        const char* name;
        QString err;
    };
    for (const Case& c :
         {Case{"folder.wad",
               "“folder.wad” can’t be read: The file “folder.wad” couldn’t be opened because it is a "
               "folder.\n"},
          Case{"pipe.wad",
               "“pipe.wad” can’t be read: The file “pipe.wad” couldn’t be opened because it isn’t a "
               "regular file.\n"}}) {
        // Code 3 is the unreadable-WAD code seen earlier; both messages name the kind of path.
        const auto result = run({"check", path(c.name)});
        EXPECT_EQ(result.code, 3) << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
    }
}

TEST_F(ActionsProcessTests, PicturesAndFoldersThatCanNotBeReadSayWhy) {
    // boundByPermissions is set before any run, so the run calls below can be checked against
    // notBound.
    boundByPermissions = true;
    test::writeWAD(temp / "a.wad", test::textures(2, "wad2", "quake"));
    test::writePicture(temp / "stone.png", test::picture(16, 16));
    test::writePicture(temp / "Locked" / "a.png", test::picture(16, 16));
    test::writePicture(temp / "Mixed" / "b.png", test::picture(16, 16));
    test::writePicture(temp / "Mixed" / "Private" / "c.png", test::picture(16, 16));
    // Locked and Mixed/Private are given away from the test's user, so reading them fails with
    // "Permission denied".
    lockAway(temp / "Locked");
    lockAway(temp / "Mixed" / "Private");
    // Links inside a folder: one to a picture, read as the picture, one that leads nowhere, and one to a file
    // that is no picture.
    test::writeFile(temp / "notes.txt", std::string("no picture"));
    fs::create_directory(temp / "Linked");
    // Relative link targets resolve from the Linked folder, so "../stone.png" reaches the picture
    // written above.
    fs::create_symlink("../stone.png", temp / "Linked" / "linked.png");
    fs::create_symlink("../nowhere.png", temp / "Linked" / "dangling.png");
    fs::create_directory(temp / "Misled");
    fs::create_symlink("../notes.txt", temp / "Misled" / "notes");
    const QString none = "None of the files is an image Texelforge can read.\n";
    struct Case {
        const char* what;
        QStringList images;
        // The failed one's name and why it failed.
        QString failed;
        QString reason;
        // Whether any picture is read.
        bool some;
    };
    const Case cases[] = {
        {"a folder of another user",
         {path("Locked")},
         "Locked",
         "the folder can’t be read (Permission denied).",
         false},
        {"a picture in it", {path("Locked/a.png")}, "a.png", "it can’t be read (Permission denied).", false},
        {"a folder with another user's folder inside",
         {path("Mixed")},
         "Mixed/Private",
         "the folder can’t be read (Permission denied).",
         true},
        {"a picture that isn't there",
         {path("gone.png"), path("stone.png")},
         "gone.png",
         "there is no such file.",
         true},
        {"in a folder that isn't there",
         {path("nowhere/gone.png")},
         "gone.png",
         "there is no such file.",
         false},
        {"a link in a folder that leads nowhere, beside one to a picture",
         {path("Linked")},
         "dangling.png",
         "the link can’t be followed (No such file or directory).",
         true},
        {"a link in a folder to a file that is no picture",
         {path("Misled")},
         "notes",
         "the link leads to no picture.",
         false},
    };
    for (const auto& c : cases) {
        for (const QString command : {"add", "make"}) {
            SCOPED_TRACE(command.toStdString() + ": " + c.what);
            QStringList arguments{command};
            if (command == "add") arguments << path("a.wad");
            arguments << c.images;
            if (command == "make") arguments << "--output" << path("made.wad");
            const QString reason = QStringLiteral("“%1” was left out: %2").arg(c.failed, c.reason);
            const auto result = run(arguments);
            // Per its message, a run result of notBound stops the test, since the permission cases
            // would mean nothing then.
            ASSERT_NE(result.code, notBound) << "the program could not be bound by permissions";
            EXPECT_EQ(result.code, c.some ? 0 : 6);
            EXPECT_EQ(result.err, (c.some ? QString() : none) + reason + "\n");
            // Appending --json to arguments in place is harmless, as arguments is rebuilt on each
            // pass.
            const auto json = run(arguments << "--json").json().toObject();
            // The JSON names the same single failure and gives the same reason line as the text
            // output.
            EXPECT_EQ(json["failed"].toArray(), QJsonArray{c.failed});
            EXPECT_EQ(json["reasons"].toArray(), QJsonArray{reason});
        }
    }
    expectNoSpool();
}

TEST_F(ActionsProcessTests, ALinkToAFolderIsAFolderWhosePicturesAreTakenOnce) {
    test::writePicture(temp / "pictures" / "a.png");
    test::writePicture(temp / "pictures" / "b.png");
    // picslink is a link to the pictures folder; given alone it must be read like a folder.
    fs::create_directory_symlink("pictures", temp / "picslink");
    // A folder whose pictures are behind links only: two to the same folder, and one to the folder itself.
    fs::create_directory(temp / "outer");
    fs::create_directory_symlink("../pictures", temp / "outer" / "again");
    fs::create_directory_symlink("../pictures", temp / "outer" / "inner");
    // loop points back at outer, so following it would never end unless a folder already read is
    // skipped.
    fs::create_directory_symlink("../outer", temp / "outer" / "loop");
    const auto namesIn = [](const fs::path& wad) {
        std::vector<std::string> found;
        for (const auto& lump : radidu::FormatRegistry::standard().read(test::readFile(wad)).lumps)
            found.push_back(lump.name());
        return found;
    };
    // The same folder given more than once, by another name or inside a folder given, is read once.
    for (const QStringList& given :
         {QStringList{"picslink"}, QStringList{"outer"}, QStringList{"pictures", "picslink"},
          QStringList{"pictures", "pictures"}, QStringList{"pictures", "outer/../pictures/"},
          QStringList{"outer", "pictures"}}) {
        SCOPED_TRACE(given.join(' ').toStdString());
        // "--output ./" names the working directory, which the expected path shows to be temp. The
        // WAD takes the name of the first thing given, for example "outer.wad".
        const auto made = run(QStringList{"make"} + given + QStringList{"--output", "./"});
        EXPECT_EQ(made.code, 0) << made.err.toStdString();
        EXPECT_EQ(made.err, QString());
        const auto wad = temp / (given.front().toStdString() + ".wad");
        EXPECT_EQ(QString::fromUtf8(made.out), path(wad.filename().string()) + "\n");
        // Whatever the spellings or links, each picture appears once: exactly a and b.
        EXPECT_EQ(namesIn(wad), (std::vector<std::string>{"a", "b"}));
        fs::remove(wad);

        test::writeWAD(temp / "w.wad", test::textures(1, "wad2", "quake"));
        const auto added = run(QStringList{"add", path("w.wad")} + given);
        EXPECT_EQ(added.code, 0) << added.err.toStdString();
        EXPECT_EQ(added.err, QString());
        // The same inputs added to a one-texture WAD must add a and b once each, after the
        // existing TEX0.
        EXPECT_EQ(namesIn(temp / "w.wad"), (std::vector<std::string>{"TEX0", "a", "b"}));
    }
}

TEST_F(ActionsProcessTests, MakeNeverWritesOverOneOfItsImages) {
    test::writePicture(temp / "p.png", test::picture(16, 16));
    test::writePicture(temp / "pictures" / "q.png", test::picture(16, 16));
    fs::create_symlink(temp / "p.png", temp / "link.png");
    fs::create_hard_link(temp / "p.png", temp / "hard.png");
    const auto picture = test::readFile(temp / "p.png");
    const auto inFolder = test::readFile(temp / "pictures" / "q.png");
    // What the test made, not the program's own folders.
    const auto made = [&] {
        auto found = names(temp.path());
        std::erase_if(found, [](const std::string& name) {
            // Assumed to be the program's own settings, temporary, runtime and state folders under
            // temp, whose contents may change between runs.
            return name == "config" || name == "tmp" || name == "runtime" || name == "state";
        });
        std::sort(found.begin(), found.end());
        return found;
    };
    const auto entries = made();
    struct Case {
        const char* what;
        QStringList images;
        QString output;
        // What standard input reads, for an image "-".
        fs::path input = {};
    };
    const Case cases[] = {
        {"the same path", {path("p.png")}, path("p.png")},
        {"another spelling", {path("p.png")}, "./p.png"},
        {"an image spelled otherwise", {"pictures/../p.png"}, "p.png"},
        {"a link to it", {path("p.png")}, path("link.png")},
        {"another name of the same file", {path("p.png")}, path("hard.png")},
        {"a picture of a folder given", {path("p.png"), path("pictures")}, path("pictures/q.png")},
        {"a file that isn't there, by two spellings", {path("gone.png")}, "./gone.png"},
        {"standard input read from it", {"-"}, path("p.png"), temp / "p.png"},
        {"standard input read from it, by a link", {"-", path("pictures")}, path("link.png"), temp / "p.png"},
        {"standard input read from another name of it", {"-"}, "hard.png", temp / "p.png"},
    };
    for (const auto& c : cases) {
        for (const bool json : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (json ? " --json" : ""));
            QStringList arguments = QStringList{"make"} + c.images + QStringList{"--output", c.output};
            if (json) arguments << "--json";
            const QString problem =
                c.input.empty() ? "one of the images" : "the image read from standard input";
            expectMakeUsageError(
                run(arguments, {}, c.input),
                QStringLiteral("the output “%1” is %2; give another --output").arg(c.output, problem), json);
            EXPECT_EQ(test::readFile(temp / "p.png"), picture);
            EXPECT_EQ(test::readFile(temp / "pictures" / "q.png"), inFolder);
            // Refused runs must leave no file behind, so the listing of what the test made is
            // unchanged.
            EXPECT_EQ(made(), entries);
        }
    }
    // Another file, and the folder of the pictures, which gets a new file: written.
    const auto other = run({"make", path("p.png"), "--output", path("other.wad")});
    EXPECT_EQ(other.code, 0) << other.err.toStdString();
    // So is the file a pipe's bytes came from: the program has them, not the file.
    const auto bytes = test::encoded(test::picture(16, 16));
    test::writeFile(temp / "copy.png", bytes.toStdString());
    // The bytes come through a pipe, not from copy.png, so replacing copy.png loses nothing and is
    // allowed.
    const auto piped = run({"make", "-", "--output", path("copy.png")}, bytes);
    EXPECT_EQ(piped.code, 0) << piped.err.toStdString();
    EXPECT_EQ(radidu::FormatRegistry::standard().read(test::readFile(temp / "copy.png")).lumps.size(), 1u);
    const auto beside = run({"make", path("pictures"), "--output", path("pictures")});
    EXPECT_EQ(beside.code, 0) << beside.err.toStdString();
    // An output that is a folder of the images gets a new file inside, pictures/pictures.wad, and
    // no picture is overwritten.
    EXPECT_EQ(QString::fromUtf8(beside.out), path("pictures/pictures.wad") + "\n");
    expectNoSpool();
}

TEST_F(ActionsProcessTests, ExportNamesTheTexturesItDidNotFind) {
    test::writeWAD(temp / "w.wad", test::textures(2, "wad2", "quake"));
    const QString message = "Not every texture named is in “w.wad”.";
    struct Case {
        const char* what;
        QStringList names;
        std::vector<std::string> files;
        QStringList missing;
    };
    // Names match whatever their case, and each missing name is listed once, in the case first
    // given ("nosuch", not "NOSUCH"). Files keep the WAD's own names.
    const Case cases[] = {
        {"every name found, in any case", {"tex1", "TEX0"}, {"TEX0.png", "TEX1.png"}, {}},
        {"none found", {"nosuch"}, {}, {"nosuch"}},
        {"some found", {"nosuch", "Tex1", "other", "NOSUCH"}, {"TEX1.png"}, {"nosuch", "other"}},
    };
    int number = 0;
    for (const auto& c : cases) {
        for (const bool json : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (json ? " --json" : ""));
            // Each run gets a fresh folder so that files from earlier runs don't count.
            const std::string folder = "out" + std::to_string(++number);
            QStringList arguments{"export", path("w.wad"), "--output-dir", path(folder)};
            for (const auto& name : c.names)
                arguments << "--name" << name;
            if (json) arguments << "--json";
            const auto result = run(arguments);
            // Any name not found gives code 8, even when other textures were written.
            EXPECT_EQ(result.code, c.missing.isEmpty() ? 0 : 8);

            // The textures found are written; a folder only for them.
            QJsonArray paths;
            for (const auto& file : c.files)
                paths.append(path(folder + "/" + file));
            if (c.files.empty()) {
                // When nothing is found, the output folder is not even created.
                EXPECT_FALSE(fs::exists(temp / folder));
            } else {
                auto written = names(temp / folder);
                std::sort(written.begin(), written.end());
                EXPECT_EQ(written, c.files);
            }
            QJsonArray reasons;
            QString said;
            for (const auto& name : c.missing) {
                reasons.append(
                    QStringLiteral("“%1” wasn’t exported: “w.wad” has no texture of that name.").arg(name));
                said += reasons.last().toString() + "\n";
            }
            if (!json) {
                QString lines;
                for (const auto& written : paths)
                    lines += written.toString() + "\n";
                EXPECT_EQ(QString::fromUtf8(result.out), lines);
                EXPECT_EQ(result.err, c.missing.isEmpty() ? QString() : message + "\n" + said);
            } else if (c.missing.isEmpty()) {
                EXPECT_EQ(result.json().toArray(), paths);
                EXPECT_EQ(result.err, QString());
            } else {
                // With names missing, the JSON becomes an object holding the written paths, the
                // missing names, their reasons and a "notFound" error. The stream keeps only the
                // error line.
                EXPECT_EQ(result.json().toObject(),
                          (QJsonObject{{"paths", paths},
                                       {"failed", QJsonArray::fromStringList(c.missing)},
                                       {"reasons", reasons},
                                       {"error", QJsonObject{{"case", "notFound"}, {"message", message}}}}));
                EXPECT_EQ(result.err, message + "\n");
            }
        }
    }
}

TEST_F(ActionsProcessTests, AnOutputThatCanNotBeWrittenFailsWithTheSystemsReason) {
    test::writeWAD(temp / "a.wad", test::textures(2, "wad2", "quake"));
    test::writePicture(temp / "p.png");
    const QStringList commands[] = {
        {"make", path("p.png"), "--game", "quake", "--output", "-"},
        {"list", path("a.wad")},
        {"list", path("a.wad"), "--json"},
    };
    struct Output {
        const char* what;
        bool closed;
        QString reason;
    };
    // /dev/full fails every write with "No space left on device". Closing the child's standard
    // output makes writes fail with "Bad file descriptor".
    const Output outputs[] = {{"a full disk", false, "No space left on device"},
                              {"a closed stream", true, "Bad file descriptor"}};
    for (const auto& arguments : commands) {
        for (const auto& output : outputs) {
            SCOPED_TRACE(arguments.join(' ').toStdString() + " into " + output.what);
            QProcess process;
            prepare(process);
            if (output.closed)
                process.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
            else
                process.setStandardOutputFile(QStringLiteral("/dev/full"));
            process.start(QStringLiteral(TEXELFORGE_ACTIONS), arguments);
            ASSERT_TRUE(process.waitForStarted(10000));
            // Closing the write channel gives the program end of input, so a read of standard
            // input cannot wait forever.
            process.closeWriteChannel();
            ASSERT_TRUE(process.waitForFinished(60000));
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
            // Each of the three commands is expected to end with code 5 and one line naming the
            // system's reason.
            EXPECT_EQ(process.exitCode(), 5);
            EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
                      QStringLiteral("Standard output couldn’t be written. (%1)\n").arg(output.reason));
        }
    }
    expectNoSpool();
}

TEST_F(ActionsProcessTests, AReaderThatStopsEarlyEndsTheProgramQuietly) {
    // A list far longer than a pipe holds.
    test::writeWAD(temp / "big.wad", test::textures(8000, "wad2", "quake"));
    // The program started with SIGPIPE as it usually is, and ignored, as some launchers leave it and as Qt
    // leaves it once a socket is used.
    for (const bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "SIGPIPE ignored" : "SIGPIPE as usual");
        int ends[2];
        // O_CLOEXEC keeps both ends out of the child except as the standard output dup2 makes,
        // since dup2 clears that flag on the copy.
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        QProcess process;
        prepare(process);
        // writer is captured by value because ends may change or close in the parent before the
        // child runs.
        process.setChildProcessModifier([writer = ends[1], ignored] {
            ::dup2(writer, STDOUT_FILENO);
            if (ignored) std::signal(SIGPIPE, SIG_IGN);
        });
        process.start(QStringLiteral(TEXELFORGE_ACTIONS), {"list", path("big.wad")});
        ::close(ends[1]);
        ASSERT_TRUE(process.waitForStarted(10000));
        process.closeWriteChannel();
        // Reads one byte at a time until the first newline, end of input or a read error, so
        // exactly one line is taken.
        for (char byte = 0; byte != '\n' && ::read(ends[0], &byte, 1) == 1;) {
        }
        ::close(ends[0]);
        ASSERT_TRUE(process.waitForFinished(60000));
        // Both with SIGPIPE as usual and with it ignored, the program is expected to die by
        // SIGPIPE and to write nothing to standard error.
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(process.exitCode(), SIGPIPE);
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()), QString());
    }
}

TEST_F(ActionsProcessTests, EachPictureIsReadOnceHoweverOftenItIsGiven) {
    test::writePicture(temp / "pictures" / "a.png");
    test::writePicture(temp / "pictures" / "b.png");
    test::writePicture(temp / "solo" / "c.png");
    fs::create_hard_link(temp / "pictures" / "a.png", temp / "hard.png");
    fs::create_symlink("pictures/a.png", temp / "link.png");
    struct Case {
        const char* what;
        QStringList given;
        std::vector<std::string> names;
        // What standard input reads, for an image "-".
        fs::path input = {};
    };
    const Case cases[] = {
        {"a folder, then a picture in it", {"pictures", "pictures/a.png"}, {"a", "b"}},
        {"a picture, then its folder", {"pictures/a.png", "pictures"}, {"a", "b"}},
        {"the same picture twice", {"pictures/a.png", "./pictures/a.png"}, {"a"}},
        {"another hard link of it", {"pictures/a.png", "hard.png"}, {"a"}},
        {"a link to it, then its folder", {"link.png", "pictures"}, {"link", "b"}},
        {"a folder whose only picture came before, not named as empty", {"solo/c.png", "solo"}, {"c"}},
        {"standard input, read from one of the pictures given",
         {"-", "pictures/a.png"},
         {"image", "a"},
         temp / "pictures" / "a.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto made =
            run(QStringList{"make"} + c.given + QStringList{"--game", "quake", "--output", "-"}, {}, c.input);
        EXPECT_EQ(made.code, 0);
        EXPECT_EQ(made.err, QString());
        std::vector<std::string> names;
        for (const auto& lump : radidu::FormatRegistry::standard()
                                    .read(std::vector<std::uint8_t>(made.out.begin(), made.out.end()))
                                    .lumps)
            names.push_back(lump.name());
        EXPECT_EQ(names, c.names);
    }
}
