/*
 * Tests the editing operations of DocumentModel: inserting texture copies, with a pending
 * insertion that waits for answers when names clash, and renaming, duplicating, deleting,
 * converting from other games and adding a new window's first content. Each model the fixture
 * makes is attached to the one QUndoStack the test owns, so undo counts and undo texts show which
 * operations became steps. Insertions report how they ended through a completion callback, which
 * Completions records. Grid commands queue up in the model and are drained with take() so that
 * each check sees only what the last edit asked for.
 */
#include "Document/DocumentModel.h"
#include "ModelFixtures.h"

#include "RADIdu/Binary/FileSource.h"
#include "RADIdu/Formats/FormatRegistry.h"

#include <QSignalSpy>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace texelforge;
using radidu::Lump;
using radidu::UUID;
using test::ModelTest;
using test::names;
using test::texture;

namespace {

// What an insertion's completion was told, in order.
struct Completions {
    // One entry per completion call: a count of textures inserted, 0 when nothing was inserted, or
    // nullopt when the insertion was cancelled.
    std::vector<std::optional<std::int64_t>> told;
    PendingInsertion::Completion callback() {
        // The lambda captures this, so the Completions object has to outlive any insertion still
        // waiting on the callback.
        return [this](std::optional<std::int64_t> count) { told.push_back(count); };
    }
};

// Every model made in one test shares this stack, so undo.count() keeps counting across models,
// and loops compare against a count taken just before their step.
struct DocumentModelEditingTests : ModelTest {
    QUndoStack undo;

    // Attaching the undo stack is what turns the model's edits into undo steps; the default game
    // is "quake".
    std::unique_ptr<DocumentModel> editable(std::vector<Lump> lumps, const std::string& game = "quake") {
        auto made = model(std::move(lumps), game);
        made->setUndoManager(&undo);
        return made;
    }

    // take() drains the queue, so tests call it once beforehand to drop commands left by earlier
    // setup.
    static std::vector<GridCommand> commands(DocumentModel& model) { return model.gridCommands().take(); }

    // A lump as read from a WAD2 file: it keeps its directory entry.
    static Lump readBack(const Lump& lump) {
        const auto& format = *radidu::FormatRegistry::standard().format("wad2");
        const radidu::TextureContainer written({lump}, "wad2", "quake");
        // Writing and reading back through the standard wad2 format yields a lump with an
        // originalEntry, which a lump built in memory lacks.
        return format.read(format.write(written), "quake").lumps.front();
    }
};

} // namespace

TEST_F(DocumentModelEditingTests, InsertsCopiesAtTheEndSelectsThemAndRevealsTheLast) {
    auto model = editable({texture("wall", 16, 16)});
    const std::vector<Lump> incoming{texture("lava", 16, 16), texture("sky1", 32, 16)};
    Completions completions;
    // No name clashes here, so the insertion finishes inside this call and never becomes pending.
    model->insert(incoming, "Paste 2 Textures", completions.callback());

    const auto& lumps = model->container().lumps;
    // The copies are appended after the existing lumps, in the order they were given.
    ASSERT_EQ(names(lumps), (std::vector<std::string>{"wall", "lava", "sky1"}));
    // Copies: new ids, the same content.
    EXPECT_NE(lumps[1].id(), incoming[0].id());
    EXPECT_TRUE(lumps[1].hasSameContent(incoming[0]));
    // All inserted copies are selected, but only the last one is revealed.
    EXPECT_EQ(model->selection(), (DocumentModel::Selection{lumps[1].id(), lumps[2].id()}));
    EXPECT_EQ(commands(*model), std::vector<GridCommand>{GridCommand::reveal(lumps[2].id())});
    EXPECT_EQ(completions.told, (std::vector<std::optional<std::int64_t>>{2}));
    EXPECT_FALSE(model->pendingInsertion());
    EXPECT_EQ(model->document()->snapshot(), model->container());

    // Nothing to insert: told 0, nothing changes.
    model->insert({}, "Paste 0 Textures", completions.callback());
    // An empty insertion still calls the completion, with 0 rather than nullopt.
    EXPECT_EQ(completions.told.back(), 0);
    EXPECT_EQ(model->container().lumps.size(), 3u);
}

