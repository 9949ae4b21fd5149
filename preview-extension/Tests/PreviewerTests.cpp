/*
 * Tests the texelforge-preview command: usage errors, help and version text, the PNG it draws,
 * every shared sample file, failures, the deadline, the window with its keys and notices, and what
 * it prints when Qt's platform cannot start. runInProcess runs the command inside the test
 * process, where the test can watch its window. runProgram runs it as a separate program with a
 * chosen environment and working folder, which is the only way to give Qt another platform or no
 * display. Window tests queue a zero-delay timer that fires once the command's event loop runs; it
 * inspects and closes the window. A ten-second stopper ends a run that would otherwise wait for a
 * person.
 */
#include "PreviewTestSupport.h"

#include "../../app/Tests/UserInput.h"
#include "MessageView.h"
#include "ViewAppearance.h"

#include "Platform/UnfinishedFile.h"

#include "TexelforgeKit/Sheets/SheetLayout.h"

#include "XServer.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <atomic>
#include <map>
#include <regex>

using namespace previewtest;
namespace Previewer = texelforge::Previewer;

namespace {

std::vector<std::string> pngRequest(const std::filesystem::path& input, const std::filesystem::path& output,
                                    std::vector<std::string> options = {}) {
    std::vector<std::string> arguments = {"--png", output.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(input.string());
    return arguments;
}

// One line on stderr naming the input.
void expectOneLineAbout(const Outcome& outcome, const std::filesystem::path& input) {
    EXPECT_EQ(lineCount(outcome.err), 1u) << outcome.err;
    EXPECT_NE(outcome.err.find(input.string()), std::string::npos) << outcome.err;
}

// The Base colour of the palette in use: the program's dark palette, or Qt's default palette for
// light.
QRgb base(bool dark) {
    return (dark ? texelforge::ViewAppearance::darkPalette() : QPalette()).color(QPalette::Base).rgb();
}

// A sheet's header band (icon, name, counts) has something in it; a notice leaves the top empty.
bool hasHeader(const QImage& image, bool dark = false) {
    // The header band runs from the top down to inset plus headerHeight points, converted to
    // pixels by the image's device pixel ratio. Something drawn in it marks a sheet rather than a
    // notice.
    const texelforgekit::SheetLayout::Metrics metrics;
    const qreal scale = image.devicePixelRatio();
    const QRect header(0, 0, image.width(), static_cast<int>((metrics.inset + metrics.headerHeight) * scale));
    return !isPlain(image, header, base(dark));
}

// A test of the window that goes wrong ends instead of waiting for a person forever.
std::unique_ptr<QTimer> stopAfterTenSeconds() {
    // Fires once. It records a failure, then closes any modal box before the windows, so that the
    // command's event loop can end and the test returns.
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &QTimer::timeout, [] {
        ADD_FAILURE() << "the window was still open after ten seconds";
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        QApplication::closeAllWindows();
    });
    // The caller keeps the returned timer; destroying it at the end of the test stops it from
    // firing into a later test.
    timer->start(10'000);
    return timer;
}

} // namespace

// Every case must exit with misused, print nothing on stdout, and name its problem together with
// the usage on stderr. The last two cases are rejected for their product, not for any single
// value: 4096 points at scale 4.5 come to 18432 pixels across, although both values are within
// range.
TEST(Previewer, UsageErrorsExitTwoWithTheUsage) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "no FILE given"},
        {{"a.wad", "b.wad"}, "only one FILE"},
        {{"--frobnicate", "a.wad"}, "unknown option --frobnicate"},
        {{"--width", "400", "a.wad"}, "--width needs --png"},
        {{"--png"}, "--png needs a value"},
        {{"--png=", "a.wad"}, "--png needs a file name"},
        {{"--png", "o.png", "--width", "0", "a.wad"},
         "--width must be a whole number from 1 to 16384, not 0"},
        {{"--png", "o.png", "--height=12x", "a.wad"}, "--height must be a whole number"},
        {{"--png", "o.png", "--scale", "9", "a.wad"}, "--scale must be a number from 0.25 to 8, not 9"},
        {{"--png", "o.png", "--scale", "nan", "a.wad"}, "--scale must be a number"},
        {{"--png", "o.png", "--width", "16384", "--height", "16384", "a.wad"}, "more than can be drawn"},
        {{"--png", "o.png", "--width", "4096", "--scale", "4.5", "a.wad"}, "more than can be drawn"},
    };
    for (const auto& [arguments, problem] : cases) {
        SCOPED_TRACE(problem);
        const auto outcome = runInProcess(arguments);
        EXPECT_EQ(outcome.status, Previewer::misused);
        EXPECT_EQ(outcome.out, "");
        EXPECT_NE(outcome.err.find(problem), std::string::npos) << outcome.err;
        EXPECT_NE(outcome.err.find("usage: texelforge-preview"), std::string::npos);
    }
    // What it does, its forms, each option and the exit codes.
    const auto help = runInProcess({"--help"});
    EXPECT_EQ(help.status, Previewer::succeeded);
    for (const char* part :
         {"usage: texelforge-preview [--dark] FILE\n",
          "--png OUT [--width W] [--height H] [--scale S] [--dark] FILE\n", "--help | --version\n",
          "\nShows the textures of the WAD file FILE in a window", "\n  --png OUT ", "\n  --width W ",
          "\n  --height H ", "\n  --scale S ", "\n  --dark ", "\n  --version ", "\n  --help ",
          "\nExit codes:\n  0  ", "\n  1  ", "\n  2  usage"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    EXPECT_EQ(help.err, "");
    // A mistake gets the usage alone.
    EXPECT_EQ(runInProcess({}).err.find("Exit codes"), std::string::npos);
    const auto version = runInProcess({"--version"});
    EXPECT_EQ(version.status, Previewer::succeeded);
    // One line: the program name, a space, a dotted version number and a newline.
    EXPECT_TRUE(std::regex_match(version.out, std::regex("texelforge-preview [0-9]+(\\.[0-9]+)*\n")))
        << version.out;
    EXPECT_EQ(version.err, "");
}

// The image is the asked points times the scale. The default is 860 by 640 at scale 1; 480 by 300
// at 1.5 gives 720 by 450; 400 by 300 at 2 gives 800 by 600. Widths below 480 draw the card, so
// sheet is false for them and the tile probe is skipped.
TEST(Previewer, APNGHasTheAskedSizeAndTheImagesOfTheTilesInView) {
    TempFolder folder;
    const auto input = writeWAD(folder, "walls.wad", texturesWAD(60, 64));
    struct Case {
        std::vector<std::string> options;
        QSize pixels;
        qreal scale;
        bool dark;
        bool sheet;
    };
    const Case cases[] = {
        {{}, {860, 640}, 1, false, true},
        {{"--dark"}, {860, 640}, 1, true, true},
        {{"--width", "480", "--height=300", "--scale", "1.5"}, {720, 450}, 1.5, false, true},
        {{"--width", "400", "--height", "300", "--scale", "2"}, {800, 600}, 2, false, false},
        {{"--width=479", "--dark"}, {479, 640}, 1, true, false},
    };
    for (const auto& c : cases) {
        const std::string name = "preview-png-" + std::to_string(c.pixels.width()) + "x" +
                                 std::to_string(c.pixels.height()) + (c.dark ? "-dark" : "");
        SCOPED_TRACE(name);
        const auto output = folder / "out.png";
        const auto outcome = runInProcess(pngRequest(input, output, c.options));
        ASSERT_EQ(outcome.status, Previewer::succeeded) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        // Only the input and the PNG remain, so no temporary file is left behind after a
        // successful write.
        EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"out.png", "walls.wad"}));
        const QImage image = loadPNG(output);
        EXPECT_EQ(image.size(), c.pixels);
        EXPECT_FALSE(image.hasAlphaChannel());
        // The bottom-left pixel must be the palette's Base colour, compared without alpha, which
        // shows that the right appearance was drawn.
        EXPECT_EQ(image.pixel(0, c.pixels.height() - 1) & 0xFFFFFF, base(c.dark) & 0xFFFFFF);
        if (c.sheet) {
            // The middle of the first tile's picture: a texture, no longer the empty tile.
            const texelforgekit::SheetLayout::Metrics m;
            // The first tile's centre in points: below the inset, the header, the section spacing
            // and the section title, then half a tile down, and half a tile right of the inset. It
            // is scaled to pixels just after.
            const qreal y =
                m.inset + m.headerHeight + m.sectionSpacing + m.sectionTitleHeight + m.tileSide / 2;
            const qreal x = m.inset + m.tileSide / 2;
            const QColor middle = image.pixelColor(qRound(x * c.scale), qRound(y * c.scale));
            const QColor emptyTile = SheetView::style(c.dark).tileBackground;
            EXPECT_NE(middle.rgb() & 0xFFFFFF, emptyTile.rgb() & 0xFFFFFF);
        }
        saveScreenshot(image, name);
        // Removes the output so the next case again starts with only the input in the folder.
        std::filesystem::remove(output);
    }
}

