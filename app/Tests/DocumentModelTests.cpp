/*
 * Checks how a DocumentModel starts from a WADDocument and how its settings and derived state
 * notify. The tests cover the choice of game profile and format, default view settings and
 * memories, and gamma restored from the save that wrote the bytes. They also show which setters
 * refilter, raise visibleLumpsVersion or emit signals only on a change, counted with QSignalSpy.
 * displayKey joins game, gamma and decal flag into one hashable value.
 */
#include "Document/DocumentModel.h"
#include "ModelFixtures.h"

#include "RADIdu/Formats/FormatRegistry.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace texelforge;
using test::ModelTest;
using test::names;
using test::texture;

namespace {

struct DocumentModelTests : ModelTest {};

} // namespace

TEST_F(DocumentModelTests, StartsInTheChosenGameElseTheContainersElseTheFirst) {
    struct Case {
        std::string containerGame;
        std::optional<std::string> chosen;
        std::string expected;
    };
    // A known chosen game wins, then the container's; doom is neither, so the first profile,
    // quake, is used, and a chosen doom gives way to the container's quake.
    const std::vector<Case> cases = {
        {"quake", std::string("hexen2"), "hexen2"},
        {"hexen2", std::nullopt, "hexen2"},
        {"doom", std::nullopt, "quake"},
        {"quake", std::string("doom"), "quake"},
    };
    for (const auto& [containerGame, chosen, expected] : cases) {
        DocumentModel model(document({texture("wall", 16, 16)}, containerGame, chosen, "wad2"));
        EXPECT_EQ(model.profile().id(), expected) << containerGame;
        EXPECT_EQ(model.format().id(), "wad2");
        // The rendering starts on the same profile at gamma 1.0 and not as a decal WAD.
        EXPECT_EQ(model.rendering().profile().id(), expected);
        EXPECT_EQ(model.rendering().gamma(), 1.0);
        EXPECT_FALSE(model.rendering().isDecalWAD());
    }

    DocumentModel unknownFormat(document({}, "quake", std::nullopt, "wad9"));
    // An unknown format id falls back to wad2.
    EXPECT_EQ(unknownFormat.format().id(), "wad2");
}

TEST_F(DocumentModelTests, StartsWithItsDefaultsAndTheDerivedState) {
    // The stored setting decides the initial grouping.
    AppSettings::store().setValue(AppSettings::Keys::groupAnimations, true);
    auto model =
        this->model({texture("wall", 16, 16), texture("*water", 16, 16), test::opaque("palette", 768)});

    EXPECT_TRUE(model->groupsAnimations());
    EXPECT_EQ(model->category(), SidebarCategory::all);
    EXPECT_EQ(model->sortOrder(), GridSortOrder::name);
    EXPECT_TRUE(model->sortAscending());
    EXPECT_TRUE(model->isInspectorPresented());
    EXPECT_FALSE(model->isImportPanelPresented());
    EXPECT_EQ(model->viewGamma(), 1.0);
    // The thumbnail cache holds at most 128 MiB, that is 134,217,728 bytes.
    EXPECT_EQ(model->thumbnails().byteLimit(), 134'217'728);
    EXPECT_EQ(model->gameMemory().key(), "gameByFile");
    EXPECT_EQ(model->gameMemory().limit(), 300);
    EXPECT_EQ(DocumentModel::viewGammaMemory().limit(), 300);
    EXPECT_EQ(DocumentModel::mapsMemory().key(), "mapsByFile");
    // No command queue has issued anything yet.
    for (const std::int64_t serial :
         {model->gridCommands().latestSerial(), model->inspectorCommands().latestSerial(),
          model->windowCommands().latestSerial()})
        EXPECT_EQ(serial, 0);

    EXPECT_EQ(names(model->visibleLumps()), (std::vector<std::string>{"*water", "palette", "wall"}));
    // Counts always hold all and needsAttention and otherwise only categories with members, so an
    // empty model has just those two.
    EXPECT_EQ(model->counts(), (DocumentModel::Counts{{SidebarCategory::all, 3},
                                                      {SidebarCategory::solid, 1},
                                                      {SidebarCategory::liquid, 1},
                                                      {SidebarCategory::other, 1},
                                                      {SidebarCategory::needsAttention, 0}}));
    EXPECT_FALSE(model->isValidated());
    EXPECT_TRUE(model->issues().empty());
    // textureCount skips the palette, while existingNames holds every lump's name.
    EXPECT_EQ(model->textureCount(), 2);
    EXPECT_EQ(model->existingNames(), (std::unordered_set<std::string>{"wall", "*water", "palette"}));

    const auto empty = this->model({});
    EXPECT_EQ(empty->counts(),
              (DocumentModel::Counts{{SidebarCategory::all, 0}, {SidebarCategory::needsAttention, 0}}));
    EXPECT_TRUE(empty->visibleLumps().empty());
}