TEST_F(DocumentModelEditingTests, NamesClashWithTheWADAndWithinTheInsertedSetIgnoringCase) {
    // Full Unicode lower-casing: "ÄRGER" and "ärger" are one name.
    auto model = editable({texture("ÄRGER", 16, 16), texture("wall", 16, 16)});
    QSignalSpy asked(model.get(), &DocumentModel::pendingInsertionChanged);
    // Indices 0 to 3: "ärger" clashes with the WAD's "ÄRGER", "Brick" is free, "BRICK" clashes
    // with "Brick" earlier in the same set, "new" is free, hence conflicts {0, 2}.
    model->insert({texture("ärger", 16, 16), texture("Brick", 16, 16), texture("BRICK", 16, 16),
                   texture("new", 16, 16)},
                  "Paste 4 Textures");

    ASSERT_TRUE(model->pendingInsertion());
    // Conflicts are indices into the incoming list, not into the container.
    EXPECT_EQ(model->pendingInsertion()->conflicts, (std::vector<std::int64_t>{0, 2}));
    EXPECT_EQ(model->pendingInsertion()->remainingConflicts(), 2);
    // One emission for the whole insertion becoming pending, not one per conflict.
    EXPECT_EQ(asked.count(), 1);
    // Nothing is inserted while any conflict still waits for an answer.
    EXPECT_EQ(model->container().lumps.size(), 2u);

    // false answers only the first remaining conflict, leaving the other pending.
    model->resolveConflict(ConflictChoice::keepBoth, false);
    ASSERT_TRUE(model->pendingInsertion());
    EXPECT_EQ(model->pendingInsertion()->remainingConflicts(), 1);
    model->resolveConflict(ConflictChoice::keepBoth, false);
    EXPECT_FALSE(model->pendingInsertion());
    // Keep both gives the incoming copy a "_1" suffix; the whole set lands only after the last
    // answer, still in incoming order.
    EXPECT_EQ(names(model->container().lumps),
              (std::vector<std::string>{"ÄRGER", "wall", "ärger_1", "Brick", "BRICK_1", "new"}));
}

TEST_F(DocumentModelEditingTests, EachAnswerToAConflict) {
    radidu::TextureMetadata metadata;
    // Any distinct flags value works: replace has to keep the target's metadata, and this value
    // shows it did.
    metadata.flags = 7;
    Lump brick = test::mipmapped("brick", 16, {1});
    brick.setMetadata(metadata);
    // Differs from brick in case and in pixels, so replacing visibly changes both name and
    // payload.
    const Lump incoming = test::mipmapped("BRICK", 16, {2});

    struct Case {
        const char* what;
        ConflictChoice choice;
        std::vector<std::string> names;
        std::optional<std::int64_t> told;
    };
    // Replace counts 1 and takes the incoming name, keep both appends "BRICK_1", skip inserts
    // nothing and tells 0.
    const Case cases[] = {
        {"replace", ConflictChoice::replace, {"wall", "BRICK", "lava"}, 1},
        {"keep both", ConflictChoice::keepBoth, {"wall", "brick", "lava", "BRICK_1"}, 1},
        {"skip", ConflictChoice::skip, {"wall", "brick", "lava"}, 0},
    };
    for (const auto& c : cases) {
        // A fresh model per case, but the undo stack is shared, hence stepsBefore.
        auto model = editable({texture("wall", 16, 16), brick, texture("lava", 16, 16)});
        // A known selection, so skip can be shown to leave it, and replace and keep both to change
        // it.
        model->setSelection({model->container().lumps[0].id()});
        const auto before = model->container();
        const auto stepsBefore = undo.count();
        Completions completions;
        model->insert({incoming}, "Paste 1 Textures", completions.callback());
        model->resolveConflict(c.choice, false);

        EXPECT_EQ(names(model->container().lumps), c.names) << c.what;
        EXPECT_EQ(completions.told, std::vector<std::optional<std::int64_t>>{c.told}) << c.what;
        const auto& target = model->container().lumps[1];
        switch (c.choice) {
        case ConflictChoice::replace:
            // The target keeps its id, place and metadata, and takes the payload and the exact name.
            EXPECT_EQ(target.id(), brick.id());
            EXPECT_EQ(target.metadata(), metadata);
            EXPECT_EQ(target.payload(), incoming.payload());
            EXPECT_EQ(model->selection(), DocumentModel::Selection{brick.id()});
            break;
        case ConflictChoice::keepBoth:
            // The existing texture is untouched, and the selection moves to the appended copy at
            // index 3.
            EXPECT_EQ(target, brick);
            EXPECT_EQ(model->selection(), DocumentModel::Selection{model->container().lumps[3].id()});
            break;
        case ConflictChoice::skip:
            // No step at all.
            EXPECT_EQ(model->container(), before);
            EXPECT_EQ(undo.count(), stepsBefore);
            EXPECT_EQ(model->selection(), DocumentModel::Selection{before.lumps[0].id()});
            break;
        }
    }
}

