/*
 * Tests the thumbnailer command from its arguments to the files it leaves. Most runs call the
 * command's run function in this process through runInProcess. Help, version, an empty environment
 * and signals need the real program, started by runProgram or startProgram with stdout and stderr
 * going to files in the test folder. Tests check the exit code: 0 for a thumbnail, 1 for an input
 * or output that cannot give one, 2 for a usage error. They check what stderr says, and which
 * names are left in the folders afterwards.
 */
#include "ThumbnailerTestSupport.h"

#include "Platform/UnfinishedFile.h"

#include <atomic>
#include <fcntl.h>
#include <future>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

using namespace thumbnailertest;
using radidu::testing::mipLump;
using radidu::testing::rawEntry;
using radidu::testing::sharedData;
using radidu::testing::sharedFiles;
using radidu::testing::wad3Lump;
using radidu::testing::wadFile;

namespace {

std::vector<std::uint8_t> smallWAD() {
    // Two textures, 64 × 64 and 32 × 32, in a WAD2 that makes a thumbnail.
    return wadFile(
        "WAD2", {rawEntry("wall", mipLump("wall", 64, 64)), rawEntry("floor", mipLump("floor", 32, 32, 9))});
}

std::vector<std::string> request(int size, const std::filesystem::path& input,
                                 const std::filesystem::path& output) {
    // The arguments in the order the usage line gives them: -s SIZE INPUT OUTPUT.
    return {"-s", std::to_string(size), input.string(), output.string()};
}

// One line on stderr naming the input (control characters in its name shown as "?").
void expectOneLineAbout(const Outcome& outcome, const std::filesystem::path& input) {
    EXPECT_EQ(lineCount(outcome.err), 1u) << outcome.err;
    std::string shown = input.string();
    // Only newlines are turned into "?" here, which is all the "notes\n.txt" case needs.
    std::replace(shown.begin(), shown.end(), '\n', '?');
    EXPECT_NE(outcome.err.find(shown), std::string::npos) << outcome.err;
}

} // namespace

TEST(Thumbnailer, RealWADsGiveSquarePNGsOfTheAskedSide) {
    SKIP_WITHOUT_SHARED_DATA("wad2");
    auto files = sharedFiles("wad2");
    const auto wad3 = sharedFiles("wad3");
    files.insert(files.end(), wad3.begin(), wad3.end());
    // The pictures-only WAD has no texture; the next test expects it to fail.
    std::erase_if(files, [](const auto& path) { return path.filename() == "librequake_gfx.wad"; });
    ASSERT_FALSE(files.empty());
    TempFolder folder;
    for (const auto& input : files) {
        for (const int side : {128, 256}) {
            SCOPED_TRACE(input.filename().string() + " at " + std::to_string(side));
            const auto output = folder / "thumbnail.png";
            const auto outcome = runInProcess(request(side, input, output));
            ASSERT_EQ(outcome.status, 0) << outcome.err;
            EXPECT_EQ(outcome.err, "");
            // The thumbnail stands alone: no staged copy is left behind after a success.
            EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"thumbnail.png"});
            const QImage image = loadPNG(output);
            EXPECT_EQ(image.width(), side);
            EXPECT_EQ(image.height(), side);
            EXPECT_TRUE(image.hasAlphaChannel());
            keepScreenshot(output,
                           "thumbnail-" + input.stem().string() + "-" + std::to_string(side) + ".png");
            // Removed so that the next run's check again finds the thumbnail alone in the folder.
            std::filesystem::remove(output);
        }
    }
}

