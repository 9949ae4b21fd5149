/*
 * Tests how DocumentModel starts imports: mixed drops of maps and pictures through beginImport,
 * replacing one texture with beginReplace, pasting clipboard data, and NewFromBSP building a new
 * document through a DocumentController. Map textures are committed first as one undo step, and
 * the pictures then open an import session. Reading runs in the background, so each test polls
 * with QTest::qWaitFor on the undo stack, pendingInsertion or importSession. A drop folder handed
 * to beginImport is checked to be deleted when the import ends with nothing to show or is
 * cancelled, and otherwise to be owned by the session.
 */
#include "Document/DocumentController.h"
#include "Document/DocumentModel.h"
#include "Import/ImportSession.h"
#include "Import/NewFromBSP.h"
#include "ImportFixtures.h"
#include "MapFixtures.h"
#include "ModelFixtures.h"

#include <QMimeData>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <filesystem>

using namespace texelforge;
using radidu::Lump;
using test::ModelTest;
using test::names;
namespace fs = std::filesystem;

namespace {

// Every model made by editable records its commands on this one stack, so tests can read
// undo.count() and undoText() from the fixture.
struct DocumentModelImportEntryTests : ModelTest {
    QUndoStack undo;

    // Lets queued import work run out before the base teardown runs.
    void TearDown() override {
        test::settle();
        ModelTest::TearDown();
    }

    std::unique_ptr<DocumentModel> editable(std::vector<Lump> lumps) {
        auto made = model(std::move(lumps));
        made->setUndoManager(&undo);
        return made;
    }

    // Writes a BSP29 file built from the given texture records to temp/name and wraps that path as
    // a file source.
    ImportSource map(const std::string& name, const std::vector<test::MapTexture>& textures) {
        return ImportSource::file(test::writeBytes(temp / name, test::bsp29(textures)));
    }

    ImportSource picture(const std::string& name) {
        return ImportSource::file(test::writePicture(temp / name));
    }

    // Waits for the session the import opens and for its reading.
    static std::shared_ptr<ImportSession> loadedSession(DocumentModel& model) {
        // Polls for up to 20 s until a session exists and has finished reading. On timeout the
        // failed EXPECT is recorded and the current session, possibly null, is still returned.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return model.importSession() && !model.importSession()->isLoading(); }, 20000));
        return model.importSession();
    }
};

} // namespace

// The sources interleave pictures a, b, c with two maps. The expected result is that the map
// textures sky1 and lava follow the existing wall as one "Import 2 Textures" step, and a, b, c
// form an add session in their given order. The second pass adds a record with no third field, and
// that texture brings up a map note.
TEST_F(DocumentModelImportEntryTests, MapTexturesComeFirstThenTheNoteThenThePictures) {
    for (const bool withNote : {false, true}) {
        // A fresh stack and model on each pass, so the wait for count 1 means exactly this pass's
        // map step.
        QUndoStack steps;
        auto model = ModelTest::model({test::mipmapped("wall", 16)});
        model->setUndoManager(&steps);
        std::vector<test::MapTexture> second{{"lava", 16, 2}};
        if (withNote) second.push_back({"missing", 16, std::nullopt});
        model->beginImport({picture("a.png"), map("one.bsp", {{"sky1", 16, 1}}), picture("b.png"),
                            map("MAP.BSP", second), picture("c.png")});
        ASSERT_TRUE(QTest::qWaitFor([&] { return steps.count() == 1; }, 20000)) << withNote;
        EXPECT_EQ(steps.undoText(), "Import 2 Textures");
        EXPECT_EQ(names(model->container().lumps), (std::vector<std::string>{"wall", "sky1", "lava"}));
        if (withNote) {
            ASSERT_TRUE(model->mapNote());
            EXPECT_EQ(model->mapNote()->title, "2 textures were added");
            // After settling there is still no session while the note is up. The pictures' session
            // opens only once the note is dismissed below.
            test::settle();
            EXPECT_FALSE(model->importSession());
            model->dismissMapNote();
            EXPECT_FALSE(model->mapNote());
        }
        const auto session = loadedSession(*model);
        ASSERT_TRUE(session);
        EXPECT_TRUE(session->purpose().isAdd());
        EXPECT_EQ(test::itemNames(*session), (std::vector<std::string>{"a", "b", "c"}));
    }
}