TEST_F(DocumentModelTests, OpensInTheGammaOfTheSaveThatWroteItsBytes) {
    // The slots are static to WADDocument, so they are cleared before and after to keep other
    // tests apart.
    WADDocument::resetSlotsForTesting();
    auto saved = document({texture("wall", 16, 16)});
    saved->setWindowGamma(0.8);
    // Saving with gamma 0.8 records it for the written bytes, and the first document read from
    // them takes it.
    const auto staged = saved->savedFile(saved->snapshot());
    auto reopened = std::make_shared<WADDocument>(WADDocument::ReadConfiguration{staged.path, temp.path()});
    DocumentModel model(reopened);
    EXPECT_EQ(model.viewGamma(), 0.8);
    EXPECT_EQ(reopened->windowGamma(), 0.8);

    // The slot is taken once: the same bytes read again start at 1.0.
    auto again = std::make_shared<WADDocument>(WADDocument::ReadConfiguration{staged.path, temp.path()});
    DocumentModel plain(again);
    EXPECT_EQ(plain.viewGamma(), 1.0);
    EXPECT_EQ(again->windowGamma(), 1.0);
    WADDocument::resetSlotsForTesting();
}

TEST_F(DocumentModelTests, ViewGammaGoesToTheDocumentAndTheFilesMemory) {
    auto model = this->model({texture("wall", 16, 16)});
    QSignalSpy changed(model.get(), &DocumentModel::viewGammaChanged);
    const std::filesystem::path file = temp / "some.wad";

    model->setViewGamma(0.9); // no file yet: the memory is left alone
    EXPECT_EQ(model->document()->windowGamma(), 0.9);
    EXPECT_FALSE(AppSettings::store().contains("viewGammaByFile"));

    model->setFileURL(file);
    model->setViewGamma(0.8);
    // Once the model has a file, the gamma is remembered under its path.
    EXPECT_EQ(DocumentModel::viewGammaMemory().value(file), 0.8);
    model->setViewGamma(0.8);
    // Setting 0.8 again emits nothing, so only 0.9 and 0.8 were signalled.
    EXPECT_EQ(changed.count(), 2);

    model->setViewGamma(1.0);
    // Gamma 1.0 removes the file's entry instead of storing it.
    EXPECT_EQ(DocumentModel::viewGammaMemory().value(file), std::nullopt);
    EXPECT_EQ(model->document()->windowGamma(), 1.0);
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(DocumentModelTests, ViewSettingsRefilterAlwaysOrOnlyOnAChange) {
    auto model = this->model({texture("b", 16, 16), texture("a", 16, 16)});
    QSignalSpy category(model.get(), &DocumentModel::categoryChanged);
    QSignalSpy search(model.get(), &DocumentModel::searchTextChanged);
    QSignalSpy order(model.get(), &DocumentModel::sortOrderChanged);
    QSignalSpy ascending(model.get(), &DocumentModel::sortAscendingChanged);
    QSignalSpy grouping(model.get(), &DocumentModel::groupsAnimationsChanged);
    QSignalSpy visible(model.get(), &DocumentModel::visibleLumpsChanged);

    // The same category, text or order again: refiltered (the version rises), but nobody is told.
    const std::int64_t start = model->visibleLumpsVersion();
    model->setCategory(SidebarCategory::all);
    model->setSearchText(QString());
    model->setSortOrder(GridSortOrder::name);
    // Each of the three setters refiltered once.
    EXPECT_EQ(model->visibleLumpsVersion(), start + 3);
    // The same direction or grouping again: nothing at all.
    model->setSortAscending(true);
    model->setGroupsAnimations(model->groupsAnimations());
    EXPECT_EQ(model->visibleLumpsVersion(), start + 3);
    for (const auto* spy : {&category, &search, &order, &ascending, &grouping, &visible})
        EXPECT_EQ(spy->count(), 0);

    model->setSortAscending(false);
    EXPECT_EQ(ascending.count(), 1);
    EXPECT_EQ(visible.count(), 1);
    // A real change of direction notifies its own signal and the visible list, now b before a.
    EXPECT_EQ(model->visibleLumpsVersion(), start + 4);
    EXPECT_EQ(names(model->visibleLumps()), (std::vector<std::string>{"b", "a"}));

    model->setGroupsAnimations(!model->groupsAnimations());
    EXPECT_EQ(grouping.count(), 1);
    EXPECT_EQ(model->visibleLumpsVersion(), start + 5);
    EXPECT_EQ(visible.count(), 1); // the same list: the version rose, nobody was told
}

TEST_F(DocumentModelTests, DerivedStateNotifiesAnimationsAlwaysAndTheRestOnAChange) {
    auto model = this->model({texture("+0lava", 16, 16), texture("+1lava", 16, 16)});
    QSignalSpy animations(model.get(), &DocumentModel::animationsChanged);
    QSignalSpy counts(model.get(), &DocumentModel::countsChanged);
    QSignalSpy visible(model.get(), &DocumentModel::visibleLumpsChanged);
    QSignalSpy fullbrights(model.get(), &DocumentModel::fullbrightIssuesChanged);
    QSignalSpy maps(model.get(), &DocumentModel::mapUsageChanged);

    model->refreshDerived(false);
    model->refreshDerived(true);
    // Both refreshes emit animationsChanged; the rest is unchanged and stays silent.
    EXPECT_EQ(animations.count(), 2);
    EXPECT_EQ(model->animations().sequences().size(), 1u);
    for (const auto* spy : {&counts, &visible, &fullbrights, &maps})
        EXPECT_EQ(spy->count(), 0);

    // An edit that the window's operations pass on.
    auto container = model->container();
    container.lumps.push_back(texture("sky4", 16, 16));
    QSignalSpy containerChanged(model.get(), &DocumentModel::containerChanged);
    model->setContainer(container);
    // The same container again emits no containerChanged.
    model->setContainer(container);
    EXPECT_EQ(containerChanged.count(), 1);
    model->refreshDerived(false);
    // After the refresh the added sky4 shows in the sky count and the visible list, each signalled
    // once.
    EXPECT_EQ(counts.count(), 1);
    EXPECT_EQ(model->counts().at(SidebarCategory::sky), 1);
    EXPECT_EQ(visible.count(), 1);
}

TEST_F(DocumentModelTests, PlainRequestsNotifyOnAChangeOrOnEveryAssignmentWithoutEquality) {
    auto model = this->model({});
    QSignalSpy inspector(model.get(), &DocumentModel::inspectorPresentedChanged);
    QSignalSpy alert(model.get(), &DocumentModel::importAlertChanged);
    QSignalSpy note(model.get(), &DocumentModel::mapNoteChanged);
    QSignalSpy sheet(model.get(), &DocumentModel::contactSheetRequestChanged);

    model->setInspectorPresented(true);
    model->setInspectorPresented(false);
    model->setImportAlert(QString("Nothing to import"));
    model->setImportAlert(QString("Nothing to import"));
    const ContactSheetRequest request{radidu::UUID(), texelforgekit::ContactSheetOptions::Textures::all,
                                      true};
    model->setContactSheetRequest(request);
    model->setContactSheetRequest(request);
    model->setMapNote(MapNote{});
    model->setMapNote(std::nullopt);
    model->setMapNote(std::nullopt);

    // The inspector flag, alert and contact sheet request notify only when the value changes.
    EXPECT_EQ(inspector.count(), 1);
    EXPECT_EQ(alert.count(), 1);
    EXPECT_EQ(sheet.count(), 1);
    // MapNote assignments notify every time, the repeated nullopt included, which gives three.
    EXPECT_EQ(note.count(), 3);
}

TEST_F(DocumentModelTests, TheDisplayKeyFollowsGameGammaAndDecalFlag) {
    auto model = this->model({}, "halflife");
    const DocumentModel::DisplayKey start = model->displayKey();
    // The key starts from halflife, gamma 1.0 and no decal WAD.
    EXPECT_EQ(start, (DocumentModel::DisplayKey{"halflife", 1.0, false}));
    EXPECT_EQ(model->displayRendering().gamma(), 1.0);

    model->setViewGamma(0.75);
    EXPECT_EQ(model->displayKey(), (DocumentModel::DisplayKey{"halflife", 0.75, false}));
    EXPECT_EQ(model->displayRendering().gamma(), 0.75);
    // The display rendering follows the view gamma and carries no lighting.
    EXPECT_FALSE(model->displayRendering().lighting().has_value());

    QSignalSpy rendering(model.get(), &DocumentModel::renderingChanged);
    model->setRendering(
        texelforgekit::TextureRendering(model->profilePointer(), 1.0, std::nullopt, "decals.wad"));
    model->setRendering(
        texelforgekit::TextureRendering(model->profilePointer(), 1.0, std::nullopt, "decals.wad"));
    // An equal rendering set twice notifies once.
    EXPECT_EQ(rendering.count(), 1);
    EXPECT_TRUE(model->displayKey().decalWAD);
    // Switching to a decal WAD changes the key, and here the two keys hash differently.
    EXPECT_NE(std::hash<DocumentModel::DisplayKey>{}(start),
              std::hash<DocumentModel::DisplayKey>{}(model->displayKey()));
}
