// The desktop's applications read from a fake XDG tree, the Exec line's splitting, and the level editor's
// choice, panel, launch and failures.

#include "DesktopFixtures.h"
#include "Maps/MapEditor.h"
#include "Platform/DesktopApps.h"
#include "Support/AppSettings.h"
#include "TestSupport.h"

#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>

using namespace texelforge;
using test::FakeDesktop;
namespace fs = std::filesystem;

namespace {

// What the fake editor wrote once it has written its last line.
std::string waitForLines(const fs::path& file, int lines) {
    // Polls for up to 10000 ms through QTest::qWaitFor, which handles events between tries. Each
    // try rereads the whole file and counts newlines. On timeout it records a failure but still
    // returns the last text read. For example, 3 lines is the argument count plus two arguments.
    std::string text;
    const bool written = QTest::qWaitFor(
        [&] {
            const auto bytes = test::readFile(file);
            text.assign(bytes.begin(), bytes.end());
            return std::count(text.begin(), text.end(), '\n') >= lines;
        },
        10000);
    EXPECT_TRUE(written) << file;
    return text;
}

// Gives nullopt when the choice has no editor, so comparing against a name fails instead of
// dereferencing null.
std::optional<QString> name(const MapEditor::Choice& choice) {
    if (!choice.editor) return std::nullopt;
    return choice.editor->name;
}

} // namespace

// Each Exec string is split by quoting and field-code rules, and nullopt means the line is
// refused. %f and %F give the path as one argument; %u and %U give its encoded file URL, even
// inside "--file=". The other listed codes are dropped and %% gives %. A line without a file code
// gets the path appended. An open quote, the escape \q, an unknown or trailing %, an empty line,
// and one left without a program are all refused.
TEST(DesktopAppsTests, ExecLinesSplitWithoutAShell) {
    const fs::path file = "/maps/my \"first\" map.map";
    const QString path = QString::fromStdString(file.string());
    // Full encoding turns the spaces and quotes of the path into percent escapes, so the URL stays
    // one argument.
    const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    struct Case {
        const char* exec;
        std::optional<QStringList> arguments;
    };
    const Case cases[] = {
        {"editor %f", QStringList{"editor", path}},
        {"\"/opt/My Editor/run\" --open %F", QStringList{"/opt/My Editor/run", "--open", path}},
        {"editor %u", QStringList{"editor", url}},
        {"editor --file=%U", QStringList{"editor", "--file=" + url}},
        {"editor %i %c %k %d %D %n %N %v %m -- %f", QStringList{"editor", "--", path}},
        {"editor \"100%%\" %f", QStringList{"editor", "100%", path}},
        {"editor   --new-window", QStringList{"editor", "--new-window", path}},
        {"editor \"a \\\"q\\\" \\\\ \\$ \\`\" %f", QStringList{"editor", "a \"q\" \\ $ `", path}},
        {"editor \"\" %f", QStringList{"editor", "", path}},
        {"editor \"open %f", std::nullopt},
        {"editor \"a\\qb\" %f", std::nullopt},
        {"editor %z", std::nullopt},
        {"editor %", std::nullopt},
        {"", std::nullopt},
        {"%i %c", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopApps::arguments(QString::fromUtf8(c.exec), file), c.arguments) << c.exec;
}

TEST_F(FakeDesktop, EntriesAndDefaultApplicationsFollowTheFreedesktopRules) {
    // \s in Exec is read as a space while the quotes stay for splitting. The trailing semicolon of
    // MimeType leaves one type, and the localised name is not taken as Name.
    const auto editor = entry(data() / "applications", "editor.desktop", "Editor", "text/plain;",
                              "\"/opt/my\\sdir/editor\" %F", "Name[de]=Bearbeiter\nTerminal=true\n");
    const auto read = DesktopApps::read(editor);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "Editor");
    EXPECT_EQ(read->exec, "\"/opt/my dir/editor\" %F");
    EXPECT_EQ(read->mimeTypes, QStringList{"text/plain"});
    EXPECT_TRUE(read->terminal);
    // A Link entry and an Application without Exec are both refused.
    EXPECT_FALSE(DesktopApps::read(write(temp / "link.desktop", "[Desktop Entry]\nType=Link\nURL=x\n")));
    EXPECT_FALSE(DesktopApps::read(write(temp / "noexec.desktop", "[Desktop Entry]\nType=Application\n")));

    textEditor();
    const auto tool = entry(system() / "applications" / "vendor", "tool.desktop", "Tool", "");
    // Hidden in the user's folder: gone, whatever the system's folder holds.
    entry(system() / "applications", "hidden.desktop", "Hidden", "");
    entry(data() / "applications", "hidden.desktop", "Hidden", "", "editor", "Hidden=true\n");
    // An entry in a subfolder gets the folder joined with a dash as its id.
    EXPECT_EQ(DesktopApps::find("vendor-tool.desktop")->path, tool);
    // The user's Hidden=true copy of the same id hides the system's entry.
    EXPECT_FALSE(DesktopApps::find("hidden.desktop"));
    // An id holding .. is not resolved outside the applications folders.
    EXPECT_FALSE(DesktopApps::find("../texteditor.desktop"));

    // The desktop's own list first, then the plain one; an entry not installed is passed over.
    write(config() / "fake-mimeapps.list",
          "[Default Applications]\napplication/x-test=gone.desktop;vendor-tool.desktop\n");
    write(config() / "mimeapps.list", "[Default Applications]\napplication/x-test=texteditor.desktop\n"
                                      "[Removed Associations]\napplication/x-other=texteditor.desktop\n");
    write(system() / "applications" / "mimeinfo.cache",
          "[MIME Cache]\napplication/x-other=texteditor.desktop;vendor-tool.desktop;\n"
          "text/plain=texteditor.desktop;\n");
    // gone.desktop isn't installed, so the desktop-named list's next entry wins over the plain
    // list.
    EXPECT_EQ(DesktopApps::defaultFor({"application/x-test"})->id, "vendor-tool.desktop");
    // The plain list removes texteditor for this type, so the cache's next entry is used.
    EXPECT_EQ(DesktopApps::defaultFor({"application/x-other"})->id, "vendor-tool.desktop");
    // Types are tried in order; the first with no application falls through to text/plain.
    EXPECT_EQ(DesktopApps::defaultFor({"application/x-none", "text/plain"})->id, "texteditor.desktop");
    EXPECT_FALSE(DesktopApps::defaultFor({"application/x-none"}));
}

