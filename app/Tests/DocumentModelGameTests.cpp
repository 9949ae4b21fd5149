/*
 * Tests how a DocumentModel settles which game profile a WAD document uses. The chosen game is
 * kept in the document, in a per-file memory stored under the "gameByFile" setting, and in a tag
 * on the file written off the main thread. The fixture makes untagged files in the temporary
 * folder, waits on the write queue before reading a tag back, and clears the stored settings and
 * WAD slots after each test. Further tests cover handing a WAD converted to another game to a new
 * document, the note counting converted textures, and the cache of textures converted from another
 * game.
 */
#include "Document/DocumentController.h"
#include "Document/DocumentModel.h"
#include "ModelFixtures.h"

#include "TexelforgeKit/Games/GameTag.h"

#include <QSignalSpy>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <sys/xattr.h>

using namespace texelforge;
using test::ModelTest;
using test::texture;
namespace GameTag = texelforgekit::GameTag;

namespace {

// Resolves a profile by id from the standard registry; the tests use "quake", "hexen2" and
// "halflife".
DocumentModel::ProfilePointer game(const std::string& id) {
    return radidu::GameProfileRegistry::standard().resolve(id);
}

struct DocumentModelGameTests : ModelTest {
    // The settings keys are removed so that a game remembered by one test cannot decide the game
    // in the next.
    void TearDown() override {
        ModelTest::TearDown();
        AppSettings::store().remove("gameByFile");
        AppSettings::store().remove("mapsByFile");
        WADDocument::resetSlotsForTesting();
    }

    // A file in the temporary folder with no game tag; skips the test where the folder keeps no tags.
    std::filesystem::path wadFile(const std::string& name) {
        const auto file = temp / name;
        test::writeFile(file, std::string("WAD2"));
        ::removexattr(file.c_str(), GameTag::attributeName);
        // Writing a probe tag tells whether the folder keeps user attributes; when it does, the
        // probe is removed again so the file still starts untagged.
        if (!GameTag::write("probe", file)) {
            tagsKept = false;
        } else {
            ::removexattr(file.c_str(), GameTag::attributeName);
        }
        return file;
    }

    // Gives the memory's value for the file as a std::string, or nullopt when nothing is
    // remembered for it.
    std::optional<std::string> remembered(DocumentModel& model, const std::filesystem::path& file) {
        const auto value = model.gameMemory().value(file);
        return value ? std::optional(value->toStdString()) : std::nullopt;
    }

    // Waits for the tag writes started so far, which run off the main thread.
    static std::optional<std::string> tagOnceWritten(const std::filesystem::path& file) {
        WorkQueues::writes().waitForDone();
        return GameTag::read(file);
    }

    // Cleared by wadFile when the probe write fails; each test checks it right after making its
    // files and skips.
    bool tagsKept = true;
};

} // namespace

TEST_F(DocumentModelGameTests, AChosenGameIsKeptByTheDocumentTheMemoryAndTheFile) {
    const auto file = wadFile("textures.wad");
    if (!tagsKept) GTEST_SKIP() << "the temporary folder keeps no user attributes";
    auto model = std::make_unique<DocumentModel>(document({texture("wall", 16, 16)}, "quake", std::nullopt));

    // Without a file the choice stays with the document.
    model->chooseGame(game("hexen2"));
    EXPECT_EQ(model->document()->chosenGame(), "hexen2");
    EXPECT_EQ(model->profile().id(), "hexen2");
    EXPECT_EQ(model->profileGeneration(), 1);
    EXPECT_FALSE(AppSettings::store().contains("gameByFile"));

    // Once the file is known, a choice also goes into the memory and the file's tag, and the
    // second profile change makes the generation 2.
    model->setFileURL(file);
    model->chooseGame(game("quake"));
    EXPECT_EQ(model->document()->chosenGame(), "quake");
    EXPECT_EQ(remembered(*model, file), "quake");
    EXPECT_EQ(tagOnceWritten(file), "quake");
    EXPECT_EQ(model->profile().id(), "quake");
    EXPECT_EQ(model->profileGeneration(), 2);

    // An own save replaced the file, and its tag with it.
    ::removexattr(file.c_str(), GameTag::attributeName);
    // Re-tags the file from the document's chosen game without choosing again.
    model->tagFileWithChosenGame();
    EXPECT_EQ(tagOnceWritten(file), "quake");
}

