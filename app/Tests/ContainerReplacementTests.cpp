/*
 * Tests that replace a model's container as named undo steps and through the path that bypasses
 * undo. An edit pushes a ContainerReplacement onto the model's undo stack that holds the previous
 * and the new container, and the next step's previous is the same value. Undo and redo put a
 * container back into both the model and its document snapshot. They then select and reveal the
 * lumps that came back or changed, but only those the browser shows. Lumps kept by id across
 * replaceContainerOutsideUndo keep their validation and fullbright results, while a reload with
 * new ids starts the checks over.
 */
#include "Document/ContainerReplacement.h"
#include "Document/DocumentModel.h"
#include "Document/UndoHistory.h"
#include "ModelFixtures.h"
#include "WADFixtures.h"

#include "RADIdu/Formats/FormatRegistry.h"

#include <QSignalSpy>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace texelforge;
using test::finishBackgroundWork;
using test::ModelTest;
using test::names;
using test::texture;

namespace {

struct ContainerReplacementTests : ModelTest {
    // The stack that undoableModel attaches to each model; being a fixture member, it outlives the
    // models a test makes.
    QUndoStack stack;

    std::unique_ptr<DocumentModel> undoableModel(std::vector<radidu::Lump> lumps) {
        auto made = model(std::move(lumps));
        made->setUndoManager(&stack);
        return made;
    }

    // The reveals sent since the last look, by the names of the revealed lumps in the container.
    static std::vector<std::string> takeReveals(DocumentModel& model) {
        // take() empties the queue, so each call sees only commands sent since the previous one;
        // non-reveal commands are skipped, and an id no longer in the container reads "?".
        std::vector<std::string> result;
        for (const auto& command : model.gridCommands().take()) {
            const auto* reveal = command.as<GridCommand::Reveal>();
            if (!reveal) continue;
            const auto* lump = model.container().lump(reveal->id);
            result.push_back(lump ? lump->name() : "?");
        }
        return result;
    }

    // Works on a copy taken by value, so the caller's container stays intact; every lump carrying
    // a listed name is dropped.
    static radidu::TextureContainer without(radidu::TextureContainer container,
                                            const std::set<std::string>& removed) {
        std::erase_if(container.lumps,
                      [&](const radidu::Lump& lump) { return removed.contains(lump.name()); });
        return container;
    }

    // Renames every lump named `from`, keeping each lump's id, which is what lets undo and redo
    // select the same lump under either name.
    static radidu::TextureContainer renamed(radidu::TextureContainer container, const std::string& from,
                                            const std::string& to) {
        for (auto& lump : container.lumps) {
            if (lump.name() == from) lump.setName(to);
        }
        return container;
    }
};

} // namespace

TEST_F(ContainerReplacementTests, UndoAndRedoOfADeletionRestoreTheContainersAndRevealWhatCameBack) {
    // Container order is d, b, a, c, while the browser lists visible lumps by name, which is why
    // the view reads a, d.
    auto model = undoableModel(
        {texture("d", 16, 16), texture("b", 16, 16), texture("a", 16, 16), texture("c", 16, 16)});
    const auto original = model->container();
    const auto edited = without(original, {"b", "c"});

    // The arguments are the new container, the one it replaces, and the step's undo text.
    model->replaceContainer(edited, original, "Delete 2 Textures");
    EXPECT_EQ(model->container(), edited);
    EXPECT_EQ(model->document()->snapshot(), edited);
    EXPECT_EQ(names(model->visibleLumps()), (std::vector<std::string>{"a", "d"}));
    EXPECT_TRUE(model->isValidated()) << "every edit validates";
    // The edit itself selects and reveals on its own.
    EXPECT_TRUE(model->selection().empty());
    EXPECT_TRUE(takeReveals(*model).empty());
    EXPECT_EQ(stack.count(), 1);

    stack.undo();
    EXPECT_EQ(model->container(), original);
    EXPECT_EQ(model->document()->snapshot(), original);
    // lumps[1] and lumps[3] are "b" and "c", the two that the undo brought back.
    EXPECT_EQ(model->selection(), test::ids({original.lumps[1], original.lumps[3]}));
    // The first of them in the container, not in the browser's name order.
    EXPECT_EQ(takeReveals(*model), (std::vector<std::string>{"b"}));

    stack.redo();
    EXPECT_EQ(model->container(), edited);
    EXPECT_EQ(model->document()->snapshot(), edited);
    // Nothing is new or changed after a deletion; the deleted lumps left the selection with the list.
    EXPECT_TRUE(model->selection().empty());
    EXPECT_TRUE(takeReveals(*model).empty());
    EXPECT_EQ(stack.count(), 1) << "undo and redo push nothing";
}

