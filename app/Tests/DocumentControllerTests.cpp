/*
 * Exercises DocumentController, which opens WAD files into shared WADDocument objects, keeps one
 * document per file, saves them in the foreground or on work queues, reverts and closes them. Each
 * test starts from a three-texture WAD with mode 0640 and a temporary folder handed to the
 * controller; edits are made with dropLast, which removes the last lump. FilePlacement's test
 * fault hook makes chosen steps of placing a file fail, and the tests then check that the file on
 * disk, the saved state, the file URL and the folder's contents are left as they were. Background
 * saves are awaited by polling the event loop until their completions have run.
 */
#include "AnotherProgramsLock.h"
#include "Document/DocumentController.h"
#include "Document/DocumentError.h"
#include "Platform/FileError.h"
#include "Platform/FilePlacement.h"
#include "Support/WorkQueues.h"
#include "TestSupport.h"
#include "TexelforgeKit/Games/GameTag.h"
#include "WADFixtures.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

using namespace texelforge;
using radidu::GameProfileRegistry;
using test::TempFolder;
namespace fs = std::filesystem;

namespace {

struct ControllerTest : ::testing::Test {
    TempFolder temp;
    DocumentController controller;
    // Declared after temp, so temp already exists when this path is built.
    fs::path file = temp / "textures.wad";

    void SetUp() override {
        fs::create_directory(temp / "tmp");
        // The controller gets its own folder for temporary files, so a failed save's leftovers
        // would show up when the test folder is listed.
        controller.setTemporaryFolder(temp / "tmp");
        // Reset before and after each test so no test sees WADDocument slots left by another.
        WADDocument::resetSlotsForTesting();
        test::writeWAD(file, test::textures(3));
        ::chmod(file.c_str(), 0640);
    }
    void TearDown() override {
        // Clears the fault hook so a failing step cannot reach the next test.
        FilePlacement::setFaultForTesting({});
        WADDocument::resetSlotsForTesting();
    }

    radidu::TextureContainer onDisk(const fs::path& path) const {
        // Parses the bytes on disk, apart from any open document.
        return radidu::FormatRegistry::standard().read(test::readFile(path));
    }
};

// Drops the last lump: an edit as the window's model would write it.
void dropLast(WADDocument& document) {
    auto container = document.snapshot();
    container.lumps.pop_back();
    document.setStorage(container);
}

} // namespace

TEST_F(ControllerTest, NewDocumentsAreUntitledAndTakeHandedContent) {
    const auto plain = controller.newDocument();
    // An untitled document has no file URL.
    EXPECT_EQ(controller.fileURL(plain), std::nullopt);
    const auto& registry = GameProfileRegistry::standard();
    const auto handed =
        controller.newDocument({WADDocument::InitialContent::Empty{registry.profile("halflife")}});
    EXPECT_EQ(handed->chosenGame(), "halflife");
    EXPECT_TRUE(handed->hasInitialContent());
    EXPECT_EQ(controller.documents(), (std::vector{plain, handed}));
}

TEST_F(ControllerTest, OpeningReadsAndBindsAndFindsAnOpenDocument) {
    const auto document = controller.openDocument(file);
    EXPECT_EQ(controller.fileURL(document), file);
    EXPECT_EQ(document->snapshot().lumps.size(), 3u);
    EXPECT_FALSE(document->hasPendingSource());
    EXPECT_TRUE(document->boundAtOpen());
    // A path with a . component names the same file, so the open document comes back instead of a
    // second one.
    EXPECT_EQ(controller.openDocument(temp.path() / "." / "textures.wad"), document);
    EXPECT_EQ(controller.documents().size(), 1u);

    EXPECT_THROW(controller.openDocument(temp / "missing.wad"), FileError);
    test::writeFile(temp / "text.wad", std::string("hello"));
    // A file that exists but is not a WAD fails with DocumentError rather than FileError, and
    // neither failure adds a document.
    EXPECT_THROW(controller.openDocument(temp / "text.wad"), DocumentError);
    EXPECT_EQ(controller.documents().size(), 1u);
}