TEST_F(DocumentModelGameTests, AFirstFileSettlesTheGameByChoiceThenTagThenMemoryThenDetection) {
    // One row per situation: the starting choice, tag and memory, the game expected after
    // setFileURL, and the choice, tag and memory expected afterwards.
    struct Case {
        std::optional<std::string> chosen;
        std::optional<std::string> tag;
        std::optional<std::string> memory;
        std::string game;
        std::optional<std::string> chosenAfter;
        std::optional<std::string> tagAfter;
        std::optional<std::string> memoryAfter;
        const char* what;
    };
    // The document is detected as "quake". In the fifth row the "halflife" tag is passed over, so
    // the "hexen2" memory wins and is written to the tag. In the sixth row both tag and memory
    // name "halflife", so detection gives "quake" and both are left as they were.
    const std::vector<Case> cases = {
        {"hexen2", std::nullopt, "quake", "hexen2", "hexen2", "hexen2", "hexen2",
         "a game chosen before the first save stays and goes with the file"},
        {std::nullopt, "hexen2", std::nullopt, "hexen2", "hexen2", "hexen2", std::nullopt,
         "the tag, nothing written"},
        {std::nullopt, "hexen2", "quake", "hexen2", "hexen2", "hexen2", "quake", "the tag before the memory"},
        {std::nullopt, std::nullopt, "hexen2", "hexen2", "hexen2", "hexen2", "hexen2",
         "the memory, and the file learns it"},
        {std::nullopt, "halflife", "hexen2", "hexen2", "hexen2", "hexen2", "hexen2",
         "a tag of another format's game is ignored"},
        {std::nullopt, "halflife", "halflife", "quake", std::nullopt, "halflife", "halflife",
         "no game of the format: the detected one, nothing written"},
        {std::nullopt, std::nullopt, std::nullopt, "quake", std::nullopt, std::nullopt, std::nullopt,
         "nothing known: the detected game, nothing written"},
    };
    for (const auto& c : cases) {
        const auto file = wadFile("textures.wad");
        if (!tagsKept) GTEST_SKIP() << "the temporary folder keeps no user attributes";
        AppSettings::store().remove("gameByFile");
        if (c.tag) GameTag::write(*c.tag, file);
        DocumentModel model(document({texture("wall", 16, 16)}, "quake", c.chosen));
        if (c.memory) model.gameMemory().set(QString::fromStdString(*c.memory), file);

        model.setFileURL(file);
        EXPECT_EQ(model.profile().id(), c.game) << c.what;
        EXPECT_EQ(model.document()->chosenGame(), c.chosenAfter) << c.what;
        EXPECT_EQ(tagOnceWritten(file), c.tagAfter) << c.what;
        EXPECT_EQ(remembered(model, file), c.memoryAfter) << c.what;
    }
}

// The game is settled for the first file; moving to a file tagged "hexen2" keeps "quake", chooses
// and remembers nothing, and only offers the tag's game in otherGames.
TEST_F(DocumentModelGameTests, AFileMovedWithoutAChosenGameKeepsItsGame) {
    const auto first = wadFile("first.wad");
    const auto moved = wadFile("moved.wad");
    if (!tagsKept) GTEST_SKIP() << "the temporary folder keeps no user attributes";
    GameTag::write("hexen2", moved);
    DocumentModel model(document({texture("wall", 16, 16)}, "quake", std::nullopt));
    model.setFileURL(first);
    model.setFileURL(moved);
    EXPECT_EQ(model.profile().id(), "quake");
    EXPECT_EQ(model.document()->chosenGame(), std::nullopt);
    EXPECT_EQ(remembered(model, moved), std::nullopt);
    EXPECT_EQ(model.otherGames().size(), 1u);
    EXPECT_EQ(model.otherGames().front()->id(), "hexen2");
}