TEST_F(FakeDesktop, TheEditorIsChosenThenTheClaimingDefaultThenAsked) {
    const auto maps = temp / "maps";
    const auto lower = write(maps / "e1m1.map", "{}");
    const auto upper = write(maps / "E1M1.MAP", "{}");
    const auto bsp = write(maps / "e1m1.bsp", "x");
    const auto broom = trenchBroom();
    textEditor();
    EXPECT_TRUE(MapEditor::claimsMaps(broom));
    // An entry claims maps only through the map type; text/plain alone is not enough, and a
    // missing file claims nothing.
    EXPECT_FALSE(MapEditor::claimsMaps(system() / "applications" / "texteditor.desktop"));
    EXPECT_FALSE(MapEditor::claimsMaps(temp / "missing.desktop"));

    // The text editor opens text files, map sources among them: it is no level editor, so the user is asked.
    defaults("text/plain=texteditor.desktop\n");
    // With only a text/plain default there is nothing to start without asking.
    EXPECT_FALSE(MapEditor::automatic());
    // The extension's case doesn't matter; a compiled .bsp or a missing file gives none.
    for (const auto& map : {lower, upper})
        EXPECT_EQ(MapEditor::choice(map).kind, MapEditor::Choice::Kind::ask) << map;
    EXPECT_EQ(MapEditor::choice(bsp).kind, MapEditor::Choice::Kind::none);
    EXPECT_EQ(MapEditor::choice(maps / "gone.map").kind, MapEditor::Choice::Kind::none);

    // answers feeds the fake dialog. A taken answer is stored under settingKey and returned, and
    // the stored choice then wins.
    answers = {{broom}};
    EXPECT_EQ(MapEditor::ask(), broom);
    EXPECT_EQ(AppSettings::store().value(MapEditor::settingKey).toString(), QString::fromStdString(broom.string()));
    EXPECT_EQ(name(MapEditor::choice(upper)), "TrenchBroom");
    // Neither an entry that is no application nor a file that can't run is taken.
    answers = {{write(temp / "notes.txt", "x")}, {}};
    EXPECT_FALSE(MapEditor::ask());
    EXPECT_FALSE(MapEditor::ask());
    EXPECT_EQ(AppSettings::store().value(MapEditor::settingKey).toString(), QString::fromStdString(broom.string()));

    // A chosen editor that was deleted: the default application when it claims map files, else ask.
    AppSettings::store().setValue(MapEditor::settingKey, QString::fromStdString((temp / "gone.desktop").string()));
    EXPECT_FALSE(MapEditor::chosen());
    EXPECT_EQ(MapEditor::choice(lower).kind, MapEditor::Choice::Kind::ask);
    defaults("text/x-texelforge-map=trenchbroom.desktop\ntext/plain=texteditor.desktop\n");
    EXPECT_EQ(name(MapEditor::choice(lower)), "TrenchBroom");
    EXPECT_EQ(MapEditor::choice(upper), MapEditor::choice(lower));
    ASSERT_TRUE(MapEditor::automatic());
    EXPECT_EQ(MapEditor::automatic()->url, broom);
}