TEST_F(ContainerReplacementTests, StepsHoldTheWindowsOwnContainersAndShareThemWithEachOther) {
    auto model = undoableModel({texture("wall", 16, 16), texture("floor", 16, 16), texture("sky", 16, 16)});
    const auto opened = model->sharedContainer();
    // Each call removes whatever is first at that moment: "wall", then "floor", giving two steps.
    model->deleteLumps({model->container().lumps[0].id()});
    model->deleteLumps({model->container().lumps[0].id()});
    ASSERT_EQ(stack.count(), 2);
    // A reference dynamic_cast throws if the pushed command is anything other than a
    // ContainerReplacement.
    const auto& first = dynamic_cast<const ContainerReplacement&>(*stack.command(0));
    const auto& second = dynamic_cast<const ContainerReplacement&>(*stack.command(1));
    // Three values for two steps: each edit's result is the next one's start.
    EXPECT_EQ(first.previous(), opened);
    EXPECT_EQ(first.container(), second.previous());
    EXPECT_EQ(second.container(), model->sharedContainer());

    stack.undo();
    EXPECT_EQ(model->sharedContainer(), first.container());
    stack.undo();
    EXPECT_EQ(model->sharedContainer(), opened);
    EXPECT_EQ(names(model->container().lumps), (std::vector<std::string>{"wall", "floor", "sky"}));
    stack.redo();
    EXPECT_EQ(model->sharedContainer(), second.previous());
}

TEST_F(ContainerReplacementTests, UndoAndRedoOfARenameSelectAndRevealTheTextureUnderEachName) {
    auto model = undoableModel({texture("wall", 16, 16), texture("floor", 16, 16)});
    const auto original = model->container();
    const auto edited = renamed(original, "wall", "brick");
    model->replaceContainer(edited, original, "Rename Texture");

    // The selection is cleared first so the selection checked afterwards can only have come from
    // the undo.
    model->setSelection({});
    stack.undo();
    EXPECT_EQ(model->container(), original);
    EXPECT_EQ(model->selection(), test::ids({original.lumps[0]}));
    EXPECT_EQ(takeReveals(*model), (std::vector<std::string>{"wall"}));

    model->setSelection({});
    stack.redo();
    EXPECT_EQ(model->container(), edited);
    // The selected id is the same before and after the rename, because renaming keeps lump ids.
    EXPECT_EQ(model->selection(), test::ids({original.lumps[0]}));
    EXPECT_EQ(takeReveals(*model), (std::vector<std::string>{"brick"}));
}

TEST_F(ContainerReplacementTests, UndoingAnAdditionOrAHiddenChangeLeavesTheSelectionAlone) {
    // "*water" shows under the liquid category and "wall" does not, which the second half relies
    // on.
    auto model = undoableModel({texture("wall", 16, 16), texture("*water", 16, 16)});
    const auto original = model->container();
    model->setSelection(test::ids({original.lumps[1]}));

    // Undoing an addition brings back nothing new or changed.
    auto added = original;
    added.lumps.push_back(texture("floor", 16, 16));
    model->replaceContainer(added, original, "Add Texture");
    stack.undo();
    EXPECT_EQ(model->selection(), test::ids({original.lumps[1]}));
    EXPECT_TRUE(takeReveals(*model).empty());

    // A renamed solid texture does not show among the liquids.
    model->setCategory(SidebarCategory::liquid);
    model->replaceContainer(renamed(original, "wall", "brick"), original, "Rename Texture");
    stack.undo();
    EXPECT_EQ(model->selection(), test::ids({original.lumps[1]}));
    EXPECT_TRUE(takeReveals(*model).empty());
}

TEST_F(ContainerReplacementTests, EachEditIsOneNamedStepAndUndoingGivesItsNameToRedo) {
    QObject window;
    // The stack is owned by `window` and made the group's active stack, so the group's undo and
    // redo texts follow it.
    QUndoStack* windowStack = UndoHistory::makeStack(&window);
    UndoHistory::group().setActiveStack(windowStack);
    auto model = this->model({texture("wall", 16, 16)});
    model->setUndoManager(windowStack);

    const auto original = model->container();
    model->replaceContainer(renamed(original, "wall", "brick"), original, "Rename Texture");
    // An equal container is a step too.
    model->replaceContainer(model->container(), model->container(),
                            "Remove Fullbright Pixels from 0 Textures");
    EXPECT_EQ(windowStack->count(), 2);
    EXPECT_EQ(UndoHistory::group().undoText(), "Remove Fullbright Pixels from 0 Textures");

    UndoHistory::group().undo();
    UndoHistory::group().undo();
    EXPECT_EQ(model->container(), original);
    EXPECT_FALSE(UndoHistory::group().canUndo());
    EXPECT_EQ(UndoHistory::group().redoText(), "Rename Texture");
    UndoHistory::group().redo();
    EXPECT_EQ(model->container().lumps[0].name(), "brick");
    EXPECT_EQ(UndoHistory::group().undoText(), "Rename Texture");
    EXPECT_EQ(UndoHistory::group().redoText(), "Remove Fullbright Pixels from 0 Textures");
}