// Runs every shared sample as a separate program. Each wad2 and wad3 sample must draw a sheet;
// each malformed one is expected by its file name to draw a sheet, fail as damaged, or fail with
// an unknown format. A file missing from the map fails the test, so any new sample has to be
// classified.
TEST(Previewer, EveryRealWADAsAProgramGivesItsSheetOrFailsWithTheReason) {
    SKIP_WITHOUT_SHARED_DATA("malformed");
    enum class Shows { sheet, damage, nothing };
    std::vector<std::pair<std::filesystem::path, Shows>> files;
    for (const char* kind : {"wad2", "wad3"})
        for (const auto& file : sharedFiles(kind))
            files.emplace_back(file, Shows::sheet);
    const std::map<std::string, Shows> malformed = {
        {"trenchbroom_bad_magic.wad", Shows::nothing},
        {"trenchbroom_directory_out_of_bounds.wad", Shows::damage},
        {"trenchbroom_entry_count_too_large.wad", Shows::damage},
        {"trenchbroom_entry_out_of_bounds.wad", Shows::damage},
        {"trenchbroom_skips_empty_entry_name.wad", Shows::sheet},
        {"trenchbroom_too_small.wad", Shows::damage},
        {"trenchbroom_wad3_empty.wad", Shows::sheet},
    };
    for (const auto& file : sharedFiles("malformed")) {
        const auto found = malformed.find(file.filename().string());
        ASSERT_NE(found, malformed.end()) << "a new damaged file to classify: " << file;
        files.emplace_back(file, found->second);
    }
    TempFolder folder, runtime;
    const auto output = folder / "out.png";
    // No display, home or settings: what a file manager's sandbox leaves, with the session's own folder
    // that Qt expects.
    std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all);
    const std::vector<std::string> environment = {"PATH=/usr/bin:/bin",
                                                  "XDG_RUNTIME_DIR=" + runtime.path().string()};
    for (const auto& [input, shows] : files) {
        SCOPED_TRACE(input.filename().string());
        const auto outcome = runProgram(pngRequest(input, output, {"--width", "600", "--height", "400"}),
                                        environment, folder.path());
        // A failure must exit failed with exactly one line, "texelforge-preview: INPUT: reason",
        // and must write no PNG.
        if (shows != Shows::sheet) {
            EXPECT_EQ(outcome.status, Previewer::failed);
            expectOneLineAbout(outcome, input);
            EXPECT_EQ(outcome.err, "texelforge-preview: " + input.string() + ": " +
                                       (shows == Shows::damage ? damageOf(input) : "unknown format") + "\n");
            EXPECT_FALSE(std::filesystem::exists(output));
            continue;
        }
        ASSERT_EQ(outcome.status, Previewer::succeeded) << outcome.err;
        const QImage image = loadPNG(output);
        EXPECT_EQ(image.size(), QSize(600, 400));
        // The header band is checked because a notice would leave it empty while still producing
        // an image of the right size.
        EXPECT_TRUE(hasHeader(image));
        saveScreenshot(image, "preview-real-" + input.stem().string());
        std::filesystem::remove(output);
    }
}

