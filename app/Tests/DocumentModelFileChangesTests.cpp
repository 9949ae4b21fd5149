/*
 * Tests how DocumentModel follows its file on disk: its own saves, which move unchanged lumps onto
 * the new file, changes made by other programs, moves, and truncated, deleted or huge
 * replacements; setting the file URL is also checked for its effects on gamma, game, decal flag,
 * remembered maps and the first file check. Checks run in the background and report each result
 * through fileChecked, which tests collect with a QSignalSpy and wait on with QTest::qWaitFor.
 * BindingTest runs every case twice, with a clone maker that copies the file and with one that
 * returns -1, so the file is never bound. The fixture points the controller at a temporary folder
 * and, on teardown, resets the clone maker, slots and remembered settings so each test starts
 * clean.
 */
#include "Document/DocumentController.h"
#include "Document/DocumentModel.h"
#include "ModelFixtures.h"
#include "TestSupport.h"
#include "WADFixtures.h"

#include "TexelforgeKit/Games/GameTag.h"

#include "RADIdu/Binary/FileSource.h"
#include "RADIdu/Formats/FormatRegistry.h"

#include <QSignalSpy>
#include <QTest>
#include <QUndoCommand>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <fstream>

using namespace texelforge;
using radidu::FileSource;
using radidu::TextureContainer;
using Result = DocumentModel::FileCheckResult;
namespace fs = std::filesystem;

namespace {

// How the byte source binds: to a private copy standing in for a clone, or not at all (ext4, tmpfs).
enum class Binding { clone, noClone };

// Gives each parameterized instance a readable suffix.
std::string bindingName(const ::testing::TestParamInfo<Binding>& info) {
    return info.param == Binding::clone ? "Clone" : "NoClone";
}

// The first argument of every fileChecked emission, in the order emitted.
std::vector<Result> results(const QSignalSpy& spy) {
    std::vector<Result> out;
    for (const auto& arguments : spy)
        out.push_back(arguments.at(0).value<Result>());
    return out;
}

// What a save of the container writes: reads every byte the lumps hold.
radidu::FormatRegistry::Bytes bytesOf(const TextureContainer& container) {
    // Comparing written bytes compares content whatever the lumps' ids or byte sources are.
    return radidu::FormatRegistry::standard().write(container);
}

// Works on a copy and returns it; at() throws for an index past the end.
TextureContainer renamed(TextureContainer container, std::size_t index = 0,
                         const std::string& name = "EDITED") {
    container.lumps.at(index).setName(name);
    return container;
}

std::shared_ptr<FileSource> sourceOf(const radidu::Lump& lump) {
    // nullptr for a lump that has no directory entry to read from.
    return lump.originalEntry() ? lump.originalEntry()->slice.source() : nullptr;
}

struct FileChangesTest : test::ModelTest {
    DocumentController controller;
    QUndoStack undo;

    // The controller's temporary folder and reset slots give every test the same starting state.
    void SetUp() override {
        fs::create_directory(temp / "tmp");
        controller.setTemporaryFolder(temp / "tmp");
        WADDocument::resetSlotsForTesting();
    }
    void TearDown() override {
        // An empty clone maker undoes bindWith, so later tests are not affected.
        FileSource::setCloneMaker({});
        WADDocument::resetSlotsForTesting();
        // Background work is waited for, then its posted events are delivered, so no check
        // outlives the test's files and model.
        WorkQueues::utility().waitForDone();
        QCoreApplication::sendPostedEvents();
        for (const char* key : {"mapsByFile", "gameByFile"})
            AppSettings::store().remove(QString::fromLatin1(key));
        test::ModelTest::TearDown();
    }

    void bindWith(Binding binding) {
        if (binding == Binding::clone)
            FileSource::setCloneMaker(&FileSource::copyClone);
        else
            FileSource::setCloneMaker([](const fs::path&) { return -1; });
    }