TEST_F(ContainerReplacementTests, WithoutAnUndoStackTheEditStillHappens) {
    auto model = this->model({texture("wall", 16, 16)});
    const auto original = model->container();
    {
        // The stack is destroyed at the end of this block, leaving the model with no live stack
        // for the edit below.
        QUndoStack gone;
        model->setUndoManager(&gone);
    }
    model->replaceContainer(renamed(original, "wall", "brick"), original, "Rename Texture");
    EXPECT_EQ(model->container().lumps[0].name(), "brick");
    EXPECT_EQ(model->document()->snapshot().lumps[0].name(), "brick");
    EXPECT_TRUE(model->isValidated());

    // A step whose model is gone does nothing.
    auto other = undoableModel({texture("wall", 16, 16)});
    // This step sits on the fixture's stack; once its model is reset, undo and redo must leave
    // nothing to touch, so the test passes by not crashing.
    other->replaceContainer(radidu::TextureContainer(), other->container(), "Delete Texture");
    other.reset();
    stack.undo();
    stack.redo();
}

TEST_F(ContainerReplacementTests, LumpsMovedOntoASavedFileKeepTheirResultsAndAReloadKeepsNone) {
    // More than 8 lumps: anything not carried over would be validated and counted in the background.
    auto start = test::textures(12, "wad2", "quake");
    // Renamed to "tex1" to collide with an existing lump's name, which gives the validation a
    // finding to carry over.
    start.lumps[0].setName("tex1"); // a duplicate of TEX1, for findings to keep
    auto model = this->model(start.lumps);
    model->refreshDerived(true);
    model->setSelection(test::ids(model->container().lumps));
    // Applying the findings recounts what the first count had not handed back yet.
    finishBackgroundWork();
    finishBackgroundWork();
    ASSERT_TRUE(model->isValidated());
    const auto issues = model->issues();
    // Two issues are expected from this set of textures.
    ASSERT_EQ(issues.size(), 2u);
    const auto fullbrights = model->fullbrightIssues();
    ASSERT_FALSE(fullbrights.empty());

    // The same lumps read back from the file just written: same ids, new slices.
    const auto& registry = radidu::FormatRegistry::standard();
    // Writing and reading back gives the lumps as the saved file holds them.
    const auto saved = registry.read(registry.write(model->container()));
    // rebased matches the saved lumps to the current ones and is empty when it cannot; here it
    // must succeed.
    const auto rebased = model->container().rebased(saved);
    ASSERT_TRUE(rebased);
    auto moved = model->container();
    // Each lump is swapped for its saved twin with the same id, so the ids stay equal while the
    // contents differ.
    for (auto& lump : moved.lumps)
        lump = rebased->at(lump.id());
    ASSERT_NE(moved, model->container());

    // Counts fullbright change signals so the check below can show that carried-over results emit
    // nothing.
    QSignalSpy fullbrightsChanged(model.get(), &DocumentModel::fullbrightIssuesChanged);
    model->replaceContainerOutsideUndo(moved);
    EXPECT_EQ(model->container(), moved);
    EXPECT_EQ(model->document()->snapshot(), moved);
    EXPECT_FALSE(model->isValidating());
    EXPECT_EQ(model->issues(), issues);
    EXPECT_EQ(model->fullbrightIssues(), fullbrights);
    EXPECT_EQ(fullbrightsChanged.count(), 0);
    EXPECT_EQ(model->selection().size(), 12u);
    // Waits for the thumbnail move started by the replacement, so no background work is still
    // running when the next step starts.
    model->thumbnailMove().waitForFinished();

    // A reload gives every lump a new identity.
    model->replaceContainerOutsideUndo(saved);
    EXPECT_TRUE(model->isValidating());
    EXPECT_TRUE(model->selection().empty());
    EXPECT_TRUE(model->fullbrightIssues().empty());
    finishBackgroundWork();
    EXPECT_FALSE(model->isValidating());
    // After revalidation the same number of issues is found again.
    EXPECT_EQ(model->issues().size(), issues.size());
}