TEST(Thumbnailer, RealFilesWithoutAThumbnailExitOneAndLeaveNoFile) {
    SKIP_WITHOUT_SHARED_DATA("malformed");
    auto files = sharedFiles("malformed");
    files.push_back(sharedData("wad2") / "librequake_gfx.wad");
    TempFolder folder;
    for (const auto& input : files) {
        SCOPED_TRACE(input.filename().string());
        const auto outcome = runInProcess(request(256, input, folder / "thumbnail.png"));
        EXPECT_EQ(outcome.status, 1);
        expectOneLineAbout(outcome, input);
        // A failure leaves no output at all, not even a partial or staged one.
        EXPECT_TRUE(namesIn(folder.path()).empty());
    }
    // Pictures only: the reason is that nothing can be shown, not damage.
    const auto pictures =
        runInProcess(request(256, sharedData("wad2") / "librequake_gfx.wad", folder / "t.png"));
    EXPECT_NE(pictures.err.find("no texture to show"), std::string::npos) << pictures.err;
}

TEST(Thumbnailer, FilesWithoutAThumbnailExitOneWithOneLineAndNoFile) {
    TempFolder inputs, outputs;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // One case each: an empty file, a PWAD, a PAK, a text file with a newline in its name, a WAD2
    // of pictures only, a WAD cut 10 bytes short, and one whose first bytes are the
    // unfinished-save mark.
    const std::vector<Case> cases = {
        {"empty.wad", {}},
        {"doom.wad", wadFile("PWAD", {rawEntry("wall", mipLump("wall", 64, 64))})},
        {"pak0.pak", {'P', 'A', 'C', 'K', 12, 0, 0, 0, 0, 0, 0, 0}},
        {"notes\n.txt", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'a', 'd', '\n'}},
        {"pictures.wad", wadFile("WAD2", {rawEntry("logo", {2, 0, 0, 0, 2, 0, 0, 0, 1, 2, 3, 4}, 0x42)})},
        {"cut.wad",
         [] {
             auto bytes = smallWAD();
             bytes.resize(bytes.size() - 10);
             return bytes;
         }()},
        // As an interrupted save in place leaves it.
        {"unfinished.wad",
         [] {
             auto bytes = smallWAD();
             std::copy(texelforge::UnfinishedFile::mark.begin(), texelforge::UnfinishedFile::mark.end(),
                       bytes.begin());
             return bytes;
         }()},
    };
    for (const auto& c : cases)
        writeFile(inputs / c.name, c.bytes);
    // A folder with a WAD's name and a path that does not exist are run as well, with no bytes
    // written for either.
    std::filesystem::create_directory(inputs / "folder.wad");
    std::vector<std::string> names = {"missing.wad", "folder.wad"};
    for (const auto& c : cases)
        names.push_back(c.name);

    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const auto outcome = runInProcess(request(128, inputs / name, outputs / "thumbnail.png"));
        EXPECT_EQ(outcome.status, 1);
        expectOneLineAbout(outcome, inputs / name);
        // The unfinished mark gets its own reason at the end of the line, told apart from other
        // damage.
        if (name == "unfinished.wad")
            EXPECT_TRUE(outcome.err.ends_with(": a save of this file was interrupted\n")) << outcome.err;
        EXPECT_TRUE(namesIn(outputs.path()).empty());
    }
}

TEST(Thumbnailer, AFIFOAsInputFailsAtOnce) {
    TempFolder folder;
    const auto fifo = folder / "incoming.wad";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Run on another thread so the test can still act if opening the FIFO blocks while waiting for
    // a writer.
    auto running =
        std::async(std::launch::async, [&] { return runInProcess(request(256, fifo, folder / "t.png")); });
    if (running.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Release a reader stuck waiting for a writer, so that the test can end.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        // A non-blocking open for writing succeeds only while a reader waits, and closing it at
        // once lets that reader see the end of the file.
        if (writer >= 0) ::close(writer);
        ADD_FAILURE() << "the thumbnailer waits on a FIFO";
    }
    const auto outcome = running.get();
    EXPECT_EQ(outcome.status, 1);
    expectOneLineAbout(outcome, fifo);
    EXPECT_NE(outcome.err.find("not a regular file"), std::string::npos) << outcome.err;
    // The FIFO alone remains: no output was made.
    EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"incoming.wad"});
}