    fs::path wad(const std::string& name, int count = 3, int seed = 1) {
        const auto path = temp / name;
        // Textures come named TEX0, TEX1 and so on, with seed choosing their pixels.
        test::writeWAD(path, test::textures(count, "wad3", "halflife", 16, seed));
        return path;
    }

    // Another program's save: a new file renamed over the old one.
    void replaceByRename(const fs::path& file, int count, int seed) {
        // Writing in the same folder lets fs::rename swap the new file in under the old name.
        const auto beside = file.parent_path() / ".other.tmp";
        test::writeWAD(beside, test::textures(count, "wad3", "halflife", 16, seed));
        fs::rename(beside, file);
    }
    // Another program writing over the same file.
    void rewriteInPlace(const fs::path& file, int count, int seed) {
        const auto bytes =
            radidu::FormatRegistry::standard().write(test::textures(count, "wad3", "halflife", 16, seed));
        // trunc rewrites the existing file's bytes rather than replacing the file.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // The window of an opened file, given its URL as the window does when it is first shown.
    std::unique_ptr<DocumentModel> open(const fs::path& file) {
        auto model = std::make_unique<DocumentModel>(controller.openDocument(file));
        model->setUndoManager(&undo);
        // The URL is set last, as a window does, and that call may start the first check.
        model->setFileURL(file);
        return model;
    }

    // An undoable edit: a texture renamed.
    static void edit(DocumentModel& model, std::size_t index = 0, const std::string& name = "EDITED") {
        // Passing the old container too makes this an undoable step named "Rename".
        model.replaceContainer(renamed(model.container(), index, name), model.container(),
                               QStringLiteral("Rename"));
    }

    // Waits until a check has found `result`.
    static void waitFor(const QSignalSpy& spy, Result result) {
        // Passes once any collected result equals result; gives up after 5 seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::ranges::count(results(spy), result) > 0; }, 5000))
            << "waiting for result " << static_cast<int>(result);
    }
    static void settle(const DocumentModel& model) {
        // Waits up to 5 seconds for no check to be running.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !model.isCheckingFile(); }, 5000));
    }
};

struct BindingTest : FileChangesTest, ::testing::WithParamInterface<Binding> {
    void SetUp() override {
        FileChangesTest::SetUp();
        // Binding is chosen after the base setup, which resets nothing about it.
        bindWith(GetParam());
    }
    // What isBoundToFile() should report for sources read from a file.
    bool boundToClone() const { return GetParam() == Binding::clone; }
};

} // namespace

// Own saves

TEST_P(BindingTest, AnOwnSaveMovesTheUnchangedLumpsOntoTheNewFileKeepingTheirIdentities) {
    const auto file = wad("a.wad");
    const auto model = open(file);
    QSignalSpy checks(model.get(), &DocumentModel::fileChecked);
    // Bound (or, without a clone, known to hold the file's bytes) at open: nothing to check.
    EXPECT_FALSE(model->isCheckingFile());
    const auto opened = model->container();

    edit(*model);
    EXPECT_TRUE(model->hasUnsavedChanges());
    controller.save(model->document());
    // Edited after the save, before its check: stays as it is.
    edit(*model, 2, "LATER");
    const auto later = model->container().lumps[2];

    // After the save's check, lumps 0 and 1 read from the new file under their old ids; lump 2
    // stays the later edit.
    waitFor(checks, Result::movedOntoSave);
    const auto& lumps = model->container().lumps;
    EXPECT_EQ(test::ids(lumps), test::ids(opened.lumps));
    EXPECT_EQ(test::names(lumps), (std::vector<std::string>{"EDITED", "TEX1", "LATER"}));
    for (const std::size_t moved : std::initializer_list<std::size_t>{0, 1}) {
        // Read from the new file, with an entry to be written back byte for byte.
        const auto source = sourceOf(lumps[moved]);
        ASSERT_NE(source, nullptr) << moved;
        EXPECT_NE(source, sourceOf(opened.lumps[1]));
        // Only with a clone are the new sources bound to the file.
        EXPECT_EQ(source->isBoundToFile(), boundToClone());
        EXPECT_FALSE(source->isPending());
    }
    EXPECT_EQ(lumps[2], later);
    EXPECT_TRUE(model->hasUnsavedChanges());
    // The moves add no steps: only the two edits are in the history.
    EXPECT_EQ(undo.count(), 2);

    // Saved again: everything matches the file, and finding it again changes nothing.
    checks.clear();
    controller.save(model->document());
    waitFor(checks, Result::movedOntoSave);
    // The second save includes LATER, so once checked nothing is unsaved.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model->hasUnsavedChanges(); }, 5000));
    EXPECT_EQ(sourceOf(model->container().lumps[2])->isBoundToFile(), boundToClone());
    EXPECT_EQ(model->document()->savedContainer(), model->container());
    checks.clear();
    // Asking again finds the file as the model already has it.
    model->fileMayHaveChanged();
    settle(*model);
    EXPECT_EQ(results(checks).front(), Result::unchanged);

    // The history is the edits', untouched by the moves.
    EXPECT_EQ(undo.count(), 2);
    undo.undo();
    undo.undo();
    // Undoing both edits restores the names the file was opened with.
    EXPECT_EQ(test::names(model->container().lumps), (std::vector<std::string>{"TEX0", "TEX1", "TEX2"}));
}

TEST_P(BindingTest, SavesKeepNoSecondCopyOfTheFileAndUndoingThemAllWritesTheOpenedFileAgain) {
    const auto file = wad("a.wad", 6);
    const auto original = test::readFile(file);
    const auto model = open(file);
    QSignalSpy checks(model.get(), &DocumentModel::fileChecked);
    // Pixel arrays of each mip level, used to compare content across reloads.
    const auto levels = [](const radidu::Lump& lump) {
        std::vector<std::optional<std::vector<std::uint8_t>>> pixels;
        for (const auto& level : lump.mipTexture()->mips)
            pixels.push_back(level.pixelArray());
        return pixels;
    };
    std::vector<decltype(levels(model->container().lumps[0]))> opened;
    for (const auto& lump : model->container().lumps)
        opened.push_back(levels(lump));

    // Each round deletes the current first lump and saves: round 0 leaves 5 of 6, round 2 leaves
    // 3.
    for (int round = 0; round < 3; ++round) {
        model->deleteLumps({model->container().lumps.front().id()});
        checks.clear();
        controller.save(model->document());
        waitFor(checks, Result::movedOntoSave);
        // The saved file, read again to compare, holds none of its bytes in memory: those the window
        // holds already are read from there.
        const auto saved = model->document()->sharedSavedContainer();
        // After round r, 6 - r - 1 lumps remain in the saved container.
        ASSERT_EQ(saved->lumps.size(), opened.size() - static_cast<std::size_t>(round) - 1);
        // The saved container reads from the file, not from bytes kept in memory.
        EXPECT_EQ(sourceOf(saved->lumps.front())->bytesInMemory(), nullptr) << round;
        // The first remaining lump is the one opened at index round + 1.
        EXPECT_EQ(levels(saved->lumps.front()), opened[static_cast<std::size_t>(round) + 1]);
    }

    while (undo.canUndo())
        undo.undo();
    const auto& lumps = model->container().lumps;
    ASSERT_EQ(lumps.size(), opened.size());
    for (std::size_t i = 0; i < lumps.size(); ++i)
        EXPECT_EQ(levels(lumps[i]), opened[i]) << i;
    checks.clear();
    controller.save(model->document());
    waitFor(checks, Result::movedOntoSave);
    // Undoing every delete and saving writes back the opened file byte for byte.
    EXPECT_EQ(test::readFile(file), original);
    EXPECT_FALSE(model->hasUnsavedChanges());
}

// Changes by someone else

TEST_P(BindingTest, AForeignChangeReloadsWithoutEditsAndIsIgnoredWithThem) {
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "edited" : "not edited");
        undo.clear();
        const auto file = wad(edited ? "edited.wad" : "clean.wad");
        const auto model = open(file);
        QSignalSpy checks(model.get(), &DocumentModel::fileChecked);
        edit(*model);
        // Undo leaves history, but nothing unsaved, so the change may be reloaded.
        if (!edited) undo.undo(); // history that leaves nothing unsaved
        const auto before = model->container();