// The existing sky1 differs from the map's sky1, so the insertion waits on a conflict. Cancelling
// it ends the whole import: the pending picture is dropped, the drop folder is deleted, the lumps
// are unchanged and no undo step is recorded.
TEST_F(DocumentModelImportEntryTests, ACancelledConflictEndsTheWholeImportAndItsFolder) {
    auto model = editable({test::mipmapped("sky1", 16, {5})});
    const auto folder = temp / "TexelforgeDrop-1";
    test::writePicture(folder / "a.png");
    model->beginImport({map("one.bsp", {{"sky1", 16, 1}}), ImportSource::file(folder / "a.png")}, folder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->pendingInsertion().has_value(); }, 20000));
    model->cancelInsertion();
    test::settle();
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(model->importSession());
    EXPECT_EQ(names(model->container().lumps), std::vector<std::string>{"sky1"});
    EXPECT_EQ(undo.count(), 0);

    // The window closed while its maps were read: the folder goes too.
    test::writePicture(folder / "a.png");
    model->beginImport({map("two.bsp", {{"lava", 16, 1}}), ImportSource::file(folder / "a.png")}, folder);
    // Destroys the model before the map has been read.
    model.reset();
    test::settle();
    EXPECT_FALSE(fs::exists(folder));
}

// Walls is empty and Floors holds only a text file, so neither has an importable image. One folder
// is named in the alert, two get the plural wording, and an empty source list gives no alert. In
// every case no session opens and the drop folder is removed.
TEST_F(DocumentModelImportEntryTests, FoldersWithoutPicturesAreNamedInTheAlert) {
    auto model = editable({});
    fs::create_directories(temp / "Walls");
    fs::create_directories(temp / "Floors");
    test::writeFile(temp / "Floors" / "notes.txt", std::string("words"));
    const auto folder = temp / "TexelforgeDrop-2";
    fs::create_directories(folder);
    struct Case {
        std::vector<ImportSource> sources;
        std::optional<QString> alert;
    };
    const Case cases[] = {
        {{ImportSource::file(temp / "Walls")},
         "The folder “Walls” contains no images Texelforge can import."},
        {{ImportSource::file(temp / "Walls"), ImportSource::file(temp / "Floors")},
         "The selected folders contain no images Texelforge can import."},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        // Clears the alert left by the previous case, so an alert of nullopt is a real result.
        model->setImportAlert(std::nullopt);
        // Recreated each time, because every case expects it to be gone afterwards.
        fs::create_directories(folder);
        model->beginImport(c.sources, folder);
        test::settle();
        EXPECT_EQ(model->importAlert(), c.alert);
        EXPECT_FALSE(model->importSession());
        EXPECT_FALSE(fs::exists(folder));
    }

    // A folder with pictures: the session knows what was skipped, and owns the folder.
    test::writePicture(temp / "Floors" / "tile.png");
    // Floors now holds tile.png beside notes.txt. The text file is the one skipped item, the
    // picture's item records Floors as its folder, and the session takes over the drop folder.
    fs::create_directories(folder);
    model->beginImport({ImportSource::file(temp / "Floors")}, folder);
    const auto session = loadedSession(*model);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->skippedCount(), 1);
    EXPECT_EQ(session->items().front().folder, "Floors");
    EXPECT_EQ(session->temporaryFolder(), folder);
}

// A null UUID and the id of the opaque palette lump both open no session. Replacing brick names
// the single item "brick" rather than after the picture file. After completion, the lump keeps its
// id and name while its payload changes, under the undo text "Replace Image".
TEST_F(DocumentModelImportEntryTests, AReplacementKeepsTheTexturesNameAndId) {
    auto model = editable({test::mipmapped("brick", 16), test::opaque("palette", 768)});
    const Lump brick = model->container().lumps[0];
    model->beginReplace(radidu::UUID(), picture("x.png"));
    model->beginReplace(model->container().lumps[1].id(), picture("x.png"));
    EXPECT_FALSE(model->importSession());

    model->beginReplace(brick.id(), picture("Photo Of Stones.png"));
    const auto session = loadedSession(*model);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->purpose(), ImportSession::Purpose::replace(brick.id()));
    EXPECT_EQ(test::itemNames(*session), std::vector<std::string>{"brick"});
    ASSERT_TRUE(test::waitFor(model->completeImport(session)));
    const Lump& replaced = model->container().lumps[0];
    EXPECT_EQ(replaced.id(), brick.id());
    EXPECT_EQ(replaced.name(), "brick");
    EXPECT_NE(replaced.payload(), brick.payload());
    EXPECT_EQ(undo.undoText(), "Replace Image");
}