TEST_F(DocumentModelEditingTests, ReplacingKeepsTheDirectoryEntryOnlyOfAnUnchangedTexture) {
    // Read back through wad2 so the target carries a directory entry to keep or lose.
    const Lump brick = readBack(test::mipmapped("brick", 16, {1}));
    ASSERT_TRUE(brick.originalEntry());
    struct Case {
        const char* what;
        Lump incoming;
        bool keepsEntry;
    };
    // Only the first case keeps the entry: same name and content; different pixels lose it, and so
    // does the same pixels under the name "BRICK", even though that lump carries its own entry.
    const Case cases[] = {
        {"the same", brick, true},
        {"other pixels", test::mipmapped("brick", 16, {2}), false},
        {"another case", readBack(test::mipmapped("BRICK", 16, {1})), false},
    };
    for (const auto& c : cases) {
        auto model = editable({brick});
        model->insert({c.incoming}, "Paste 1 Textures");
        model->resolveConflict(ConflictChoice::replace, false);
        ASSERT_EQ(model->container().lumps.size(), 1u) << c.what;
        // Whichever way the content changes, replace keeps the target's id.
        EXPECT_EQ(model->container().lumps[0].id(), brick.id()) << c.what;
        EXPECT_EQ(model->container().lumps[0].originalEntry().has_value(), c.keepsEntry) << c.what;
    }
}