TEST(Previewer, FailuresExitOneWithOneLineAndNoFile) {
    TempFolder folder;
    // Starts with another format's signature, so the file is refused as an unknown format.
    const auto doom = writeWAD(folder, "doom.wad", {'P', 'W', 'A', 'D', 0, 0, 0, 0, 12, 0, 0, 0});
    const auto good = writeWAD(folder, "good.wad", texturesWAD(3));
    // As an interrupted save in place leaves it.
    auto marked = texturesWAD(3);
    // Writing the unfinished-file mark over the first bytes of a valid file makes it look like a
    // save that was interrupted in place.
    std::copy(texelforge::UnfinishedFile::mark.begin(), texelforge::UnfinishedFile::mark.end(),
              marked.begin());
    const auto unfinished = writeWAD(folder, "unfinished.wad", marked);
    // Damaged: cut short, and a signature with nothing after it.
    auto bytes = texturesWAD(3);
    bytes.resize(bytes.size() - 10);
    const auto cut = writeWAD(folder, "cut.wad", bytes);
    const auto signature = writeWAD(folder, "signature.wad", {'W', 'A', 'D', '2'});
    // Each case must exit failed with a single line naming its reason. The folder must keep only
    // the five inputs: no out.png and no temporary file, including the last case, whose output
    // folder does not exist.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {pngRequest(doom, folder / "out.png"), "unknown format"},
        {pngRequest(cut, folder / "out.png"), cut.string() + ": " + damageOf(cut) + "\n"},
        {pngRequest(signature, folder / "out.png"), signature.string() + ": " + damageOf(signature) + "\n"},
        {pngRequest(unfinished, folder / "out.png"),
         unfinished.string() + ": a save of this file was interrupted\n"},
        {pngRequest(folder / "missing.wad", folder / "out.png"), "No such file or directory"},
        {pngRequest(folder.path(), folder / "out.png"), "Is a directory"},
        {pngRequest(good, folder / "no-such-folder" / "out.png"), "No such file or directory"},
    };
    for (const auto& [arguments, reason] : cases) {
        SCOPED_TRACE(reason);
        const auto outcome = runInProcess(arguments);
        EXPECT_EQ(outcome.status, Previewer::failed);
        EXPECT_EQ(lineCount(outcome.err), 1u) << outcome.err;
        EXPECT_NE(outcome.err.find(reason), std::string::npos) << outcome.err;
        EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"cut.wad", "doom.wad", "good.wad",
                                                                 "signature.wad", "unfinished.wad"}));
    }
}