        // No fileMayHaveChanged call here: the test waits for a result, so the model has to notice
        // the replacement itself.
        replaceByRename(file, 5, 9);
        waitFor(checks, edited ? Result::keptEdits : Result::reloaded);
        if (edited) {
            // With edits the foreign change is ignored: content, history and unsaved state stay.
            EXPECT_EQ(model->container(), before);
            EXPECT_EQ(undo.count(), 1);
            EXPECT_TRUE(model->hasUnsavedChanges());
            continue;
        }
        const auto& lumps = model->container().lumps;
        ASSERT_EQ(lumps.size(), 5u);
        // Reloaded from the new file, with new ids and an empty history.
        EXPECT_EQ(bytesOf(model->container()), bytesOf(test::textures(5, "wad3", "halflife", 16, 9)));
        for (const auto& lump : lumps)
            EXPECT_FALSE(test::ids(before.lumps).contains(lump.id()));
        EXPECT_EQ(undo.count(), 0);
        EXPECT_FALSE(model->hasUnsavedChanges());
        // The new lumps are validated in turn.
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->isValidated(); }, 5000));
        EXPECT_EQ(model->document()->snapshot(), model->container());
        EXPECT_EQ(sourceOf(lumps[0])->isBoundToFile(), boundToClone());
    }
}