TEST_F(DocumentModelEditingTests, AnAnswerForAllFinishesAtOnce) {
    auto model = editable({texture("a", 16, 16), texture("b", 16, 16), texture("c", 16, 16)});
    Completions completions;
    model->insert({texture("A", 16, 16), texture("B", 16, 16), texture("C", 16, 16)}, "Paste 3 Textures",
                  completions.callback());
    // A, B and C each clash case-insensitively with a, b and c.
    ASSERT_EQ(model->pendingInsertion()->conflicts.size(), 3u);
    // true applies this answer to every remaining conflict, so the insertion finishes in one call.
    model->resolveConflict(ConflictChoice::replace, true);
    EXPECT_FALSE(model->pendingInsertion());
    EXPECT_EQ(names(model->container().lumps), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(completions.told, (std::vector<std::optional<std::int64_t>>{3}));

    // Answers that come with nothing waiting are ignored.
    model->resolveConflict(ConflictChoice::skip, true);
    EXPECT_EQ(names(model->container().lumps), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(DocumentModelEditingTests, CancellingTellsTheCallerAndChangesNothing) {
    auto model = editable({texture("wall", 16, 16)});
    model->setSelection({model->container().lumps[0].id()});
    const auto before = model->container();
    Completions completions;
    model->insert({texture("WALL", 16, 16)}, "Paste 1 Textures", completions.callback());
    model->cancelInsertion();
    EXPECT_FALSE(model->pendingInsertion());
    // Cancelling tells nullopt, which keeps it apart from a skip that inserted nothing and tells
    // 0.
    EXPECT_EQ(completions.told, (std::vector<std::optional<std::int64_t>>{std::nullopt}));
    EXPECT_EQ(model->container(), before);
    EXPECT_EQ(model->selection(), DocumentModel::Selection{before.lumps[0].id()});
    // A cancelled insertion leaves no undo step.
    EXPECT_EQ(undo.count(), 0);

    // Once finished, a cancel does nothing.
    model->cancelInsertion();
    EXPECT_EQ(completions.told.size(), 1u);
}

TEST_F(DocumentModelEditingTests, ANewInsertionWithConflictsCancelsTheOneThatWaited) {
    auto model = editable({texture("wall", 16, 16)});
    Completions first, second;
    model->insert({texture("WALL", 16, 16)}, "Paste 1 Textures", first.callback());
    const UUID waiting = model->pendingInsertion()->id;
    // "Wall" clashes with "wall" and "lava" is free, so this insertion also becomes pending and
    // replaces the waiting one.
    model->insert({texture("Wall", 16, 16), texture("lava", 16, 16)}, "Import 2 Textures", second.callback());

    // The waiting insertion is cancelled, so its caller is told nullopt.
    EXPECT_EQ(first.told, (std::vector<std::optional<std::int64_t>>{std::nullopt}));
    ASSERT_TRUE(model->pendingInsertion());
    EXPECT_NE(model->pendingInsertion()->id, waiting);
    EXPECT_EQ(model->pendingInsertion()->actionName, "Import 2 Textures");
    // Skipping "Wall" still inserts "lava", so the second caller is told 1.
    model->resolveConflict(ConflictChoice::skip, false);
    EXPECT_EQ(second.told, (std::vector<std::optional<std::int64_t>>{1}));
    EXPECT_EQ(first.told.size(), 1u);
    EXPECT_EQ(names(model->container().lumps), (std::vector<std::string>{"wall", "lava"}));
}

TEST_F(DocumentModelEditingTests, RenameChecksTheRulesAndOtherNames) {
    auto model = editable({texture("brick", 16, 16), texture("wall", 16, 16)});
    const UUID brick = model->container().lumps[0].id();
    using Problems = std::vector<radidu::NameProblem>;
    struct Case {
        std::string name;
        std::optional<RenameError> problem;
    };
    // "Brick" only changes the case of the texture's own name, so it passes; "WALL" clashes with
    // the other texture ignoring case; the 17-letter name gives tooLong(17, 15); the space makes
    // "a b" invalid.
    const Case cases[] = {
        {"Brick", std::nullopt},
        {"WALL", RenameError::duplicate()},
        {"", RenameError::invalid(Problems{radidu::NameProblem::empty()})},
        {"abcdefghijklmnopq", RenameError::invalid(Problems{radidu::NameProblem::tooLong(17, 15)})},
        {"a b", RenameError::invalid(Problems{radidu::NameProblem::invalidCharacters()})},
    };
    for (const auto& c : cases) {
        // renameProblem reports the same error rename would throw, without changing anything.
        EXPECT_EQ(model->renameProblem(brick, c.name), c.problem) << c.name;
        const auto before = model->container();
        if (c.problem) {
            try {
                // rename throws the RenameError itself and must leave the container unchanged.
                model->rename(brick, c.name);
                ADD_FAILURE() << c.name << " was accepted";
            } catch (const RenameError& error) {
                EXPECT_EQ(error, *c.problem) << c.name;
            }
            EXPECT_EQ(model->container(), before) << c.name;
        }
    }

    // Selecting the other texture shows that a rename reveals its target without changing the
    // selection.
    model->setSelection({model->container().lumps[1].id()});
    model->gridCommands().take();
    model->rename(brick, "Brick");
    EXPECT_EQ(model->container().lumps[0].name(), "Brick");
    EXPECT_EQ(model->container().lumps[0].id(), brick);
    EXPECT_EQ(commands(*model), std::vector<GridCommand>{GridCommand::reveal(brick)});
    EXPECT_EQ(model->selection(), DocumentModel::Selection{model->container().lumps[1].id()});

    // The same name, or an unknown texture: nothing at all.
    const auto steps = undo.count();
    // Renaming to the current name, and renaming an id that matches no lump, each add no step and
    // no command.
    model->rename(brick, "Brick");
    model->rename(UUID(), "other");
    EXPECT_EQ(undo.count(), steps);
    EXPECT_TRUE(commands(*model).empty());
}

TEST_F(DocumentModelEditingTests, DuplicatesTheShownSelectionUnderFreeNames) {
    auto model = editable({texture("wall", 16, 16), texture("wall_1", 16, 16), texture("*lava", 16, 16)});
    const auto original = model->container().lumps;
    // The search text hides "*lava", so it is not part of the shown selection.
    model->setSearchText("wall");
    model->setSelection(test::ids(original));
    model->gridCommands().take();
    // All three ids are passed in, but only the shown ones are copied.
    model->duplicate(test::ids(original));

    const auto& lumps = model->container().lumps;
    // The hidden *lava is not copied, and the copies come after everything else.
    ASSERT_EQ(names(lumps), (std::vector<std::string>{"wall", "wall_1", "*lava", "wall_2", "wall_1_1"}));
    EXPECT_TRUE(lumps[3].hasSameContent(original[0].copy("wall_2")));
    EXPECT_EQ(model->selection(), (DocumentModel::Selection{lumps[3].id(), lumps[4].id()}));
    // Unlike insert and rename, duplicate queues no reveal.
    EXPECT_TRUE(commands(*model).empty());

    const auto before = model->container();
    // An empty list of ids changes nothing.
    model->duplicate({});
    EXPECT_EQ(model->container(), before);
}

TEST_F(DocumentModelEditingTests, DeleteRemovesTheTexturesFromTheSelectionToo) {
    auto model = editable({texture("a", 16, 16), texture("b", 16, 16), texture("c", 16, 16)});
    const auto lumps = model->container().lumps;
    model->setSelection({lumps[0].id(), lumps[2].id()});
    // a was selected and is deleted, so only c stays selected; b was not selected.
    model->deleteLumps({lumps[0].id(), lumps[1].id()});
    EXPECT_EQ(names(model->container().lumps), (std::vector<std::string>{"c"}));
    EXPECT_EQ(model->selection(), DocumentModel::Selection{lumps[2].id()});

    const auto steps = undo.count();
    // Deleting nothing adds no undo step.
    model->deleteLumps({});
    EXPECT_EQ(undo.count(), steps);
}

TEST_F(DocumentModelEditingTests, ConvertsFromOtherGamesAndMarksOnlyWhatWasConverted) {
    auto model = editable({}, "quake");
    const auto& registry = radidu::GameProfileRegistry::standard();
    const auto halfLife = registry.profile("halflife");
    const auto quake = registry.profile("quake");
    // Half-Life textures carry their own palette; Quake's use the game's.
    const Lump own = texture("own", 16, 16, {1, 2}, radidu::Palette::greyRamp());
    // A level that lies past the end of its bytes cannot be converted.
    const radidu::FileSlice missing(radidu::FileSource::inMemory(std::vector<std::uint8_t>(10)), 0, 64);
    // The second level reads 64 bytes from a 10-byte source, so its pixels cannot be had and the
    // lump cannot be converted.
    const Lump broken(UUID(), "broken",
                      radidu::MipTexture({radidu::IndexedImage(16, 16, std::vector<std::uint8_t>(256, 1)),
                                          radidu::IndexedImage(8, 8, radidu::PixelStorage::stored(missing))},
                                         radidu::Palette::greyRamp()));
    const Lump native = texture("native", 16, 16);

    // No game, or this window's game: unchanged and not marked.
    const auto same = model->converted({{native, nullptr}, {native, quake}});
    EXPECT_EQ(same, (std::vector<Lump>{native, native}));
    EXPECT_TRUE(model->pendingConversion().empty());

    // Only own, from Half-Life, is converted: its own palette is dropped. broken fails and comes
    // back unchanged and unmarked.
    const auto result = model->converted({{own, halfLife}, {native, quake}, {broken, halfLife}});
    ASSERT_EQ(result.size(), 3u);
    EXPECT_FALSE(result[0].mipTexture()->palette);
    EXPECT_EQ(result[1], native);
    EXPECT_EQ(result[2], broken);
    EXPECT_EQ(model->pendingConversion(), std::set<UUID>{result[0].id()});

    // The marks move to the inserted copies, which the edit then reports.
    model->insert(result, "Paste 3 Textures");
    ASSERT_EQ(model->container().lumps.size(), 3u);
    EXPECT_EQ(model->conversionNote(), "1 texture converted to this WAD’s colors");
    EXPECT_TRUE(model->pendingConversion().empty());
}

TEST_F(DocumentModelEditingTests, UndoNamesCarryTheirCounts) {
    auto model = editable({texture("a", 16, 16), texture("b", 16, 16), texture("c", 16, 16)});
    const auto lumps = model->container().lumps;
    struct Step {
        std::function<void()> edit;
        QString name;
    };
    // Rename has no count; duplicate and delete put theirs in the name, in the singular for 1;
    // insert uses the action name it was given.
    const Step steps[] = {
        {[&] { model->rename(lumps[0].id(), "A"); }, "Rename Texture"},
        {[&] {
             model->setSelection({lumps[1].id(), lumps[2].id()});
             model->duplicate({lumps[1].id(), lumps[2].id()});
         },
         "Duplicate 2 Textures"},
        {[&] { model->deleteLumps({lumps[1].id()}); }, "Delete 1 Texture"},
        {[&] { model->insert({texture("d", 16, 16)}, "Paste 1 Textures"); }, "Paste 1 Textures"},
    };
    for (const auto& step : steps) {
        // Each edit makes exactly one step, so undoText is that edit's name.
        step.edit();
        EXPECT_EQ(undo.undoText(), step.name);
    }
    EXPECT_EQ(undo.count(), 4);

    // Undoing them all gives back the container the window started with.
    while (undo.canUndo())
        undo.undo();
    // Undo gives back equal lumps, ids included, not just equal names.
    EXPECT_EQ(model->container().lumps, lumps);
}

TEST_F(DocumentModelEditingTests, ANewWindowChoosesItsGameAndAddsItsContent) {
    const auto& registry = radidu::GameProfileRegistry::standard();
    const auto halfLife = registry.profile("halflife");
    const auto hexen2 = registry.profile("hexen2");
    using Content = WADDocument::InitialContent;

    auto converted = editable({}, "quake");
    // Half-Life textures are converted for hexen2, which becomes the window's game.
    converted->add(Content{Content::Converted{{test::mipmapped("brick", 16, {1}, radidu::Palette::greyRamp()),
                                               test::mipmapped("wall", 16, {2}, radidu::Palette::greyRamp()),
                                               test::opaque("palette", 768)},
                                              halfLife,
                                              hexen2}});
    EXPECT_EQ(converted->profile().id(), "hexen2");
    EXPECT_EQ(converted->document()->chosenGame(), "hexen2");
    // Only the textures count.
    EXPECT_EQ(undo.undoText(), "Add 2 Converted Textures");
    EXPECT_EQ(names(converted->container().lumps), (std::vector<std::string>{"brick", "wall", "palette"}));
    // The converted texture's own palette is dropped.
    EXPECT_FALSE(converted->container().lumps[0].mipTexture()->palette);

    auto lumps = editable({}, "quake");
    // The given action name is used as the undo text unchanged.
    lumps->add(Content{Content::Lumps{{texture("wall", 16, 16)}, hexen2, "Add 1 Textures"}});
    EXPECT_EQ(lumps->profile().id(), "hexen2");
    EXPECT_EQ(names(lumps->container().lumps), std::vector<std::string>{"wall"});
    EXPECT_EQ(undo.undoText(), "Add 1 Textures");

    auto empty = editable({}, "quake");
    const auto steps = undo.count();
    // Empty content changes only the game and adds no undo step.
    empty->add(Content{Content::Empty{hexen2}});
    EXPECT_EQ(empty->profile().id(), "hexen2");
    EXPECT_TRUE(empty->container().lumps.empty());
    EXPECT_EQ(undo.count(), steps);
}