// A deadline of zero milliseconds has passed at once. Its callback must run exactly once, the
// command must report that it gave up, and only the input may remain.
TEST(Previewer, APassedDeadlineRemovesTheTemporaryFileAndEndsTheRequest) {
    TempFolder folder;
    const auto input = writeWAD(folder, "in.wad", texturesWAD(5));
    std::atomic<int> ended{0};
    const Previewer::Deadline deadline{std::chrono::milliseconds(0), [&] { ++ended; }};
    const auto outcome = runInProcess(pngRequest(input, folder / "out.png"), deadline);
    // Here the request goes on after the deadline, as the program's own ending would not let it.
    EXPECT_EQ(ended.load(), 1);
    EXPECT_EQ(outcome.status, Previewer::failed);
    EXPECT_NE(outcome.err.find("gave up after 0 ms"), std::string::npos) << outcome.err;
    EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"in.wad"});
}

// Runs the command with only a file name, which opens the window. The timer records the title and
// size of the visible preview, then closes it, after which the command returns succeeded.
TEST(Previewer, TheWindowShowsThePreviewTitledWithTheFileNameUntilClosed) {
    TempFolder folder;
    const auto input = writeWAD(folder, "walls.wad", texturesWAD(30, 64));
    QString title;
    QSize size;
    const auto stopper = stopAfterTenSeconds();
    QTimer::singleShot(0, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* preview = dynamic_cast<PreviewViewController*>(window);
            if (!preview || !preview->isVisible()) continue;
            title = preview->windowTitle();
            size = preview->size();
            if (SheetView* sheet = preview->sheetView()) {
                // The first grab paints the sheet, which queues its tile jobs; waitForTiles then
                // lets them finish before the screenshot.
                preview->grab();
                waitForTiles(*sheet);
            }
            saveScreenshot(preview->grab().toImage(), "preview-window");
            preview->close();
        }
    });
    const auto outcome = runInProcess({input.string()});
    EXPECT_EQ(outcome.status, Previewer::succeeded) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(title, "walls.wad");
    EXPECT_EQ(size, PreviewViewController::preferredContentSize);
}