TEST_F(ControllerTest, SavingPutsTheFileInPlaceAndThenCountsItAsSaved) {
    const auto document = controller.openDocument(file);
    dropLast(*document);
    document->setChosenGame("halflife");
    controller.save(document);

    EXPECT_EQ(onDisk(file).lumps.size(), 2u);
    EXPECT_EQ(document->savedContainer(), document->snapshot());
    // The save is also recorded under the file's content key.
    EXPECT_EQ(document->ownSave(WADDocument::contentKey(file)), document->snapshot());
    struct stat st {};
    ::stat(file.c_str(), &st);
    // The replaced file keeps the 0640 mode set in SetUp.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Probes the attribute first; where the file system refuses user extended attributes the game
    // tag cannot be stored, so the last check is skipped.
    if (::getxattr(file.c_str(), texelforgekit::GameTag::attributeName, nullptr, 0) < 0 && errno == ENOTSUP)
        GTEST_SKIP() << "this file system refuses user. extended attributes";
    EXPECT_EQ(texelforgekit::GameTag::read(file), "halflife");
}

TEST_F(ControllerTest, ASaveThatFailsToLandChangesNeitherTheFileNorTheSavedState) {
    const auto document = controller.openDocument(file);
    const auto before = test::readFile(file);
    const auto saved = document->savedContainer();
    dropLast(*document);
    // Only the rename step fails, with EIO; every other step returns 0 and goes ahead.
    FilePlacement::setFaultForTesting(
        [](FilePlacement::Step step) { return step == FilePlacement::Step::rename ? EIO : 0; });

    EXPECT_THROW(controller.save(document), FileError);
    EXPECT_EQ(test::readFile(file), before);
    EXPECT_EQ(document->savedContainer(), saved);
    EXPECT_NE(document->savedContainer(), document->snapshot());
    // No leftover file remains beside the original.
    EXPECT_EQ(test::fileNames(temp.path()), (std::vector<std::string>{"textures.wad", "tmp"}));
}

TEST_F(ControllerTest, SaveAsWritesTheNewFileAndMakesItTheDocuments) {
    const auto document = controller.openDocument(file);
    const auto before = test::readFile(file);
    dropLast(*document);
    const auto copy = temp / "copy.wad";
    controller.saveAs(document, copy);
    EXPECT_EQ(controller.fileURL(document), copy);
    EXPECT_EQ(onDisk(copy).lumps.size(), 2u);
    // Save As leaves the old file's bytes as they were.
    EXPECT_EQ(test::readFile(file), before);
    EXPECT_EQ(document->savedContainer(), document->snapshot());
}

TEST_F(ControllerTest, RevertReadsTheFileIntoANewDocument) {
    const auto document = controller.openDocument(file);
    dropLast(*document);
    // Revert returns a fresh document read from disk, and it replaces the edited one in the
    // controller's list.
    const auto reverted = controller.revert(document);
    EXPECT_NE(reverted, document);
    EXPECT_EQ(reverted->snapshot().lumps.size(), 3u);
    EXPECT_EQ(controller.documents(), std::vector{reverted});
    EXPECT_EQ(controller.fileURL(reverted), file);

    controller.close(reverted);
    EXPECT_TRUE(controller.documents().empty());
}

TEST_F(ControllerTest, ADocumentReadMeanwhileGivesWayToTheOneAlreadyOpen) {
    // read is static: it parses the file without registering a document.
    const auto read = DocumentController::read(file, temp / "tmp");
    EXPECT_TRUE(controller.documents().empty()) << "reading adds nothing";
    const auto open = controller.openDocument(file);
    // Adding the read result under an equivalent path yields the document already open, and the
    // list still holds one.
    EXPECT_EQ(controller.addRead(read, temp.path() / "." / "textures.wad"), open);
    EXPECT_EQ(controller.documents(), std::vector{open});
    EXPECT_EQ(controller.find(file), open);
    EXPECT_EQ(controller.find(temp / "other.wad"), nullptr);
}

