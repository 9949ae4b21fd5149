// An add that writes the WAD in place, and the start after one that was interrupted, with each of their
// file system calls failing in turn (EIO; ENFILE where a call opens a file, ENOSPC where it writes or
// allocates), and in another pass killed at each one. The calls are those on the state folder and the WAD,
// counted and failed by a library loaded into the program (Faults/FileCallFaults.cpp). Whatever the call,
// once the starts after it have nothing left to do, the file is whole, no copy is lost or left unsaid, a
// file the person put back is never written, and no message blames another program for a write nobody made.
// Along the way, a start that leaves work for a later one says so, and so does the one that finishes it; an
// add that says it failed is never finished later unless it said that too; a copy goes only once the file
// was flushed, and never after a flush failed.

#include "ActionsFixtures.h"
#include "AnotherProgramsLock.h"
#include "ImportFixtures.h"
#include "WADFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace texelforge;
namespace fs = std::filesystem;

namespace {

enum class Route {
    // The add itself, writing the WAD in place; then starts, where it left something.
    adding,
    // After an add killed half way, the file still carries its mark: the start finishes it from the copy.
    finishing,
    // The person copied a backup over the file (`cp`, the same file) before the start: the copy goes aside.
    copiedBack,
    // The person moved a backup over it (`mv`, another file).
    movedBack,
    // The add was killed once the file was whole, before its copy went.
    whole,
};

enum class Fault { eio, enfile, enospc, kill };

struct Sweep {
    Route route;
    Fault fault;
};

const char* routeName(Route route) {
    switch (route) {
    case Route::adding:
        return "the add, writing the file in place";
    case Route::finishing:
        return "finishing the file";
    case Route::copiedBack:
        return "keeping the copy aside, a backup copied over the file";
    case Route::movedBack:
        return "keeping the copy aside, a backup moved over the file";
    case Route::whole:
        break;
    }
    return "dropping the copy of a file that is whole";
}

// The library's mode, and what the failure is called here.
std::pair<const char*, const char*> faultNames(Fault fault) {
    switch (fault) {
    case Fault::eio:
        return {"eio", "EIO"};
    case Fault::enfile:
        return {"enfile", "ENFILE"};
    case Fault::enospc:
        return {"enospc", "ENOSPC"};
    case Fault::kill:
        break;
    }
    return {"kill", "SIGKILL"};
}

std::string testName(const ::testing::TestParamInfo<Sweep>& info) {
    const char* routes[] = {"Adding", "Finishing", "CopiedBack", "MovedBack", "Whole"};
    const char* faults[] = {"EIO", "ENFILE", "ENOSPC", "Killed"};
    return std::string(routes[static_cast<int>(info.param.route)]) + "_" +
           faults[static_cast<int>(info.param.fault)];
}

void PrintTo(const Sweep& sweep, std::ostream* out) {
    *out << routeName(sweep.route) << ", " << faultNames(sweep.fault).second;
}

struct Ended {
    std::string who;
    QProcess::ExitStatus status = QProcess::NormalExit;
    int code = -1;
    QString err;
};

// A call the library saw: its name, its path, and its kinds ("o" opens a file, "w" writes or allocates).
struct Call {
    std::string name;
    std::string path;
    std::string kinds;
};

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> found;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        found.push_back(field);
    found.resize(std::max<std::size_t>(found.size(), 3));
    return found;
}