// Each key sequence gets its own run. showActive makes the window active so that the key press
// reaches it, and pressed shows that the timer found the window. Success means the key itself
// closed it, before the stopper fired.
TEST(Previewer, EscapeCtrlWAndCtrlQCloseTheWindow) {
    TempFolder folder;
    const auto input = writeWAD(folder, "walls.wad", texturesWAD(30, 64));
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W),
                                     QKeySequence(Qt::CTRL | Qt::Key_Q)}) {
        SCOPED_TRACE(keys.toString().toStdString());
        bool pressed = false;
        const auto stopper = stopAfterTenSeconds();
        QTimer::singleShot(0, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* preview = dynamic_cast<PreviewViewController*>(window);
                if (!preview || !preview->isVisible()) continue;
                // An ASSERT inside the lambda leaves only the lambda; the missing press is then
                // caught by EXPECT_TRUE(pressed).
                ASSERT_TRUE(texelforge::test::showActive(*preview));
                if (keys[0].key() == Qt::Key_Escape)
                    saveScreenshot(preview->grab().toImage(), "preview-window-active");
                texelforge::test::press(keys);
                pressed = true;
            }
        });
        const auto outcome = runInProcess({input.string()});
        EXPECT_TRUE(pressed);
        EXPECT_EQ(outcome.status, Previewer::succeeded) << outcome.err;
        EXPECT_EQ(outcome.err, "");
    }
}

TEST(Previewer, TheWindowNamesAFileItCannotPreviewInAMessageBoxAndOnStderr) {
    TempFolder folder;
    // The name contains an HTML tag, and the box must show it literally: plain text format, with
    // the same words as stderr after the program's prefix.
    const auto input = writeWAD(folder, "<b>pak.wad", {'P', 'A', 'C', 'K', 0, 0, 0, 0, 0, 0, 0, 0});
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    const auto stopper = stopAfterTenSeconds();
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            format = box->textFormat();
            box->grab().save(QString::fromStdString((screenshotsFolder() / "preview-refused.png").string()));
            box->close();
        }
    });
    const auto outcome = runInProcess({input.string()});
    EXPECT_EQ(outcome.status, Previewer::failed);
    expectOneLineAbout(outcome, input);
    const std::string line = input.string() + ": unknown format";
    EXPECT_EQ(outcome.err, "texelforge-preview: " + line + "\n");
    EXPECT_EQ(shown.toStdString(), line);
    EXPECT_EQ(format, Qt::PlainText);
}

// A file cut ten bytes short opens a window with the damage notice, whose message ends with the
// same reason that the one stderr line gives.
TEST(Previewer, TheWindowOfADamagedFileShowsItsNoticeWithTheReasonAndSaysItOnStderr) {
    TempFolder folder;
    auto bytes = texturesWAD(3);
    bytes.resize(bytes.size() - 10);
    const auto input = writeWAD(folder, "cut.wad", bytes);
    QString shown;
    const auto stopper = stopAfterTenSeconds();
    QTimer::singleShot(0, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* preview = dynamic_cast<PreviewViewController*>(window);
            if (!preview || !preview->isVisible()) continue;
            if (auto* notice = dynamic_cast<texelforge::MessageView*>(preview->shownView()))
                shown = notice->message();
            saveScreenshot(preview->grab().toImage(), "preview-window-damaged");
            preview->close();
        }
    });
    const auto outcome = runInProcess({input.string()});
    const std::string reason = damageOf(input);
    EXPECT_EQ(outcome.err, "texelforge-preview: " + input.string() + ": " + reason + "\n");
    EXPECT_TRUE(shown.endsWith(QString::fromStdString(reason))) << shown.toStdString();
}

// With a display present but a platform plugin that does not exist, only Qt's own message must
// appear, not the program's no-display line.
TEST(Previewer, APlatformThatFailsWhileTheDisplayIsThereSaysWhatQtSays) {
    const radidu::testing::XServer server;
    if (!server.running()) GTEST_SKIP() << "no X server to start (Xvfb)";
    TempFolder folder;
    const auto input = writeWAD(folder, "walls.wad", texturesWAD(3));
    const auto outcome = runProgram(
        {input.string()}, {"PATH=/usr/bin:/bin", "DISPLAY=" + server.display(), "QT_QPA_PLATFORM=nosuch"},
        folder.path());
    EXPECT_EQ(outcome.status, Previewer::failed);
    EXPECT_NE(outcome.err.find("Could not find the Qt platform plugin \"nosuch\""), std::string::npos)
        << outcome.err;
    EXPECT_EQ(outcome.err.find("no display"), std::string::npos) << outcome.err;
}

