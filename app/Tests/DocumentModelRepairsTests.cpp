/*
 * Checks the repair and export actions of a DocumentModel that records its edits on a QUndoStack.
 * Each test selects lumps by id, calls fullbright removal, texture type repair or export, then
 * reads the undo stack's count and text, the container and the grid command queue. An action with
 * nothing to do, or whose fullbright count is still pending, leaves the container as it was and
 * pushes no step.
 */
#include "Document/DocumentModel.h"
#include "ModelFixtures.h"
#include "Transfer/ExportProgress.h"

#include "RADIdu/Formats/FormatRegistry.h"

#include <QUndoStack>

#include <gtest/gtest.h>

using namespace texelforge;
using radidu::Lump;
using radidu::UUID;
using test::ModelTest;
using test::names;
using test::texture;

namespace {

// Quake's fullbright colours are 224 to 255.
constexpr std::uint8_t glowing = 240;

// The stack belongs to the fixture, so every model made by editable pushes its steps where the
// tests can read their count and top text.
struct DocumentModelRepairsTests : ModelTest {
    QUndoStack undo;

    std::unique_ptr<DocumentModel> editable(std::vector<Lump> lumps) {
        auto made = model(std::move(lumps));
        made->setUndoManager(&undo);
        return made;
    }

    // Lumps as read from a WAD2 file: they keep their directory entries.
    static std::vector<Lump> readBack(std::vector<Lump> lumps) {
        // Round-trips through the standard WAD2 format so each lump comes back with its directory
        // entry, which tells rewritten lumps from untouched ones.
        const auto& format = *radidu::FormatRegistry::standard().format("wad2");
        const radidu::TextureContainer written(std::move(lumps), "wad2", "quake");
        return format.read(format.write(written), "quake").lumps;
    }

    // A texture stored under the tolerated WAD2 type 0x43 instead of 0x44.
    static Lump mistyped(const std::string& name) {
        const Lump lump = test::mipmapped(name, 16);
        // Keeps the id, name and payload of the mipmapped lump and changes only the stored type
        // byte.
        return Lump(lump.id(), lump.name(), lump.payload(), std::nullopt, std::uint8_t{0x43});
    }
};

} // namespace

TEST_F(DocumentModelRepairsTests, RemovesFullbrightsFromTheSelectedTexturesThatAreNoLiquid) {
    const auto lumps =
        readBack({test::mipmapped("wall", 16, {1, glowing}), test::mipmapped("*lava", 16, {glowing}),
                  test::mipmapped("floor", 16, {1, glowing})});
    auto model = editable(lumps);
    model->setSelection({lumps[0].id(), lumps[1].id()});
    // Only wall is rewritten: *lava is a liquid and floor is not selected, so the undo text counts
    // one texture.
    model->removeFullbrightsFromSelection();

    const auto& after = model->container().lumps;
    EXPECT_EQ(undo.undoText(), "Remove Fullbright Pixels from 1 Texture");
    const auto& wall = after[0].mipTexture()->mips.front().drawablePixels();
    EXPECT_TRUE(std::none_of(wall.begin(), wall.end(), [](std::uint8_t p) { return p >= 224; }));
    // The rewritten texture is encoded anew; the others are written back as they were.
    EXPECT_FALSE(after[0].originalEntry());
    EXPECT_EQ(after[1], lumps[1]);
    EXPECT_TRUE(after[1].originalEntry());
    EXPECT_EQ(after[2], lumps[2]);
    EXPECT_EQ(model->selection(), (DocumentModel::Selection{lumps[0].id(), lumps[1].id()}));
}

TEST_F(DocumentModelRepairsTests, NothingIsRemovedBeforeTheCountHasArrived) {
    std::vector<Lump> lumps;
    for (int i = 0; i < 9; ++i)
        lumps.push_back(test::mipmapped("wall" + std::to_string(i), 16, {1, glowing}));
    auto model = editable(lumps);
    // Nine textures are counted in the background.
    model->setSelection(test::ids(lumps));
    // Until those counts arrive the call does nothing: the container equals its input and the
    // stack stays empty.
    model->removeFullbrightsFromSelection();
    EXPECT_EQ(model->container().lumps, lumps);
    EXPECT_EQ(undo.count(), 0);

    // Once the background count is done, the same call rewrites all nine in one undo step.
    test::finishBackgroundWork();
    model->removeFullbrightsFromSelection();
    EXPECT_EQ(undo.undoText(), "Remove Fullbright Pixels from 9 Textures");
}

TEST_F(DocumentModelRepairsTests, RepairsTheTypesOfTheSelectedOrOfAllMistypedTextures) {
    auto model = editable({mistyped("a"), test::mipmapped("b", 16), mistyped("c"), mistyped("d")});
    const auto lumps = model->container().lumps;
    EXPECT_EQ(model->mistypedTextureCount(), 3);

    model->setSelection({lumps[1].id()});
    EXPECT_EQ(model->selectedMistypedTextureCount(), 0);
    // With only the correctly typed b selected there is nothing to repair and no step is pushed.
    model->repairSelectedTextureTypes();
    EXPECT_EQ(undo.count(), 0);

    model->setSelection({lumps[1].id(), lumps[2].id()});
    EXPECT_EQ(model->selectedMistypedTextureCount(), 1);
    model->repairSelectedTextureTypes();
    EXPECT_EQ(undo.undoText(), "Repair 1 Texture Type");
    // A repaired lump keeps no stored type of its own, which takes c out of the mistyped count.
    EXPECT_FALSE(model->container().lumps[2].storedTextureType());
    EXPECT_EQ(model->mistypedTextureCount(), 2);

    // This repair ignores the selection and fixes the remaining a and d, and the selection stays
    // as it was.
    model->repairTextureTypes();
    EXPECT_EQ(undo.undoText(), "Repair 2 Texture Types");
    EXPECT_EQ(model->mistypedTextureCount(), 0);
    EXPECT_EQ(model->selection(), (DocumentModel::Selection{lumps[1].id(), lumps[2].id()}));

    const auto steps = undo.count();
    model->repairTextureTypes();
    EXPECT_EQ(undo.count(), steps);
}

TEST_F(DocumentModelRepairsTests, ExportAsksTheBrowserForTheShownTexturesInDisplayOrder) {
    auto model = editable({texture("wall", 16, 16), test::opaque("palette", 768), texture("brick", 16, 16)});
    const auto lumps = model->container().lumps;

    model->setSelection({lumps[1].id()});
    model->exportSelection();
    // The palette lump is no texture, so a selection of only it sends no export command.
    EXPECT_TRUE(model->gridCommands().take().empty());

    model->setSelection(test::ids(lumps));
    model->exportSelection();
    // Only the two textures are asked for, in the default ascending name order, so brick comes
    // before wall although wall is first in the file.
    EXPECT_EQ(model->gridCommands().take(),
              std::vector<GridCommand>{GridCommand::exportTextures({lumps[2].id(), lumps[0].id()})});

    // While an export runs, nothing more is asked. The progress is only looked at, never used here.
    model->setExportProgress(ExportProgress::make("Exporting"));
    model->exportSelection();
    EXPECT_TRUE(model->gridCommands().take().empty());
}