std::vector<std::string> lines(const fs::path& file) {
    std::vector<std::string> found;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        found.push_back(line);
    return found;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

struct ActionsRecoverySweepTests : test::ActionsProcessTests, ::testing::WithParamInterface<Sweep> {
    const Route route = GetParam().route;
    fs::path wad = temp / "a.wad";
    fs::path savedState = temp / "saved-state";
    fs::path log = temp / "faults.log";

    // The WAD before the add (the person's backup), as the interrupted add left it, and as the add makes it.
    std::vector<std::uint8_t> original, halfWritten, newVersion;
    // The file the interrupted add wrote, held open so that its number is never another file's.
    int written = -1;
    ino_t writtenInode = 0;
    // The file as the case begins: the one the person put back, or the one the add is to write.
    struct stat before {};

    fs::path stateFolder() const { return state / "texelforge"; }

    void SetUp() override {
        ActionsProcessTests::SetUp();
        test::writeWAD(wad, test::textures(2, "wad2", "quake"));
        test::writePicture(temp / "images" / "stone.png");
        original = test::readFile(wad);
    }

    void TearDown() override {
        if (written >= 0) ::close(written);
        ActionsProcessTests::TearDown();
    }

    std::vector<std::string> entries() const {
        std::vector<std::string> found;
        for (const auto& name : names(stateFolder()))
            if (name.starts_with("Texelforge-in-place-")) found.push_back(name);
        return found;
    }

    // The add's folder refuses a new file, as a folder of another user with the WAD writable would: the
    // WAD is written in place.
    QStringList add() const { return {"add", path("a.wad"), path("images/stone.png")}; }
    static QString inPlace() { return QStringLiteral("fail:create=13"); }

    // An add killed half way; what it left is kept to be put back before each start.
    void interruptAdd() {
        fs::remove_all(stateFolder());
        test::writeFile(wad, original);
        const auto writer = stopped(add(), inPlace() + QStringLiteral(";stop:write-in-place"));
        ASSERT_TRUE(writer);
        kill(*writer, SIGKILL);
        const auto left = entries();
        ASSERT_EQ(left.size(), 1u);
        halfWritten = test::readFile(wad);
        newVersion = test::readFile(stateFolder() / left.front() / "copy.wad");
        ASSERT_TRUE(newVersion != original && newVersion != halfWritten && halfWritten != original);
        if (written >= 0) ::close(written);
        written = ::open(wad.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(written, 0);
        struct stat st {};
        ASSERT_EQ(::fstat(written, &st), 0);
        writtenInode = st.st_ino;
        fs::remove_all(savedState);
        fs::copy(stateFolder(), savedState, fs::copy_options::recursive);
    }

    ino_t inode() const {
        struct stat st {};
        return ::stat(wad.c_str(), &st) == 0 ? st.st_ino : 0;
    }

    // For the add, the WAD before it and no state folder (nor its parent). For a start, the state folder as
    // the add left it (the entry keeps its name: its owner has ended), and the WAD as the add or the person
    // left it; the file written in place keeps its number, which the entry names (where a start replaced it,
    // the add is made again).
    void restore() {
        if (route == Route::adding) {
            fs::remove_all(state);
            test::writeFile(wad, original);
        } else {
            if (route != Route::movedBack && inode() != writtenInode) ASSERT_NO_FATAL_FAILURE(interruptAdd());
            fs::remove_all(stateFolder());
            fs::copy(savedState, stateFolder(), fs::copy_options::recursive);
        }
        switch (route) {
        case Route::adding:
            break;
        case Route::finishing:
            test::writeFile(wad, halfWritten);
            break;
        case Route::whole:
            test::writeFile(wad, newVersion);
            break;
        case Route::copiedBack:
            test::writeFile(wad, original);
            break;
        case Route::movedBack:
            test::writeFile(temp / "backup.wad", original);
            fs::rename(temp / "backup.wad", wad);
            break;
        }
        ASSERT_EQ(::stat(wad.c_str(), &before), 0);
        if (route != Route::adding && route != Route::movedBack) ASSERT_EQ(before.st_ino, writtenInode);
        fs::remove(log);
    }

    // The paths whose calls count: the state folder and the WAD, as given and with links resolved.
    QString watched() const {
        QStringList paths;
        for (const auto& given : {state, wad})
            for (const auto& form : {given, fs::weakly_canonical(given)})
                if (!paths.contains(QString::fromStdString(form.string())))
                    paths << QString::fromStdString(form.string());
        return paths.join(QLatin1Char(':'));
    }

    // texelforge-actions; with `faults`, with the library failing its calls as they say.
    Ended launch(const std::string& who, const QStringList& arguments, const QString& hooks,
                 const QString& faults) {
        auto environment = this->environment(hooks);
        if (!faults.isEmpty()) {
            const auto preloaded = environment.value(QStringLiteral("LD_PRELOAD"));
            environment.insert(QStringLiteral("LD_PRELOAD"),
                               QStringLiteral(TEXELFORGE_FILE_CALL_FAULTS) +
                                   (preloaded.isEmpty() ? QString() : QLatin1Char(':') + preloaded));
            environment.insert(QStringLiteral("TEXELFORGE_FILE_FAULTS"), faults);
            environment.insert(QStringLiteral("TEXELFORGE_FILE_FAULTS_PATHS"), watched());
            environment.insert(QStringLiteral("TEXELFORGE_FILE_FAULTS_LOG"),
                               QString::fromStdString(log.string()));
        }
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(QString::fromStdString(temp.path().string()));
        process.start(QStringLiteral(TEXELFORGE_ACTIONS), arguments);
        EXPECT_TRUE(process.waitForStarted(10000)) << who;
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(60000)) << who << " never ended";
        return {who, process.exitStatus(), process.exitCode(),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // The add, or the start after the interrupted one (any command starts with the recovery).
    Ended swept(const std::string& who, const QString& faults) {
        if (route == Route::adding) return launch(who, add(), inPlace(), faults);
        return launch(who, {QStringLiteral("games")}, {}, faults);
    }

    // The calls the library logged as seen.
    std::vector<Call> loggedCalls() const {
        std::vector<Call> calls;
        for (const auto& line : lines(log)) {
            const auto parts = fields(line);
            calls.push_back({parts[0], parts[1], parts[2]});
        }
        return calls;
    }

    // Whether the call was made on the WAD, by either of its paths.
    bool onWAD(const Call& call) const {
        return call.path == wad.string() || call.path == fs::weakly_canonical(wad).string();
    }

    static bool applies(Fault fault, const Call& call) {
        return (fault != Fault::enfile || call.kinds.find('o') != std::string::npos) &&
               (fault != Fault::enospc || call.kinds.find('w') != std::string::npos);
    }

    std::string shortened(std::string text) const {
        const auto folder = temp.path().string();
        for (auto at = text.find(folder); at != std::string::npos; at = text.find(folder, at))
            text.replace(at, folder.size(), "$TEMP");
        return text;
    }

    // Clean starts after the run with the fault, until no entry is left (five at most); then what must hold
    // whatever the fault was. One failure for the case, with all that went wrong in it.
    // `rewritten`: the first clean start must write the file again before its copy goes.
    void settle(const std::string& what, Ended first, bool killed, std::vector<std::string> problems = {},
                bool rewritten = false) {
        const auto afterFirst = test::readFile(wad);
        std::vector<Ended> runs{std::move(first)};
        // How many entries each run left, and whether the work was done by then (what was left is only the
        // entry of a finished write): the file is the new version, or its copy is kept aside.
        const auto done = [&] {
            std::error_code error;
            if (route == Route::copiedBack || route == Route::movedBack)
                return !fs::is_empty(stateFolder() / "Recovered", error) && !error;
            return test::readFile(wad) == newVersion;
        };
        std::vector<std::size_t> left{entries().size()};
        std::vector<bool> doneAfter{done()};
        for (int next = 1; next <= 5 && !entries().empty(); ++next) {
            // Its calls counted, where they are looked at.
            const bool counted = rewritten && next == 1;
            fs::remove(log);
            runs.push_back(launch("clean start " + std::to_string(next), {QStringLiteral("games")}, {},
                                  counted ? QStringLiteral("count") : QString()));
            if (counted) {
                const auto calls = loggedCalls();
                const auto write = std::find_if(calls.begin(), calls.end(), [&](const Call& call) {
                    return call.name.starts_with("pwrite") && onWAD(call);
                });
                const auto drop = std::find_if(calls.begin(), calls.end(), [](const Call& call) {
                    return call.name.starts_with("unlink") && call.path.ends_with("/copy.wad");
                });
                if (drop != calls.end() && write > drop)
                    problems.push_back(runs.back().who + " dropped the copy without writing the file again");
            }
            left.push_back(entries().size());
            doneAfter.push_back(done());
        }
        QString said;
        for (const auto& one : runs)
            said += one.err;
        const auto problem = [&](const std::string& text) { problems.push_back(text); };

        if (killed && runs.front().status != QProcess::CrashExit) problem("it went on past its kill");
        for (std::size_t index = killed ? 1 : 0; index < runs.size(); ++index) {
            const auto& one = runs[index];
            if (one.status != QProcess::NormalExit) problem(one.who + " crashed");
            // A failed add may end with an error of its own; the starts have nothing to fail.
            else if (one.code != 0 && (index > 0 || route != Route::adding))
                problem(one.who + " ended with " + std::to_string(one.code));
        }
        if (!entries().empty())
            problem("the starts never settled: " + shortened((stateFolder() / entries().front()).string()) +
                    " is left");
        // A start that leaves work for a later one says so; one that finishes work an earlier one said it
        // left says so too.
        for (std::size_t index = killed ? 1 : 0; index < runs.size(); ++index)
            if ((index > 0 || route != Route::adding) && left[index] > 0 && !doneAfter[index] &&
                runs[index].err.isEmpty())
                problem(runs[index].who + " left work for a later start and said nothing");
        for (std::size_t index = 0; index < runs.size(); ++index) {
            if (left[index] == 0 || !runs[index].err.contains(QLatin1String("try again"))) continue;
            const bool toldLater =
                std::any_of(runs.begin() + static_cast<std::ptrdiff_t>(index) + 1, runs.end(),
                            [](const Ended& one) { return !one.err.isEmpty(); });
            if (!toldLater)
                problem(runs[index].who + " said it would try again, and the start that did said nothing");
        }

        const auto now = test::readFile(wad);
        const auto describe = [&](const std::vector<std::uint8_t>& bytes) {
            return (bytes == original ? std::string("the WAD before the add")
                    : !halfWritten.empty() && bytes == halfWritten
                        ? std::string("as the interrupted add left it")
                    : bytes == newVersion ? std::string("the new version")
                                          : "other bytes (" + std::to_string(bytes.size()) + ")");
        };
        std::vector<fs::path> copies;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(stateFolder() / "Recovered", error))
            copies.push_back(entry.path());
        if (route == Route::adding || route == Route::finishing || route == Route::whole) {
            // A failed add that never changed the file stays failed; one that changed it is finished.
            const bool failedUntouched =
                route == Route::adding && !killed && runs.front().code != 0 && afterFirst == original;
            const bool whole = now == newVersion || (now == original && route == Route::adding && killed);
            if (failedUntouched && now != original)
                problem("the add failed and left the file as it was, yet it is now " + describe(now));
            // An add that says it failed, and whose save a start finished after all, said that a start would.
            if (route == Route::adding && !killed && runs.front().code != 0 && now == newVersion &&
                !runs.front().err.contains(QLatin1String("The next start of Texelforge finishes it")))
                problem("the add said it failed, and a later start wrote its new version unsaid");
            else if (!failedUntouched && !whole)
                problem("the WAD isn't the new version: it is " + describe(now));
            if (inode() != before.st_ino) problem("the WAD was replaced, not written in place");
            // What an add killed before the file changed had kept goes unseen: each of its small files is
            // whole or not there at all.
            if (route == Route::adding && killed && now == original && !said.isEmpty())
                problem("a start spoke of an add killed before it changed the file");
            for (const auto& copy : copies)
                problem("a copy went to “Recovered” although nobody else changed the file: " +
                        shortened(copy.string()));
        } else {
            struct stat st {};
            if (now != original || ::stat(wad.c_str(), &st) != 0 || !sameFile(st, before))
                problem("the file the person put back was written: it is " + describe(now) +
                        (now == original ? ", but its times moved" : ""));
            if (copies.empty()) problem("no copy is in “Recovered”");
            for (const auto& copy : copies) {
                if (!said.contains(QString::fromStdString(copy.string())))
                    problem("no start named " + shortened(copy.string()));
                if (test::readFile(copy) != newVersion) problem(shortened(copy.string()) + " isn't the copy");
            }
        }
        // Nobody else wrote the file, and nobody saved it again.
        std::vector<const char*> untrue{"another program", "Another program", "saved again"};
        if (route == Route::adding || route == Route::finishing || route == Route::whole)
            untrue.insert(untrue.end(), {"changed since", "replaced, moved or deleted"});
        for (const char* claim : untrue)
            if (said.contains(QLatin1String(claim))) problem("it was said: “" + std::string(claim) + "”");

        if (problems.empty()) return;
        std::string report = std::string(routeName(route)) + "; " + what + ":";
        for (const auto& text : problems)
            report += "\n  - " + text;
        report += "\nwhat was said:";
        for (const auto& one : runs)
            report += "\n  [" + one.who + ", exit " +
                      (one.status == QProcess::NormalExit ? std::to_string(one.code) : std::string("crash")) +
                      "] " + (one.err.isEmpty() ? "(nothing)" : shortened(one.err.trimmed().toStdString()));
        ADD_FAILURE() << report;
    }
};

TEST_P(ActionsRecoverySweepTests, TheFileEndsWholeAndNoCopyIsLostWhereverACallFails) {
    const Fault fault = GetParam().fault;
    const auto [mode, failure] = faultNames(fault);
    const std::string who = route == Route::adding ? "the add" : "the start";
    if (route != Route::adding) ASSERT_NO_FATAL_FAILURE(interruptAdd());

    ASSERT_NO_FATAL_FAILURE(restore());
    const auto dry = swept(who + " of the dry run", QStringLiteral("count"));
    if (route == Route::adding) {
        newVersion = test::readFile(wad);
        ASSERT_TRUE(dry.status == QProcess::NormalExit && dry.code == 0) << dry.err.toStdString();
        ASSERT_TRUE(newVersion != original);
    }
    const auto calls = loggedCalls();
    // Numbered as the sweep numbers them: only the calls the fault applies to.
    std::string listed;
    std::size_t count = 0;
    for (const auto& call : calls)
        listed += (applies(fault, call) ? "  " + std::to_string(++count) + ". " : "  -  ") + call.name + " " +
                  shortened(call.path) + "\n";
    // A library that isn't loaded, or sees nothing, would pass every case.
    const std::size_t least = 30;
    ASSERT_GE(calls.size(), least) << who << " made too few calls on the state folder and the WAD:\n"
                                   << listed;
    ASSERT_GE(count, fault == Fault::eio || fault == Fault::kill ? least : 2)
        << "too few calls to fail with " << failure << ":\n"
        << listed;
    settle("the dry run, without a fault", dry, false);
    // A copy goes only once the file it would mend was flushed in the same run (where it isn't moved aside,
    // and its removal no more than tries).
    bool flushed = route == Route::copiedBack || route == Route::movedBack;
    for (const auto& call : calls) {
        if ((call.name == "fsync" || call.name == "fdatasync") && onWAD(call)) flushed = true;
        if (call.name.starts_with("unlink") && call.path.ends_with("/copy.wad") && !flushed)
            ADD_FAILURE() << who << " removed " << shortened(call.path) << " before it flushed the WAD:\n"
                          << listed;
    }

    // Up to one past the last call, where nothing fails.
    for (std::size_t n = 1; n <= count + 1; ++n) {
        ASSERT_NO_FATAL_FAILURE(restore());
        const auto first = swept(who + " with the fault", QStringLiteral("%1:%2").arg(mode).arg(n));
        const auto hit = lines(log);
        const auto parts = fields(hit.empty() ? std::string() : hit.front());
        const bool reached = !hit.empty();
        const auto what = std::string(failure) + " at call " + std::to_string(n) + " of " +
                          std::to_string(count) + ": " +
                          (reached ? parts[1] + " " + shortened(parts[2]) : "none, past the last");
        std::vector<std::string> problems;
        if (reached != (n <= count))
            problems.push_back(who + " made " + (reached ? "more" : "fewer") +
                               " such calls than in the dry run");
        // A flush that failed may have lost what it was to write: nothing goes on as if it were on disk.
        const bool flushFailed =
            reached && fault != Fault::kill && (parts[1] == "fsync" || parts[1] == "fdatasync");
        if (flushFailed && route == Route::adding && first.code == 0)
            problems.push_back("a flush failed, and the add said it saved");
        // One of the file itself: its copy stays (but where the file is as it was), and the next start writes
        // the file again from it rather than trust a second flush, which would find nothing to write.
        const bool fileFlushFailed = flushFailed && onWAD({parts[1], parts[2], {}});
        if (fileFlushFailed && entries().empty() && test::readFile(wad) != original)
            problems.push_back("the flush of the file failed, and its copy was dropped");
        settle(what, first, fault == Fault::kill && reached, problems, fileFlushFailed);
    }
    if (HasFailure()) std::cout << "The calls of " << who << ", in the dry run:\n" << listed;
}

// A case for each route and fault, so that they run side by side.
std::vector<Sweep> everySweep() {
    std::vector<Sweep> sweeps;
    for (const Route route :
         {Route::adding, Route::finishing, Route::copiedBack, Route::movedBack, Route::whole})
        for (const Fault fault : {Fault::eio, Fault::enfile, Fault::enospc, Fault::kill})
            sweeps.push_back({route, fault});
    return sweeps;
}

INSTANTIATE_TEST_SUITE_P(EveryCall, ActionsRecoverySweepTests, ::testing::ValuesIn(everySweep()), testName);

// The same start, while another program holds the file's lock, with the open the lock is taken on failing.
struct LockFailureTests : ActionsRecoverySweepTests {};

TEST_P(LockFailureTests, AFileWhoseLockCantBeTakenIsLeftForALaterStartNotWrittenUnlocked) {
    ASSERT_NO_FATAL_FAILURE(interruptAdd());
    ASSERT_NO_FATAL_FAILURE(restore());
    swept("the dry run", QStringLiteral("count"));
    const auto calls = loggedCalls();
    const auto lockOpen = std::find_if(calls.begin(), calls.end(), [&](const Call& call) {
        return call.name.starts_with("open") && call.path == wad.string();
    });
    ASSERT_NE(lockOpen, calls.end());
    ASSERT_NO_FATAL_FAILURE(restore());
    test::AnotherProgramsLock holder(wad);
    ASSERT_TRUE(holder.held());
    const auto start = swept("the start", QStringLiteral("eio:%1").arg(lockOpen - calls.begin() + 1));
    holder.release();
    // That open, and no other call, failed; and the start says why.
    const auto hit = lines(log);
    ASSERT_FALSE(hit.empty()) << "no call failed";
    const auto failed = fields(hit.front());
    EXPECT_EQ(failed[1], lockOpen->name);
    EXPECT_EQ(failed[2], lockOpen->path);
    EXPECT_TRUE(start.err.contains(QStringLiteral("couldn’t finish it now"))) << start.err.toStdString();
    EXPECT_TRUE(start.err.contains(QStringLiteral("(Input/output error)"))) << start.err.toStdString();
    EXPECT_EQ(test::readFile(wad), halfWritten);
    EXPECT_EQ(entries().size(), 1u);

    const auto later = launch("a later start", {QStringLiteral("games")}, {}, {});
    EXPECT_TRUE(later.err.contains(QStringLiteral("Texelforge finished it"))) << later.err.toStdString();
    EXPECT_EQ(test::readFile(wad), newVersion);
}

INSTANTIATE_TEST_SUITE_P(Finishing, LockFailureTests, ::testing::Values(Sweep{Route::finishing, Fault::eio}),
                         testName);

// An add whose flush of what it keeps fails before the file carries the mark: the save fails, the file is as
// it was, and nothing is left for a start to finish.
struct FlushFailureTests : ActionsRecoverySweepTests {};

TEST_P(FlushFailureTests, AFlushThatFailsBeforeTheMarkFailsTheSaveAndLeavesTheFileAsItWas) {
    ASSERT_NO_FATAL_FAILURE(restore());
    const auto dry = swept("the dry run", QStringLiteral("count"));
    ASSERT_EQ(dry.code, 0) << dry.err.toStdString();
    const auto calls = loggedCalls();
    const auto mark = std::find_if(calls.begin(), calls.end(), [&](const Call& call) {
        return call.name.starts_with("pwrite") && onWAD(call);
    });
    ASSERT_NE(mark, calls.end());
    // Each flush in the state folder before the mark, and the open of a folder to flush it.
    std::vector<std::size_t> flushes;
    for (auto call = calls.begin(); call != mark; ++call) {
        if (onWAD(*call) || (call->name != "fsync" && call->name != "fdatasync")) continue;
        const auto at = static_cast<std::size_t>(call - calls.begin());
        if (at > 0 && calls[at - 1].path == call->path && calls[at - 1].name.starts_with("open"))
            flushes.push_back(at);
        flushes.push_back(at + 1);
    }
    ASSERT_GE(flushes.size(), 4u);
    for (const auto n : flushes) {
        const auto& call = calls[n - 1];
        SCOPED_TRACE(call.name + " " + shortened(call.path));
        ASSERT_NO_FATAL_FAILURE(restore());
        const auto add = swept("the add", QStringLiteral("eio:%1").arg(n));
        EXPECT_EQ(add.code, 5) << add.err.toStdString();
        EXPECT_TRUE(add.err.contains(QStringLiteral("(Input/output error)"))) << add.err.toStdString();
        EXPECT_EQ(test::readFile(wad), original);
        EXPECT_TRUE(entries().empty());
        const auto next = launch("the next start", {QStringLiteral("games")}, {}, {});
        EXPECT_TRUE(next.err.isEmpty()) << next.err.toStdString();
        EXPECT_EQ(test::readFile(wad), original);
    }
}

INSTANTIATE_TEST_SUITE_P(Adding, FlushFailureTests, ::testing::Values(Sweep{Route::adding, Fault::eio}),
                         testName);

// A start that finds the file whole, its copy still kept: the file's pages may never have reached the disk.
struct WholeFileTests : ActionsRecoverySweepTests {};

TEST_P(WholeFileTests, AStartFlushesTheFileItFindsWholeBeforeItDropsTheCopy) {
    ASSERT_NO_FATAL_FAILURE(interruptAdd());
    ASSERT_NO_FATAL_FAILURE(restore());
    swept("the dry run", QStringLiteral("count"));
    const auto calls = loggedCalls();
    const auto flush = std::find_if(calls.begin(), calls.end(),
                                    [&](const Call& call) { return call.name == "fsync" && onWAD(call); });
    ASSERT_NE(flush, calls.end()) << "the start never flushed the file before it dropped the copy";

    // That flush fails: the file is written again from the copy by a later start, not trusted to a second
    // flush, which would find nothing to write.
    ASSERT_NO_FATAL_FAILURE(restore());
    const auto start = swept("the start", QStringLiteral("eio:%1").arg(flush - calls.begin() + 1));
    EXPECT_EQ(start.code, 0);
    EXPECT_TRUE(start.err.contains(QStringLiteral("couldn’t finish it now")) &&
                start.err.contains(QStringLiteral("(Input/output error)")))
        << start.err.toStdString();
    EXPECT_EQ(entries().size(), 1u);
    const auto marked = test::readFile(wad);
    ASSERT_GE(marked.size(), 4u);
    EXPECT_EQ(std::string(marked.begin(), marked.begin() + 4), std::string("\0TF~", 4));

    const auto later = launch("a later start", {QStringLiteral("games")}, {}, {});
    EXPECT_TRUE(later.err.contains(QStringLiteral("Texelforge finished it from the copy it kept")))
        << later.err.toStdString();
    EXPECT_EQ(test::readFile(wad), newVersion);
    EXPECT_TRUE(entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Whole, WholeFileTests, ::testing::Values(Sweep{Route::whole, Fault::eio}), testName);

} // namespace