// The same missing plugin under --png must fail with Qt's message and leave no PNG.
TEST(Previewer, APNGAskedOfAPlatformThatCantStartSaysWhatQtSaysAndWritesNothing) {
    TempFolder folder;
    const auto input = writeWAD(folder, "walls.wad", texturesWAD(3));
    const auto output = folder.path() / "sheet.png";
    const auto outcome = runProgram({"--png", output.string(), input.string()},
                                    {"PATH=/usr/bin:/bin", "QT_QPA_PLATFORM=nosuch"}, folder.path());
    EXPECT_EQ(outcome.status, Previewer::failed);
    EXPECT_NE(outcome.err.find("Could not find the Qt platform plugin \"nosuch\""), std::string::npos)
        << outcome.err;
    EXPECT_FALSE(std::filesystem::exists(output));
}

// linuxfb pointed at a device path that does not exist starts the plugin but finds no screen,
// while "nonsense" finds no plugin at all. For each, the window form and the --png form end with
// their own final line.
TEST(Previewer, APlatformThatStartsWithoutAScreenOrNotAtAllSaysWhatQtSaysThenWhyAndWritesNothing) {
    TempFolder folder;
    const auto input = writeWAD(folder, "walls.wad", texturesWAD(3));
    const auto output = folder.path() / "sheet.png";
    const std::vector<std::string> window{input.string()};
    const std::vector<std::string> png{"--png", output.string(), input.string()};
    struct Case {
        std::vector<std::string> arguments;
        std::string platform;
        // What Qt says, and the program's own last line.
        std::string qt;
        std::string line;
    };
    // A framebuffer that is nowhere, whatever this computer has.
    const std::string linuxfb = "linuxfb:fb=/nonexistent/fb0";
    const std::string noScreen = "linuxfb: Failed to initialize screen\n";
    const std::string notFound = "Could not find the Qt platform plugin \"nonsense\"";
    const Case cases[] = {
        {window, linuxfb, noScreen,
         "no display to show a window on (--png OUT draws the preview without one)"},
        {png, linuxfb, noScreen,
         "the platform asked for has no display here (--png needs none: leave QT_QPA_PLATFORM unset)"},
        {window, "nonsense", notFound,
         "no window can be shown: Qt’s platform didn’t start (--png OUT draws the preview without a window)"},
        {png, "nonsense", notFound,
         "the platform asked for didn’t start (--png needs none: leave QT_QPA_PLATFORM unset)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " on " + c.platform);
        const auto outcome =
            runProgram(c.arguments, {"PATH=/usr/bin:/bin", "QT_QPA_PLATFORM=" + c.platform}, folder.path());
        EXPECT_EQ(outcome.status, Previewer::failed);
        EXPECT_NE(outcome.err.find(c.qt), std::string::npos) << outcome.err;
        // Checks the end of stderr so that the program's line is proved to come after Qt's
        // messages, as the last line.
        EXPECT_TRUE(outcome.err.ends_with("\ntexelforge-preview: " + c.line + "\n")) << outcome.err;
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

// Both with no DISPLAY at all and with a display that nothing serves, the window must be refused
// with exactly this one line.
TEST(Previewer, WithoutADisplayTheWindowIsRefusedWithTheReason) {
    TempFolder folder;
    const auto input = writeWAD(folder, "walls.wad", texturesWAD(3));
    // A display number nobody serves: Qt's platform fails to start on it.
    int number = 99;
    // Starts at 99 and steps past every number that has an X socket or lock file, so the chosen
    // display is served by nobody.
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
           std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
        ++number;
    for (const std::vector<std::string>& environment :
         {std::vector<std::string>{"PATH=/usr/bin:/bin"},
          std::vector<std::string>{"PATH=/usr/bin:/bin", "DISPLAY=:" + std::to_string(number)}}) {
        SCOPED_TRACE(environment.back());
        const auto outcome = runProgram({input.string()}, environment, folder.path());
        EXPECT_EQ(outcome.status, Previewer::failed);
        EXPECT_EQ(
            outcome.err,
            "texelforge-preview: no display to show a window on (--png OUT draws the preview without one)\n");
    }
}