TEST_F(ControllerTest, BackgroundSavesRunOneAfterAnotherAndRecordTheirFile) {
    const auto document = controller.openDocument(file);
    QSignalSpy moved(&controller, &DocumentController::fileURLChanged);
    std::vector<std::string> finished;
    dropLast(*document);
    // nullopt saves to the document's own file; the second call gives a new place.
    controller.saveInBackground(document, std::nullopt, WorkQueues::userInitiated(),
                                [&](std::exception_ptr failure) {
                                    EXPECT_FALSE(failure);
                                    finished.push_back("save");
                                });
    const auto copy = temp / "copy.wad";
    controller.saveInBackground(document, copy, WorkQueues::userInitiated(), [&](std::exception_ptr failure) {
        EXPECT_FALSE(failure);
        finished.push_back("save as");
    });
    // Taken when the second save starts, after the first ended.
    dropLast(*document);
    // Work is still queued, so the document counts as saving.
    EXPECT_TRUE(controller.isSaving(document));
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.size() == 2; }, 10000));

    EXPECT_EQ(finished, (std::vector<std::string>{"save", "save as"}));
    EXPECT_FALSE(controller.isSaving(document));
    EXPECT_EQ(onDisk(file).lumps.size(), 2u);
    // The copy holds one lump because the second save took the content after the second dropLast:
    // 3 minus 2.
    EXPECT_EQ(onDisk(copy).lumps.size(), 1u);
    EXPECT_EQ(controller.fileURL(document), copy);
    // Only the save to a new place changes the URL, so the signal fires once.
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(document->savedContainer(), document->snapshot());
}

TEST_F(ControllerTest, ABackgroundSaveThatFailsHandsTheErrorToItsCompletion) {
    const auto document = controller.openDocument(file);
    const auto saved = document->savedContainer();
    dropLast(*document);
    FilePlacement::setFaultForTesting(
        [](FilePlacement::Step step) { return step == FilePlacement::Step::sync ? EIO : 0; });
    std::exception_ptr failure;
    bool finished = false;
    controller.saveInBackground(document, temp / "copy.wad", WorkQueues::userInitiated(),
                                [&](std::exception_ptr error) {
                                    failure = error;
                                    finished = true;
                                });
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 10000));
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), FileError);
    EXPECT_EQ(document->savedContainer(), saved);
    EXPECT_EQ(controller.fileURL(document), file);
    // No half-written copy is left behind.
    EXPECT_FALSE(fs::exists(temp / "copy.wad"));
}

TEST_F(ControllerTest, AStoppedSaveStopsWhereItsWriteInPlaceWaitsForAnotherProgram) {
    const auto document = controller.openDocument(file);
    const auto saved = document->savedContainer();
    dropLast(*document);
    // Once the save holds the file's lock, another program puts its own file at the name, whose lock it holds
    // (`flock other.wad …`); the folder refuses the save's new file, so the save writes the file in place.
    const auto other = temp / "other.wad";
    test::writeWAD(other, test::textures(5));
    const auto otherBytes = test::readFile(other);
    // Holds a lock on other.wad as another program would, so a write in place must wait for it.
    test::AnotherProgramsLock holder(other);
    ASSERT_TRUE(holder.held());
    // At the create step, moves other.wad onto textures.wad and then refuses with EACCES; every
    // other step goes ahead.
    FilePlacement::setFaultForTesting([&](FilePlacement::Step step) {
        if (step != FilePlacement::Step::create) return 0;
        ::rename(other.c_str(), file.c_str());
        return EACCES;
    });
    // The signal's second argument is a flag, checked below for each emission.
    QSignalSpy waits(&controller, &DocumentController::saveWaits);
    std::exception_ptr failure;
    bool finished = false;
    controller.saveInBackground(document, std::nullopt, WorkQueues::userInitiated(),
                                [&](std::exception_ptr error) {
                                    failure = error;
                                    finished = true;
                                });

    // The save says that it waits, and stops at once when told.
    EXPECT_TRUE(QTest::qWaitFor([&] { return waits.count() == 1; }, 10000));
    // Stopping ends the wait while the lock is still held.
    controller.stopSaves(document);
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 10000));
    holder.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished && waits.count() == 2; }, 10000));
    // The first emission reports waiting, the second its end.
    EXPECT_EQ(waits.at(0).at(1).toBool(), true);
    EXPECT_EQ(waits.at(1).at(1).toBool(), false);
    ASSERT_TRUE(failure);
    // A stopped save ends with DocumentController::SaveStopped rather than a file error.
    EXPECT_THROW(std::rethrow_exception(failure), DocumentController::SaveStopped);
    // Nothing changed: the other program's file, the document's saved state and its edit.
    EXPECT_EQ(test::readFile(file), otherBytes);
    EXPECT_EQ(test::fileNames(temp.path()), (std::vector<std::string>{"textures.wad", "tmp"}));
    EXPECT_EQ(document->savedContainer(), saved);
    EXPECT_EQ(document->snapshot().lumps.size(), 2u);
}