TEST_P(BindingTest, AnEditMadeWhileTheChangedFileIsReadIsKept) {
    const auto file = wad("a.wad");
    const auto model = open(file);
    QSignalSpy checks(model.get(), &DocumentModel::fileChecked);
    replaceByRename(file, 4, 5);

    // The reload binds what it read; the user edits just then, on the main thread.
    bool edited = false;
    // The reload calls the clone maker off the main thread; BlockingQueuedConnection runs the edit
    // on the model's thread and waits, so the edit lands mid-reload.
    FileSource::setCloneMaker([&](const fs::path& path) {
        QMetaObject::invokeMethod(
            model.get(),
            [&] {
                edit(*model);
                edited = true;
            },
            Qt::BlockingQueuedConnection);
        return boundToClone() ? FileSource::copyClone(path) : -1;
    });
    model->fileMayHaveChanged();
    // The edit made during the read wins: the reload is dropped and its result is keptEdits.
    waitFor(checks, Result::keptEdits);
    EXPECT_TRUE(edited);
    EXPECT_EQ(test::names(model->container().lumps), (std::vector<std::string>{"EDITED", "TEX1", "TEX2"}));
    EXPECT_EQ(undo.count(), 1);
}

TEST_P(BindingTest, AFileThatCouldNotBeBoundAtOpenIsCheckedAtOnceAndChecksNeverOverlap) {
    const auto file = wad("a.wad");
    auto document = std::make_shared<WADDocument>(WADDocument::ReadConfiguration{file, temp / "tmp"});
    // The file changes between reading and binding, so the bound file no longer holds what was
    // read.
    rewriteInPlace(file, 2, 7); // changed between reading and binding
    document->bindFile(file);
    ASSERT_FALSE(document->boundAtOpen());

    DocumentModel model(document);
    model.setUndoManager(&undo);
    QSignalSpy checks(&model, &DocumentModel::fileChecked);
    // Not bound at open, so setting the URL starts a check at once.
    model.setFileURL(file);
    EXPECT_TRUE(model.isCheckingFile());
    // Asked for before the first has decided: it runs after it, and finds what the first reloaded.
    model.fileMayHaveChanged();
    settle(model);
    EXPECT_EQ(results(checks), (std::vector<Result>{Result::reloaded, Result::unchanged}));
    EXPECT_EQ(bytesOf(model.container()), bytesOf(test::textures(2, "wad3", "halflife", 16, 7)));
    EXPECT_EQ(sourceOf(model.container().lumps[0])->isBoundToFile(), boundToClone());
}