TEST(Thumbnailer, UsageErrorsExitTwoAndTouchNothing) {
    TempFolder folder;
    const auto input = folder / "in.wad";
    writeFile(input, smallWAD());
    const std::string in = input.string(), out = (folder / "out.png").string();
    // SIZE takes decimal digits only, so hex, a unit, a sign and an empty string fail the same
    // range check as 15 and 4097, and the message quotes back what was given.
    const std::string sizeRange = "SIZE must be a whole number from 16 to 4096, not ";
    // The arguments, and what the program says of them.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "no SIZE given"},
        {{in, out}, "no SIZE given"},
        {{"-s"}, "-s needs a SIZE"},
        {{"-s", "256"}, "INPUT and OUTPUT needed"},
        {{"-s", "256", in}, "OUTPUT needed after INPUT"},
        {{"-s", "256", in, out, out},
         "one path too many: INPUT and OUTPUT expected, got “" + in + "” “" + out + "” “" + out + "”"},
        {{"-s", "256", in, out, "a", "b"}, "2 paths too many: INPUT and OUTPUT expected, got “"},
        {{"-s", "15", in, out}, sizeRange + "15"},
        {{"-s", "4097", in, out}, sizeRange + "4097"},
        {{"-s", "0x100", in, out}, sizeRange + "0x100"},
        {{"-s", "256px", in, out}, sizeRange + "256px"},
        {{"-s", "-256", in, out}, sizeRange + "-256"},
        {{"-s", "", in, out}, sizeRange},
        {{"--size", "256", in, out}, "unknown option --size"},
        {{"-q", "-s", "256", in, out}, "unknown option -q"},
    };
    for (const auto& [arguments, problem] : cases) {
        std::string shown;
        for (const auto& a : arguments)
            shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        const auto outcome = runInProcess(arguments);
        EXPECT_EQ(outcome.status, 2);
        // Every usage error starts with the program's name and the problem, also prints the usage
        // line, writes nothing to standard output and creates no file.
        EXPECT_TRUE(outcome.err.starts_with("texelforge-thumbnailer: " + problem)) << outcome.err;
        EXPECT_NE(outcome.err.find("usage: texelforge-thumbnailer -s SIZE INPUT OUTPUT"), std::string::npos);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"in.wad"});
    }
}

TEST(Thumbnailer, HelpAndVersionAnswerOnStandardOutput) {
    TempFolder folder;
    // The help says what it makes, SIZE's range and every exit code, in that order.
    const std::vector<std::string> help = {"usage: texelforge-thumbnailer -s SIZE INPUT OUTPUT\n",
                                           "a PNG of\nSIZE × SIZE pixels",
                                           "from 16 to 4096.",
                                           "\nExit codes:\n  0  ",
                                           "\n  1  ",
                                           "\n  2  "};
    // The version line is the name, a space, dotted numbers and a newline, and nothing more.
    const std::regex version("texelforge-thumbnailer [0-9]+(\\.[0-9]+)*\n");
    const std::vector<std::vector<std::string>> cases = {
        {"--help"}, {"-h"}, {"--version"}, {"-s", "256", "--version"}};
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.back());
        // Run as a program with an empty environment, so help and version must come without any
        // display or home folder.
        const auto outcome = runProgram(arguments, {}, folder.path());
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        if (arguments.back() == "--version") {
            EXPECT_TRUE(std::regex_match(outcome.out, version)) << outcome.out;
            continue;
        }
        EXPECT_TRUE(outcome.out.starts_with(help.front())) << outcome.out;
        // Each part is looked for from where the previous one was found, so the parts must appear
        // in order; once one is missing, searching from npos fails every later part too.
        std::size_t at = 0;
        for (const auto& part : help) {
            at = outcome.out.find(part, at);
            EXPECT_NE(at, std::string::npos) << part << " in " << outcome.out;
        }
    }
}