TEST_F(DocumentModelGameTests, ANewWADConvertedToAnotherGameIsHandedToANewDocument) {
    auto& controller = DocumentController::shared();
    // New documents made by the shared controller are placed in this test's temporary folder.
    controller.setTemporaryFolder(temp.path());
    const auto before = controller.documents().size();

    auto model = this->model({texture("wall", 16, 16), texture("*water", 16, 16)});
    // Asking for the model's own game, or converting an empty model, must add no document.
    model->newWAD(game("quake"));
    this->model({})->newWAD(game("hexen2"));
    EXPECT_EQ(controller.documents().size(), before) << "the own game, or nothing to convert";

    // Another game yields exactly one new document that has the game chosen and carries Converted
    // initial content with the same lumps and both profiles.
    model->newWAD(game("hexen2"));
    ASSERT_EQ(controller.documents().size(), before + 1);
    const auto made = controller.documents().back();
    EXPECT_EQ(made->chosenGame(), "hexen2");
    const auto content = made->takeInitialContent();
    ASSERT_TRUE(content);
    const auto* converted = std::get_if<WADDocument::InitialContent::Converted>(&content->value);
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->lumps, model->container().lumps);
    EXPECT_EQ(converted->from->id(), "quake");
    EXPECT_EQ(converted->to->id(), "hexen2");
    // Closing the new document keeps it from staying in the shared controller for later tests.
    controller.close(made);
}

TEST_F(DocumentModelGameTests, ConvertedTexturesAreNotedUntilTheNextEditOrItsUndo) {
    QUndoStack stack;
    auto model = this->model({texture("wall", 16, 16)});
    model->setUndoManager(&stack);
    QSignalSpy note(model.get(), &DocumentModel::conversionNoteChanged);
    // Each paste marks the new lumps as pending conversion before replacing the container; the
    // count comes from the lumps the replacement adds.
    const auto paste = [&model](int count) {
        const auto before = model->container();
        auto after = before;
        // Converted too, but already here with the same pixels: not counted.
        model->pendingConversion().insert(before.lumps.front().id());
        for (int i = 0; i < count; ++i) {
            after.lumps.push_back(texture("pasted" + std::to_string(i), 16, 16));
            model->pendingConversion().insert(after.lumps.back().id());
        }
        model->replaceContainer(after, before, "Paste");
    };

    // Three added lumps give a plural note, and the pending set is emptied by the edit.
    paste(3);
    EXPECT_EQ(model->conversionNote(), QString("3 textures converted to this WAD’s colors"));
    EXPECT_TRUE(model->pendingConversion().empty());

    auto renamed = model->container();
    renamed.lumps.front().setName("brick");
    // Any later edit clears the note.
    model->replaceContainer(renamed, model->container(), "Rename Texture");
    EXPECT_EQ(model->conversionNote(), std::nullopt);

    // An empty paste leaves the note absent. One lump gives the singular form, and undoing that
    // step clears it.
    paste(0);
    EXPECT_EQ(model->conversionNote(), std::nullopt);
    paste(1);
    EXPECT_EQ(model->conversionNote(), QString("1 texture converted to this WAD’s colors"));
    stack.undo();
    EXPECT_EQ(model->conversionNote(), std::nullopt);
    // Four changes: set by paste(3), cleared by the rename, set by paste(1), cleared by the undo;
    // paste(0) emits nothing because the note stays absent.
    EXPECT_EQ(note.count(), 4);
}

TEST_F(DocumentModelGameTests, ATextureOfAnotherGameIsConvertedOnceWhileItAndBothGamesStay) {
    auto model = this->model({});
    // Half-Life textures carry their own palettes; Quake's do not.
    const auto foreign = texture("wall", 16, 16, {1, 2, 3}, radidu::Palette::greyRamp());

    // The converted texture keeps the source id but has no palette of its own, and one entry is
    // cached under that id.
    const auto converted = model->inThisGame(foreign, game("halflife"));
    EXPECT_EQ(converted.id(), foreign.id());
    EXPECT_FALSE(converted.mipTexture()->palette);
    ASSERT_EQ(model->missingConversions().size(), 1u);

    // The second call takes what the first one made.
    auto& entry = model->missingConversions().at(foreign.id());
    entry.converted.setName("cached");
    EXPECT_EQ(model->inThisGame(foreign, game("halflife")).name(), "cached");

    // Changed pixels or another window game convert again; the window's own game needs nothing.
    EXPECT_EQ(model->inThisGame(test::repainted(foreign, {4}), game("halflife")).name(), "wall");
    // After the window switches to hexen2, the same source converts again, and the entry under
    // that id is replaced, so the count stays 1.
    model->setProfile(game("hexen2"));
    EXPECT_EQ(model->inThisGame(foreign, game("halflife")).name(), "wall");
    EXPECT_EQ(model->missingConversions().size(), 1u);
    // A texture already of the window's game comes back unchanged.
    EXPECT_EQ(model->inThisGame(foreign, game("hexen2")), foreign);
}