// Moves, touches and destructive changes

TEST_P(BindingTest, TheSameContentAtAnotherPlaceIsOnlyRemembered) {
    const auto file = wad("a.wad");
    const auto model = open(file);
    QSignalSpy checks(model.get(), &DocumentModel::fileChecked);
    const auto before = model->container();

    // Touched: the same bytes written again.
    rewriteInPlace(file, 3, 1);
    // The same bytes written again count as unchanged.
    model->fileMayHaveChanged();
    settle(*model);
    // Renamed, and the window told its new place.
    const auto moved = temp / "b.wad";
    fs::rename(file, moved);
    // Telling the model its new place after a rename gives exactly one placeRemembered.
    model->setFileURL(moved);
    settle(*model);
    model->fileMayHaveChanged();
    settle(*model);

    const auto found = results(checks);
    EXPECT_EQ(std::ranges::count(found, Result::placeRemembered), 1);
    for (const auto result : found)
        EXPECT_TRUE(result == Result::unchanged || result == Result::placeRemembered)
            << static_cast<int>(result);
    EXPECT_EQ(found.back(), Result::unchanged);
    EXPECT_EQ(model->container(), before);
}

TEST_P(BindingTest, AFileReplacedTruncatedRewrittenOrDeletedNeverCostsAnEdit) {
    struct Case {
        const char* name;
        std::function<void(FileChangesTest&, const fs::path&)> change;
        Result withoutEdits;
    };
    // Expected results without edits: replacement or rewrite reloads, truncation to 40 bytes fails
    // the read, deletion makes the file unreadable.
    const std::vector<Case> cases = {
        {"replaced by rename", [](FileChangesTest& t, const fs::path& f) { t.replaceByRename(f, 2, 4); },
         Result::reloaded},
        {"rewritten in place", [](FileChangesTest& t, const fs::path& f) { t.rewriteInPlace(f, 2, 4); },
         Result::reloaded},
        {"truncated", [](FileChangesTest&, const fs::path& f) { fs::resize_file(f, 40); },
         Result::readFailed},
        {"deleted", [](FileChangesTest&, const fs::path& f) { fs::remove(f); }, Result::unreadable},
    };
    for (const auto& c : cases) {
        for (const bool edited : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (edited ? ", edited" : ""));
            // Each case and edit state gets its own file, so one case's changes cannot reach the
            // next.
            const auto file = wad(std::string(c.name) + (edited ? "-edited" : "") + ".wad", 3, 2);
            const auto model = open(file);
            QSignalSpy checks(model.get(), &DocumentModel::fileChecked);
            if (edited) edit(*model);
            const auto before = model->container();

            c.change(*this, file);
            model->fileMayHaveChanged();
            settle(*model);
            const auto found = results(checks);
            ASSERT_FALSE(found.empty());
            // Content of someone else is looked at only when there is nothing to lose.
            const Result expected =
                edited && c.withoutEdits != Result::unreadable ? Result::keptEdits : c.withoutEdits;
            EXPECT_EQ(found.front(), expected);
            if (expected == Result::reloaded) {
                EXPECT_EQ(bytesOf(model->container()), bytesOf(test::textures(2, "wad3", "halflife", 16, 4)));
                continue;
            }
            // Every byte of the window's content is still there to save.
            EXPECT_EQ(model->container(), before);
            const auto original = test::textures(3, "wad3", "halflife", 16, 2);
            EXPECT_EQ(bytesOf(model->container()), bytesOf(edited ? renamed(original) : original));
            EXPECT_EQ(model->hasUnsavedChanges(), edited);
        }
    }
}

