/*
 * Tests DocumentModel::completeImport, which waits for an import session attached to the window to
 * convert its loaded pictures, then adds the textures or replaces one in a single undo step. The
 * fixture writes pictures into the temporary folder, builds a session from the model's profile and
 * existing names, attaches it to the model and waits for loading before completion is asked for.
 * The cases are pictures deleted between loading and converting, cancelled or superseded sessions,
 * replacement with the same or a new picture, and replacement of a texture deleted while the
 * session was open.
 */
#include "Document/DocumentModel.h"
#include "Import/ImportSession.h"
#include "ImportFixtures.h"
#include "ModelFixtures.h"
#include "WADFixtures.h"

#include "TexelforgeKit/Imaging/ImageBridge.h"

#include "RADIdu/Imaging/TextureConverter.h"

#include <QUndoStack>

#include <gtest/gtest.h>

#include <filesystem>

using namespace texelforge;
using radidu::Lump;
using radidu::UUID;
using test::ModelTest;
using test::names;
namespace fs = std::filesystem;

namespace {

struct DocumentModelImportCompletionTests : ModelTest {
    QUndoStack undo;

    void TearDown() override {
        // Outstanding work is settled before the base fixture tears down.
        test::settle();
        ModelTest::TearDown();
    }

    std::unique_ptr<DocumentModel> editable(std::unique_ptr<DocumentModel> made) {
        // Attaching the fixture's stack lets tests read the names and counts of the steps an
        // import pushes.
        made->setUndoManager(&undo);
        return made;
    }

    // A session of the window, loaded with the pictures.
    std::shared_ptr<ImportSession> opened(DocumentModel& model, const std::vector<std::string>& files,
                                          ImportSession::Purpose purpose = ImportSession::Purpose::add(),
                                          std::optional<std::string> fixedName = std::nullopt) {
        std::vector<ImportSource> sources;
        for (const auto& file : files)
            sources.push_back(ImportSource::file(test::writePicture(temp / file)));
        auto session = std::make_shared<ImportSession>(purpose, model.profilePointer(), model.existingNames(),
                                                       radidu::ImportOptions());
        // The session is attached before loading; completion acts only on the window's current
        // session, as the superseded case shows.
        model.setImportSession(session);
        EXPECT_TRUE(test::waitFor(session->load(sources, fixedName)));
        return session;
    }

    static void complete(DocumentModel& model, std::shared_ptr<ImportSession> session) {
        // ASSERT in a void helper only returns from the helper; the calling test goes on.
        ASSERT_TRUE(test::waitFor(model.completeImport(std::move(session))));
    }
};

} // namespace

TEST_F(DocumentModelImportCompletionTests, PicturesThatCanNoLongerBeReadAreLeftOutAndNamed) {
    auto model = editable(ModelTest::model({test::mipmapped("wall", 16)}));
    auto session = opened(*model, {"a.png", "b.png", "c.png"});
    // b.png vanishes after loading, so converting it fails. All three are attempted, a and c are
    // appended after wall, and the undo step and alert name only what happened.
    fs::remove(temp / "b.png");
    complete(*model, session);

    EXPECT_FALSE(model->importSession());
    EXPECT_EQ(names(model->container().lumps), (std::vector<std::string>{"wall", "a", "c"}));
    EXPECT_EQ(session->convertedCount(), 3);
    EXPECT_FALSE(session->isConverting());
    EXPECT_EQ(undo.undoText(), "Import 2 Textures");
    EXPECT_EQ(model->importAlert(), "Could not convert: b.png");
    const Lump& a = model->container().lumps[1];
    // An imported lump has no entry read from a file, no metadata and no stored texture type.
    EXPECT_FALSE(a.originalEntry());
    EXPECT_FALSE(a.metadata());
    EXPECT_FALSE(a.storedTextureType());
}

TEST_F(DocumentModelImportCompletionTests, ACancelledOrSupersededConversionChangesNothing) {
    auto model = editable(ModelTest::model({test::mipmapped("wall", 16)}));
    const auto before = model->container();

    // Cancelled while converting: the sheet's Cancel has already dropped the session.
    auto cancelled = opened(*model, {"a.png", "b.png", "c.png"});
    // Completion is started first, then conversion runs and is cancelled, and the session is
    // dropped as the sheet's Cancel does; the conversion yields no result.
    const auto done = model->completeImport(cancelled);
    const auto converted = cancelled->convertAll();
    cancelled->cancel();
    model->setImportSession(nullptr);
    ASSERT_TRUE(test::waitFor(done));
    ASSERT_TRUE(test::waitFor(converted));
    EXPECT_FALSE(converted.result());
    EXPECT_FALSE(cancelled->isConverting());

    // A newer import began meanwhile.
    auto older = opened(*model, {"d.png"});
    // Attaching a newer session before the older completion finishes leaves the container, the
    // alert and the undo stack untouched, and keeps the newer session.
    const auto finishing = model->completeImport(older);
    auto newer = std::make_shared<ImportSession>(ImportSession::Purpose::add(), model->profilePointer(),
                                                 model->existingNames(), radidu::ImportOptions());
    model->setImportSession(newer);
    ASSERT_TRUE(test::waitFor(finishing));

    EXPECT_EQ(model->container(), before);
    EXPECT_EQ(model->importSession(), newer);
    EXPECT_FALSE(model->importAlert());
    EXPECT_EQ(undo.count(), 0);
}