TEST(Thumbnailer, SizesAtTheEdgesAndOptionSpellings) {
    TempFolder folder;
    const auto input = folder / "-in.wad";
    writeFile(input, smallWAD());
    struct Case {
        std::vector<std::string> arguments;
        int side;
    };
    const std::string out = (folder / "out.png").string();
    // The smallest SIZE, a SIZE joined to -s, and an input that looks like an option, given after
    // "--".
    const std::vector<Case> cases = {
        {{"-s", "16", input.string(), out}, 16},
        {{"-s1024", input.string(), out}, 1024},
        {{"-s", "64", "--", "-in.wad", out}, 64},
    };
    const auto here = std::filesystem::current_path();
    // The folder becomes the current one so that the relative "-in.wad" resolves there; it is put
    // back at the end.
    std::filesystem::current_path(folder.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        const auto outcome = runInProcess(c.arguments);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        const QImage image = loadPNG(out);
        EXPECT_EQ(image.size(), QSize(c.side, c.side));
    }
    std::filesystem::current_path(here);
}

TEST(Thumbnailer, TheOutputIsReplacedWholeAndAFailureLeavesAnOldOneAlone) {
    TempFolder folder;
    const auto input = folder / "in.wad", output = folder / "out.png";
    writeFile(input, smallWAD());
    writeFile(output, std::vector<std::uint8_t>(10, 'x'));
    // A known umask of 022 makes the expected mode 0644; the old mask is restored right after the
    // run.
    const mode_t mask = ::umask(022);
    const auto outcome = runInProcess(request(128, input, output));
    ::umask(mask);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(loadPNG(output).size(), QSize(128, 128));
    EXPECT_EQ(std::filesystem::status(output).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    // The old 10-byte file is replaced under its own name, and no staged file remains beside it.
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"in.wad", "out.png"}));

    const auto before = readFile(output);
    // A signature alone is not a readable WAD, so this run fails, and the earlier thumbnail must
    // survive byte for byte.
    writeFile(folder / "bad.wad", std::vector<std::uint8_t>{'W', 'A', 'D', '2'});
    EXPECT_EQ(runInProcess(request(128, folder / "bad.wad", output)).status, 1);
    EXPECT_EQ(readFile(output), before);
}

TEST(Thumbnailer, AnOutputThatCannotBeWrittenFailsWithNoFileLeft) {
    TempFolder folder;
    const auto input = folder / "in.wad";
    writeFile(input, smallWAD());
    // A non-empty folder under the output's name, and below it a path whose parent is missing:
    // neither can take the PNG.
    std::filesystem::create_directory(folder / "taken.png");
    writeFile(folder / "taken.png" / "inside", std::vector<std::uint8_t>{1});
    for (const auto& output : {folder / "missing" / "out.png", folder / "taken.png"}) {
        SCOPED_TRACE(output.string());
        const auto outcome = runInProcess(request(128, input, output));
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(lineCount(outcome.err), 1u) << outcome.err;
        EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"in.wad", "taken.png"}));
    }
}

TEST(Thumbnailer, APassedDeadlineRemovesTheTemporaryFileAndEndsTheRequest) {
    TempFolder folder;
    const auto input = folder / "in.wad";
    writeFile(input, smallWAD());
    std::atomic<int> ended{0};
    // A 0 ms deadline has already passed when the request starts, and its callback must fire
    // exactly once.
    const texelforge::Thumbnailer::Deadline deadline{std::chrono::milliseconds(0), [&] { ++ended; }};
    const auto outcome = runInProcess(request(512, input, folder / "out.png"), deadline);
    // Here the request goes on after the deadline, as the program's own ending would not let it.
    EXPECT_EQ(ended.load(), 1);
    EXPECT_EQ(outcome.status, 1);
    // The reason names the deadline, and the temporary file the run had made is gone.
    EXPECT_NE(outcome.err.find("gave up after 0 ms"), std::string::npos) << outcome.err;
    EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"in.wad"});
}