TEST_P(BindingTest, AHugeFileRenamedOverTheWADNeverStopsTheChecksThatFollow) {
    const auto file = wad("a.wad");
    const auto model = open(file);
    QSignalSpy checks(model.get(), &DocumentModel::fileChecked);
    const auto before = model->container();

    // 64 GiB on paper, with a WAD's signature: reading it whole would fail to allocate.
    const auto huge = temp / ".huge.tmp";
    // 64 << 30 bytes is 64 GiB; the test is skipped where the file system makes no sparse files.
    if (!test::writeSparseFile(huge, "WAD2", std::int64_t{64} << 30))
        GTEST_SKIP() << "the temporary folder's file system makes no sparse files";
    fs::rename(huge, file);
    model->fileMayHaveChanged();
    // The failed read leaves the container as it was.
    waitFor(checks, Result::readFailed);
    EXPECT_EQ(model->container(), before);

    // A good WAD put back is still recognised and taken.
    checks.clear();
    // A later good WAD is still recognised and reloaded, so the failure did not stop further
    // checks.
    replaceByRename(file, 4, 6);
    model->fileMayHaveChanged();
    waitFor(checks, Result::reloaded);
    settle(*model);
    EXPECT_EQ(bytesOf(model->container()), bytesOf(test::textures(4, "wad3", "halflife", 16, 6)));
}

// Runs every BindingTest once bound to a clone and once unbound.
INSTANTIATE_TEST_SUITE_P(FileChanges, BindingTest, ::testing::Values(Binding::clone, Binding::noClone),
                         bindingName);

// Unsaved changes

TEST_F(FileChangesTest, ANeverSavedDocumentAlwaysHasUnsavedChanges) {
    // A document never saved has no saved container to match.
    const auto model = this->model({test::texture("wall", 16, 16)});
    EXPECT_TRUE(model->hasUnsavedChanges());
    model->document()->setSavedContainer(model->container());
    EXPECT_FALSE(model->hasUnsavedChanges());
}

// Binding the model to its file

TEST_F(FileChangesTest, TheGammaFollowsTheFile) {
    const auto remembered = temp / "remembered.wad";
    // A remembered gamma for a path is applied when that path becomes the file URL.
    DocumentModel::viewGammaMemory().set(0.7, remembered);
    const auto first = model({test::texture("wall", 16, 16)});
    first->setFileURL(remembered);
    EXPECT_EQ(first->viewGamma(), 0.7);

    const auto second = model({test::texture("wall", 16, 16)});
    // A gamma set before the first URL is remembered for that URL.
    second->setViewGamma(0.8);
    second->setFileURL(temp / "new.wad");
    EXPECT_EQ(DocumentModel::viewGammaMemory().value(temp / "new.wad"), 0.8);

    const auto third = model({test::texture("wall", 16, 16)});
    // The default gamma is not remembered, so nothing is stored.
    third->setFileURL(temp / "plain.wad");
    EXPECT_EQ(DocumentModel::viewGammaMemory().value(temp / "plain.wad"), std::nullopt);
}

TEST_F(FileChangesTest, TheSameURLAgainDoesNothing) {
    const auto model = this->model({test::texture("wall", 16, 16)});
    model->setFileURL(temp / "a.wad");
    QSignalSpy url(model.get(), &DocumentModel::fileURLChanged);
    QSignalSpy rendering(model.get(), &DocumentModel::renderingChanged);
    QSignalSpy gamma(model.get(), &DocumentModel::viewGammaChanged);
    // Remembered only after the first URL, and the same URL again neither reloads it nor emits
    // anything, so gamma stays 1.0.
    DocumentModel::viewGammaMemory().set(0.5, temp / "a.wad");
    model->setFileURL(temp / "a.wad");
    EXPECT_EQ(url.count() + rendering.count() + gamma.count(), 0);
    EXPECT_EQ(model->viewGamma(), 1.0);
}