TEST_F(DocumentModelImportCompletionTests, AReplacementPutsTheNewImageIntoTheTexture) {
    // The texture as the converter makes it from the picture, read back from a WAD file.
    const auto picture = test::writePicture(temp / "same.png");
    // Brick is made as the converter would make it from same.png, then written to a WAD and read
    // back so that it carries an original entry.
    const auto rgba = texelforgekit::ImageBridge::rgbaImage(
        *texelforgekit::ImageBridge::loadImage(QString::fromStdString(picture.string()), 4096));
    const radidu::TextureConverter converter(*test::game("quake"));
    const Lump made("brick", *converter.convert(*rgba, "brick", radidu::ImportOptions()));
    test::writeWAD(temp / "made.wad",
                   radidu::TextureContainer({made, test::mipmapped("wall", 16)}, "wad2", "quake"));
    auto document =
        std::make_shared<WADDocument>(WADDocument::ReadConfiguration{temp / "made.wad", temp / "tmp"});
    auto model = editable(std::make_unique<DocumentModel>(document));
    const Lump brick = model->container().lumps[0];
    ASSERT_TRUE(brick.originalEntry());

    // The same picture: the texture keeps the entry it was read with, yet the step is taken.
    auto same = opened(*model, {"same.png"}, ImportSession::Purpose::replace(brick.id()), brick.name());
    complete(*model, same);
    EXPECT_FALSE(model->importSession());
    EXPECT_EQ(model->container().lumps[0], brick);
    EXPECT_EQ(undo.undoText(), "Replace Image");
    EXPECT_EQ(undo.count(), 1);

    // Another picture: new pixels under the same id and name, encoded afresh.
    test::writePicture(temp / "other.png", test::picture(32, 32, QColor(20, 200, 30)));
    auto other =
        std::make_shared<ImportSession>(ImportSession::Purpose::replace(brick.id()), model->profilePointer(),
                                        model->existingNames(), radidu::ImportOptions());
    model->setImportSession(other);
    ASSERT_TRUE(test::waitFor(other->load({ImportSource::file(temp / "other.png")}, brick.name())));
    complete(*model, other);
    const Lump& replaced = model->container().lumps[0];
    EXPECT_EQ(replaced.id(), brick.id());
    EXPECT_EQ(replaced.name(), "brick");
    EXPECT_EQ(replaced.mipTexture()->width(), 32);
    EXPECT_FALSE(replaced.originalEntry());
    EXPECT_EQ(model->selection(), DocumentModel::Selection{brick.id()});
    EXPECT_EQ(undo.count(), 2);
    undo.undo();
    EXPECT_EQ(model->container().lumps[0], brick);
}

TEST_F(DocumentModelImportCompletionTests, AReplacementThatCannotHappenLeavesTheTexture) {
    auto model = editable(ModelTest::model({test::mipmapped("wall", 16), test::mipmapped("lava", 16)}));
    const Lump wall = model->container().lumps[0];

    // The picture went away before converting.
    auto gone = opened(*model, {"gone.png"}, ImportSession::Purpose::replace(wall.id()), wall.name());
    // The picture is removed before converting, so the replacement fails, wall stays as it was,
    // and the alert names the file.
    fs::remove(temp / "gone.png");
    complete(*model, gone);
    EXPECT_FALSE(model->importSession());
    EXPECT_EQ(model->container().lumps[0], wall);
    EXPECT_EQ(model->importAlert(), "“gone.png” could not be converted; the texture was not changed.");
    // The alert is cleared so the next case can check that none is raised.
    model->setImportAlert(std::nullopt);

    // The texture was deleted while the sheet was open.
    auto deleted = opened(*model, {"new.png"}, ImportSession::Purpose::replace(wall.id()), wall.name());
    // Deleting wall while its replacement is pending makes the completion change nothing and raise
    // no alert, leaving the delete as the last undo step.
    model->deleteLumps({wall.id()});
    const auto after = model->container();
    complete(*model, deleted);
    EXPECT_FALSE(model->importSession());
    EXPECT_EQ(model->container(), after);
    EXPECT_FALSE(model->importAlert());
    EXPECT_EQ(undo.undoText(), "Delete 1 Texture");
}