TEST(Thumbnailer, RunsAsAProgramWithoutAnyEnvironment) {
    SKIP_WITHOUT_SHARED_DATA("wad3");
    TempFolder folder;
    const auto input = sharedData("wad3") / "trenchbroom_hl.wad";
    const auto output = folder / "out.png";
    // No HOME, DISPLAY, XDG_* or anything else, as in a file manager's sandbox.
    const auto made = runProgram(request(256, input, output), {}, folder.path());
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err, "");
    EXPECT_EQ(loadPNG(output).size(), QSize(256, 256));

    // stdout.txt is the previous run's captured output, which is not a WAD, so this run fails with
    // one line.
    const auto broken = runProgram(request(256, folder / "stdout.txt", folder / "x.png"), {}, folder.path());
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(lineCount(broken.err), 1u) << broken.err;
    // SIZE 8 is below 16, so this is a usage error.
    EXPECT_EQ(runProgram({"-s", "8", input.string(), output.string()}, {}, folder.path()).status, 2);
    // Only the thumbnail and the two capture files are left: the failures made nothing.
    EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"out.png", "stdout.txt", "stderr.txt"}));
}

TEST(Thumbnailer, AStoppedRunTakesItsStagedPNGWithItAndAKilledOneLeavesItToTheNextRun) {
    TempFolder folder;
    const auto input = folder / "in.wad";
    writeFile(input, smallWAD());
    const auto out = folder / "out", state = folder / "state", tmp = folder / "tmp";
    for (const auto& made : {out, state, tmp})
        std::filesystem::create_directory(made);
    // TMPDIR and XDG_STATE_HOME point inside the test folder, so the staged PNGs' records are kept
    // there, apart from any other run's.
    const std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "TMPDIR=" + tmp.string(),
                                                  "XDG_STATE_HOME=" + state.string()};
    // Names in the state folder's texelforge folder that start with the prefix, which is how the
    // placing records are found.
    const auto records = [&](const std::string& prefix) {
        std::set<std::string> found;
        for (const auto& name : namesIn(state / "texelforge"))
            if (name.starts_with(prefix)) found.insert(name);
        return found;
    };

    for (const int signal : {SIGTERM, SIGINT, SIGKILL}) {
        SCOPED_TRACE(signal);
        // Stopped while its PNG is staged beside the output: the staged file carries its process identifier,
        // and the state folder records where it is.
        auto stopping = environment;
        stopping.push_back("TEXELFORGE_TEST_HOOKS=stop:staged-png");
        const pid_t pid = extensiontest::startProgram(
            TEXELFORGE_THUMBNAILER, request(128, input, out / "a.png"), stopping, folder.path());
        ASSERT_GT(pid, 0);
        const bool stopped = extensiontest::waitForStop(pid, folder.path());
        const auto staged = namesIn(out);
        // The record's name carries the stopped process's identifier, so only this run's record is
        // counted.
        const auto recorded = records("Texelforge-placing-" + std::to_string(pid) + "-");
        // The program is ended before the assertions below, so a failing one never leaves it
        // running; the staged and recorded names were read while it was stopped.
        const int status = extensiontest::endProgram(pid, signal);
        ASSERT_TRUE(stopped) << extensiontest::textOf(folder / "stderr.txt");
        ASSERT_EQ(staged.size(), 1u);
        EXPECT_TRUE(staged.begin()->starts_with(".texelforge-thumbnail-" + std::to_string(pid) + "-"))
            << *staged.begin();
        EXPECT_EQ(recorded.size(), 1u);
        // Ended by the signal, as without the clean-up.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;

        // A signal it can take: nothing is left. Killed: the next run of a file-manager program takes it
        // away.
        if (signal != SIGKILL) {
            EXPECT_TRUE(namesIn(out).empty());
        }
        // A later run without the hook succeeds and clears what a killed run left, both the staged
        // file and its record.
        const auto next = runProgram(request(128, input, out / "b.png"), environment, folder.path());
        EXPECT_EQ(next.status, 0) << next.err;
        EXPECT_EQ(namesIn(out), std::set<std::string>{"b.png"});
        EXPECT_TRUE(records("Texelforge-placing-").empty());
        // Removed so the next signal's run starts with an empty output folder.
        std::filesystem::remove(out / "b.png");
    }
}
