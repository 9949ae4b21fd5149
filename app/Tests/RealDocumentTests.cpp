// Real WADs of other tools through the document object and its window model: saved unchanged, edited,
// saved, read back, and undone.

#include "Document/DocumentController.h"
#include "Document/DocumentModel.h"
#include "ModelFixtures.h"
#include "SharedData.h"
#include "TestSupport.h"

#include "RADIdu/Formats/FormatRegistry.h"

#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace texelforge;
namespace fs = std::filesystem;

namespace {

// Slots are reset before and after each test. TearDown first waits for the utility queue and
// delivers the events its work posted, so nothing left over from a test reaches the slots after
// they are reset.
struct RealDocument : test::ModelTest {
    void SetUp() override { WADDocument::resetSlotsForTesting(); }
    void TearDown() override {
        WorkQueues::utility().waitForDone();
        QCoreApplication::sendPostedEvents();
        WADDocument::resetSlotsForTesting();
        test::ModelTest::TearDown();
    }
};

// Reads the saved file back through the standard format registry, not the model, so the names
// checked are what was actually written to disk.
std::vector<std::string> namesIn(const fs::path& file) {
    return test::names(radidu::FormatRegistry::standard().read(test::readFile(file)).lumps);
}

} // namespace

TEST_F(RealDocument, EveryRealWADSavesUnchangedByteForByteAndEditsUndoBackToIt) {
    SKIP_WITHOUT_SHARED_DATA("wad2");
    // The test skips only when no wad2 files are shared; the wad3 files are simply added to the
    // same run.
    auto files = radidu::testing::sharedFiles("wad2");
    const auto wad3 = radidu::testing::sharedFiles("wad3");
    files.insert(files.end(), wad3.begin(), wad3.end());
    ASSERT_FALSE(files.empty());
    for (const auto& original : files) {
        SCOPED_TRACE(original.filename().string());
        // Each file gets its own folder, named after its stem, with a temporary folder inside for
        // the controller.
        const auto folder = temp / original.stem();
        fs::create_directories(folder / "tmp");
        // Never the shared file itself.
        const auto file = folder / original.filename();
        fs::copy_file(original, file);
        const auto bytes = test::readFile(original);

        DocumentController controller;
        controller.setTemporaryFolder(folder / "tmp");
        const auto document = controller.openDocument(file);
        DocumentModel model(document);
        QUndoStack undo;
        model.setUndoManager(&undo);
        model.setFileURL(file);
        // Waits up to 5000 ms for the model to finish checking the file. A timeout fails the
        // expectation, but the run goes on.
        const auto settle = [&] {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !model.isCheckingFile(); }, 5000));
        };
        settle();

        // Saving with no edits must reproduce the original bytes exactly.
        controller.save(document);
        settle();
        EXPECT_EQ(test::readFile(file), bytes) << "saved unchanged";

        // A texture renamed, and another lump deleted where there is one.
        const auto lumps = model.container().lumps;
        ASSERT_FALSE(lumps.empty());
        // A WAD of pictures (gfx.wad) has no texture: its first lump then.
        auto texture = std::find_if(lumps.begin(), lumps.end(),
                                    [](const radidu::Lump& lump) { return lump.mipTexture() != nullptr; });
        if (texture == lumps.end()) texture = lumps.begin();
        auto expected = test::names(lumps);
        const std::string newName = "zz_renamed";
        // A falsy result means the name is accepted. The assertion stops this file if the name is
        // refused.
        ASSERT_FALSE(model.renameProblem(texture->id(), newName)) << "no valid new name";
        // For a texture at index 3, expected[3] becomes "zz_renamed".
        expected[static_cast<std::size_t>(texture - lumps.begin())] = newName;
        model.rename(texture->id(), newName);
        if (lumps.size() > 1) {
            // The renamed lump is never the deleted one. With five lumps and the texture at 0,
            // lump 4 goes; with the texture at 2, lump 0 goes.
            const auto& deleted = texture == lumps.begin() ? lumps.back() : lumps.front();
            // The deleted lump's index comes from its pointer distance into the copied vector.
            expected.erase(expected.begin() + (&deleted - lumps.data()));
            model.deleteLumps({deleted.id()});
        }
        controller.save(document);
        settle();
        EXPECT_EQ(namesIn(file), expected);

        // Undone: the file's bytes come back exactly.
        while (undo.canUndo())
            undo.undo();
        controller.save(document);
        settle();
        EXPECT_EQ(test::readFile(file), bytes) << "saved after undoing";
        controller.close(document);
    }
}