TEST_F(FileChangesTest, ADecalWADNameSwitchesOnlyTheDecalFlag) {
    const auto model = this->model({test::texture("{logo", 16, 16)}, "halflife");
    QSignalSpy rendering(model.get(), &DocumentModel::renderingChanged);
    // The name "decals.wad" turns the decal flag on; each switch emits renderingChanged once and
    // leaves profile and gamma alone.
    model->setFileURL(temp / "decals.wad");
    EXPECT_TRUE(model->rendering().isDecalWAD());
    model->setFileURL(temp / "other.wad");
    EXPECT_FALSE(model->rendering().isDecalWAD());
    EXPECT_EQ(rendering.count(), 2);
    EXPECT_EQ(model->rendering().profile().id(), "halflife");
    EXPECT_EQ(model->rendering().gamma(), 1.0);
}

TEST_F(FileChangesTest, AFirstURLBringsGammaThenGameThenDecalFlagThenMapsThenTheFileCheck) {
    // Not parameterized, so the binding is set here.
    bindWith(Binding::noClone);
    struct Case {
        const char* file;
        const char* format;
        const char* game;
        std::optional<std::string> tag;
        std::vector<std::string> trace;
    };
    // Expected signal order: decals.wad has no tag, so no profileChanged; tagged.wad's hexen2 tag
    // switches the game from quake. Every trace ends with maps remembered and a check running.
    const std::vector<Case> cases = {
        {"decals.wad",
         "wad3",
         "halflife",
         std::nullopt,
         {"gamma: gamma halflife", "rendering: gamma halflife decal",
          "after: gamma halflife decal maps check"}},
        {"tagged.wad",
         "wad2",
         "quake",
         "hexen2",
         {"gamma: gamma quake", "profile: gamma hexen2", "rendering: gamma hexen2",
          "after: gamma hexen2 maps check"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto file = temp / c.file;
        test::writeWAD(file, test::textures(3, c.format, c.game));
        auto document = std::make_shared<WADDocument>(WADDocument::ReadConfiguration{file, temp / "tmp"});
        // Rewritten after reading, so the bound file differs and the first URL must check it.
        test::writeWAD(file, test::textures(2, c.format, c.game, 16, 3));
        document->bindFile(file); // no longer the content read: the first URL must check it
        if (c.tag) texelforgekit::GameTag::write(*c.tag, file);
        DocumentModel::viewGammaMemory().set(0.7, file);
        DocumentModel model(document);
        model.setConnectedMaps(
            {ConnectedMap{temp / "start.bsp", std::nullopt, QStringLiteral("unread"), std::nullopt}});
        // Clearing the maps entry means " maps" in a trace shows setFileURL stored it.
        DocumentModel::mapsMemory().set(std::nullopt, file);

        std::vector<std::string> trace;
        // A short text of the model's state at the moment each signal is sent.
        const auto state = [&] {
            return std::string(model.viewGamma() == 0.7 ? "gamma " : "") + model.profile().id() +
                   (model.rendering().isDecalWAD() ? " decal" : "") +
                   (DocumentModel::mapsMemory().value(file) ? " maps" : "") +
                   (model.isCheckingFile() ? " check" : "");
        };
        QObject::connect(&model, &DocumentModel::viewGammaChanged,
                         [&] { trace.push_back("gamma: " + state()); });
        QObject::connect(&model, &DocumentModel::profileChanged,
                         [&] { trace.push_back("profile: " + state()); });
        QObject::connect(&model, &DocumentModel::renderingChanged,
                         [&] { trace.push_back("rendering: " + state()); });
        // The whole sequence, up to starting the check, happens within this one call.
        model.setFileURL(file);
        trace.push_back("after: " + state());
        EXPECT_EQ(trace, c.trace);
        // The check must end before the next case reuses the folder or teardown runs.
        settle(model);
    }
}