TEST_F(FakeDesktop, TheEditorGetsTheMapsPathAsOneArgumentAndFailuresAreShown) {
    const auto bin = temp / "bin dir";
    // The script writes its argument count and then each argument on its own line to out.txt
    // beside itself, so any wrong splitting shows.
    const auto script = write(bin / "fake editor", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/out.txt\"\n");
    // Only the owner's execute bit makes the script runnable.
    fs::permissions(script, fs::perms::owner_all);
    const auto map = write(temp / "my maps" / "the \"first\" map.map", "{}");
    const auto editor = entry(data() / "applications", "fake.desktop", "Fake Editor", "text/x-texelforge-map;",
                              "\"" + script.string() + "\" --map %f");
    AppSettings::store().setValue(MapEditor::settingKey, QString::fromStdString(editor.string()));

    MapEditor::open(map);
    EXPECT_TRUE(alerts.empty());
    // Three lines: the count 2, then --map, then the path as one argument despite its spaces and
    // quotes.
    EXPECT_EQ(waitForLines(bin / "out.txt", 3), "2\n--map\n" + map.string() + "\n");

    // A plain executable gets the path alone.
    fs::remove(bin / "out.txt");
    AppSettings::store().setValue(MapEditor::settingKey, QString::fromStdString(script.string()));
    MapEditor::open(map);
    EXPECT_EQ(waitForLines(bin / "out.txt", 2), "1\n" + map.string() + "\n");

    struct Failure {
        std::string exec;
        std::string more;
        const char* reason;
    };
    // A failure whose reason is nullptr has only the alert's opening checked.
    const Failure failures[] = {
        {"editor \"%f", "", "Its command line can’t be read."},
        {"editor %f", "Terminal=true\n", "It runs in a terminal, which Texelforge doesn’t open."},
        {(temp / "no such program").string() + " %f", "", nullptr},
    };
    for (const auto& failure : failures) {
        alerts.clear();
        // The same broken.desktop is rewritten on each pass, with that case's Exec and extra
        // lines.
        const auto broken = entry(data() / "applications", "broken.desktop", "Broken", "", failure.exec, failure.more);
        AppSettings::store().setValue(MapEditor::settingKey, QString::fromStdString(broken.string()));
        MapEditor::open(map);
        ASSERT_EQ(alerts.size(), 1u) << failure.exec;
        // The alert gives the title, then " / ", then the reason.
        EXPECT_TRUE(alerts[0].startsWith("Texelforge couldn’t open “the \"first\" map.map” in Broken. / "))
            << alerts[0].toStdString();
        if (failure.reason) {
            EXPECT_TRUE(alerts[0].endsWith(failure.reason)) << alerts[0].toStdString();
        }
    }
}