// The clipboard offers a 32×32 TIFF and a 16×16 PNG, but only one item results. Its width of 16
// shows that the PNG data was the one read. The item's name replaces the source name's space with
// an underscore.
TEST_F(DocumentModelImportEntryTests, PastedPictureDataBecomesOnePicture) {
    auto model = editable({});
    QMimeData data;
    data.setData("image/tiff", test::encoded(test::picture(32, 32), "TIFF"));
    data.setData("image/png", test::encoded(test::picture(16, 16)));
    model->paste(&data);
    const auto session = loadedSession(*model);
    ASSERT_TRUE(session);
    ASSERT_EQ(session->items().size(), 1u);
    EXPECT_EQ(session->items()[0].sourceName, "pasted image");
    EXPECT_EQ(session->items()[0].name, "pasted_image");
    EXPECT_EQ(session->items()[0].width, 16);

    // Seven plain importable types. The folder type and the BSP type are checked in the wider list
    // that includes folders.
    EXPECT_EQ(DocumentModel::importableTypes().size(), 7u);
    for (const QString& type : {QString("inode/directory"), QString("application/x-texelforge-bsp")})
        EXPECT_TRUE(DocumentModel::importableTypesAndFolders().contains(type)) << type.toStdString();
}

// Skipped when the shared maps are absent. Two real maps become one document, its initial content
// is added to a window, and every texture that MapImport::read finds in both maps ends up present.
// The second run, with an empty map and a missing file, makes no document and raises one alert
// giving both reasons.
TEST_F(DocumentModelImportEntryTests, NewFromBSPMakesOneWindowOfBothMapsOrSaysWhy) {
    const fs::path shared = TEXELFORGE_SHARED_DATA "/bsp";
    if (!fs::is_directory(shared)) GTEST_SKIP() << "no shared maps at " << shared;
    DocumentController controller;
    // Documents made by the controller keep their working files under this test's temp folder.
    controller.setTemporaryFolder(temp.path());
    std::vector<MapNote> alerts;
    const auto alert = [&alerts](MapNote note) { alerts.push_back(std::move(note)); };

    NewFromBSP::run({shared / "compiled_librequake_b_bh10_q1.bsp", shared / "ericw_q1_cube.bsp"}, controller,
                    alert);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.documents().size() == 1; }, 20000));
    const auto document = controller.documents().front();
    DocumentModel window(document);
    // takeInitialContent holds the textures read from the maps, which the window adds as its
    // content.
    window.add(*document->takeInitialContent());
    // Both maps carry a "skip" of their own: the conflict sheet asks, and both are kept.
    if (window.pendingInsertion()) window.resolveConflict(ConflictChoice::keepBoth, true);
    const auto lumps = names(window.container().lumps);
    // The count is compared with a direct read of the same two files, so keepBoth must have kept
    // every texture.
    EXPECT_EQ(lumps.size(),
              MapImport::read({shared / "compiled_librequake_b_bh10_q1.bsp", shared / "ericw_q1_cube.bsp"})
                  .textures.size());
    EXPECT_NE(std::find(lumps.begin(), lumps.end(), "hp15_side"), lumps.end());
    EXPECT_NE(std::find(lumps.begin(), lumps.end(), "orangestuff8"), lumps.end());
    EXPECT_EQ(window.profile().id(), "quake");
    EXPECT_TRUE(alerts.empty());

    NewFromBSP::run({shared / "sledge_aaa.bsp", temp / "missing.bsp"}, controller, alert);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.empty(); }, 20000));
    EXPECT_EQ(controller.documents().size(), 1u);
    EXPECT_EQ(alerts.front().title, "No textures were added");
    EXPECT_EQ(alerts.front().message,
              "“missing.bsp” couldn’t be read.\n\n“sledge_aaa.bsp” contains no textures.");
}
