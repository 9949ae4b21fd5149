/*
 * Exercises WindowPresenter, which watches a DocumentModel and shows one dialog at a time over a
 * window. It covers conflict sheets for insertions, alerts and map notes, the import and replace
 * file panel, and sheets built by makers given in Sheets. Each test calls start() to build a
 * model, a plain window and the presenter. It then changes the model and checks
 * presenter->dialog(), presenter->current() and what callers were told. The model's import entry
 * is replaced with one that records its sources, so imports holds each call. An alert asked for
 * while another dialog is up waits until that dialog is dismissed.
 */
#include "ModelFixtures.h"
#include "Transfer/ExportProgress.h"
#include "UserInput.h"

#include "Import/ImportSession.h"
#include "Views/ConflictSheet.h"
#include "Views/ImportPanel.h"
#include "Views/WindowPresenter.h"

#include <QCheckBox>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace texelforge;
using test::mipmapped;

namespace {

struct WindowPresenterTest : test::ModelTest {
    // Declared before the window, which goes first and takes the presenter and its dialogs with it.
    std::unique_ptr<DocumentModel> model_;
    std::unique_ptr<QWidget> window;
    // Set by start(); the window owns it.
    WindowPresenter* presenter = nullptr;
    // What beginImport() was given, call by call.
    std::vector<std::vector<ImportSource>> imports;

    void TearDown() override {
        // The window is dropped first, so the presenter and any open dialog are destroyed before
        // the base fixture tears down.
        window.reset();
        test::ModelTest::TearDown();
    }

    // By default the document holds wall, floor and sky, each 16 pixels square, and the presenter
    // uses the window's own sheet makers.
    DocumentModel& start(std::vector<radidu::Lump> lumps = {mipmapped("wall", 16), mipmapped("floor", 16),
                                                            mipmapped("sky", 16)},
                         WindowPresenter::Sheets sheets = WindowPresenter::windowSheets()) {
        model_ = model(std::move(lumps));
        model_->refreshDerived(false);
        model_->setImportEntry(
            [this](std::vector<ImportSource> sources, std::optional<std::filesystem::path>) {
                imports.push_back(std::move(sources));
            });
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        window->show();
        // The presenter is made after the window is shown. processEvents lets it present anything
        // the model already asks for.
        presenter = new WindowPresenter(*model_, *window, std::move(sheets));
        QCoreApplication::processEvents();
        return *model_;
    }

    // Casts the presenter's current dialog to the type asked for. A wrong type or a hidden dialog
    // records a failure and gives null, so callers ASSERT on the result.
    template <typename Dialog> Dialog* shown() const {
        auto* dialog = qobject_cast<Dialog*>(presenter->dialog());
        EXPECT_TRUE(dialog && dialog->isVisible()) << "expected a dialog";
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }

    // Copies of lumps of these names, for inserting.
    static std::vector<radidu::Lump> named(const std::vector<std::string>& names) {
        std::vector<radidu::Lump> lumps;
        for (const auto& name : names)
            lumps.push_back(mipmapped(name, 8, {3}));
        return lumps;
    }

    // Inserts and records what the completion is told.
    void insert(DocumentModel& model, const std::vector<std::string>& names,
                std::vector<std::optional<std::int64_t>>& told) {
        // The completion receives how many lumps the insertion added or replaced, or nullopt when
        // it was cancelled.
        model.insert(named(names), QStringLiteral("Paste"),
                     [&told](std::optional<std::int64_t> count) { told.push_back(count); });
    }

    // Writes an 8×8 red PNG and returns its path, so tests can chain it.
    static std::filesystem::path writePicture(const std::filesystem::path& path) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
        return path;
    }

    // Clicks the item of this name in the file dialog's list, once the list has read its folder.
    static bool clickInList(QFileDialog& panel, const QString& name) {
        // The list only exists in Qt's own file dialog, which the import panel uses. Without it
        // the click cannot happen.
        auto* list = panel.findChild<QListView*>(QStringLiteral("listView"));
        if (!list) return false;
        QModelIndex found;
        // The list's model reads the folder in the background, so rows are polled until one of
        // that name appears.
        const bool listed = QTest::qWaitFor([&] {
            const QModelIndex root = list->rootIndex();
            for (int row = 0; row < list->model()->rowCount(root); ++row) {
                const QModelIndex index = list->model()->index(row, 0, root);
                if (index.data().toString() == name) found = index;
            }
            return found.isValid();
        });
        if (!listed) return false;
        list->scrollTo(found);
        test::click(*list->viewport(), list->visualRect(found).center());
        // True only if the click really selected the item.
        return list->selectionModel()->isSelected(found);
    }

    // Turns sources into their URLs in order. A source that isn't a File adds nothing and records
    // a failure.
    static std::vector<std::filesystem::path> files(const std::vector<ImportSource>& sources) {
        std::vector<std::filesystem::path> result;
        for (const auto& source : sources) {
            const auto* file = source.as<ImportSource::File>();
            EXPECT_TRUE(file && !file->folder);
            if (file) result.push_back(file->url);
        }
        return result;
    }
};

} // namespace

TEST_F(WindowPresenterTest, OneConflictIsReplacedOnReturnWithNoApplyToAllBox) {
    DocumentModel& model = start();
    std::vector<std::optional<std::int64_t>> told;
    insert(model, {"WALL"}, told);
    // WALL only differs from wall in case, and that still counts as a conflict.
    ConflictSheet* sheet = shown<ConflictSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->width(), ConflictSheet::sheetWidth);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->title(), QStringLiteral("“WALL” is already in this WAD."));
    EXPECT_FALSE(sheet->applyToAll().isVisible());
    // Replace is the default button, so Return replaces.
    EXPECT_TRUE(sheet->replaceButton().isDefault());

    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_EQ(told, (std::vector<std::optional<std::int64_t>>{1}));
    // The replacement takes the old lump's place at the front and brings its own name, WALL.
    EXPECT_EQ(test::names(model.container().lumps), (std::vector<std::string>{"WALL", "floor", "sky"}));
    EXPECT_FALSE(model.pendingInsertion());
    EXPECT_EQ(presenter->dialog(), nullptr);
}

TEST_F(WindowPresenterTest, ThreeConflictsAreAskedInTheirOrderAndTheBoxCountsDown) {
    DocumentModel& model = start();
    std::vector<std::optional<std::int64_t>> told;
    insert(model, {"wall", "floor", "sky"}, told);
    ConflictSheet* sheet = shown<ConflictSheet>();
    ASSERT_TRUE(sheet);
    test::saveScreenshot(*sheet, QStringLiteral("conflict-sheet-three"));

    // The box counts the conflicts still to answer, including the current one: 3, then 2, then
    // hidden for the last. wall and floor are skipped and sky is kept as well, so only sky_1 is
    // added and the completion hears 1.
    const std::vector<std::pair<std::string, QString>> steps{
        {"wall", QStringLiteral("Apply to all 3 conflicts")},
        {"floor", QStringLiteral("Apply to all 2 conflicts")},
        {"sky", QString()}};
    for (const auto& [name, box] : steps) {
        SCOPED_TRACE(name);
        ASSERT_EQ(presenter->dialog(), sheet);
        EXPECT_EQ(sheet->conflictName().toStdString(), name);
        EXPECT_EQ(sheet->applyToAll().isVisible(), !box.isEmpty());
        if (!box.isEmpty()) {
            EXPECT_EQ(sheet->applyToAll().text(), box);
        }
        QTest::mouseClick(name == "sky" ? &sheet->keepBothButton() : &sheet->skipButton(), Qt::LeftButton);
    }
    EXPECT_EQ(told, (std::vector<std::optional<std::int64_t>>{1}));
    EXPECT_EQ(test::names(model.container().lumps),
              (std::vector<std::string>{"wall", "floor", "sky", "sky_1"}));
    EXPECT_EQ(presenter->dialog(), nullptr);
}

TEST_F(WindowPresenterTest, ApplyToAllAnswersEveryConflictAndStartsUntickedInTheNextSheet) {
    DocumentModel& model = start();
    std::vector<std::optional<std::int64_t>> told;
    insert(model, {"wall", "floor", "sky"}, told);
    ConflictSheet* sheet = shown<ConflictSheet>();
    ASSERT_TRUE(sheet);
    // Ticked with Skip, one answer covers all three, nothing is added and the completion hears 0.
    sheet->applyToAll().setChecked(true);
    QTest::mouseClick(&sheet->skipButton(), Qt::LeftButton);
    EXPECT_EQ(told, (std::vector<std::optional<std::int64_t>>{0}));
    EXPECT_EQ(model.container().lumps.size(), 3u);
    EXPECT_EQ(presenter->dialog(), nullptr);

    insert(model, {"wall", "floor"}, told);
    sheet = shown<ConflictSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->applyToAll().isChecked());
    // Kept from one conflict to the next while the sheet stays.
    QTest::mouseClick(&sheet->skipButton(), Qt::LeftButton);
    // Skipping one of the new sheet's two conflicts leaves the box as it was, unticked.
    EXPECT_FALSE(sheet->applyToAll().isChecked());
}

TEST_F(WindowPresenterTest, EscapeCancelsTheWholeInsertionAndTellsTheCaller) {
    DocumentModel& model = start();
    std::vector<std::optional<std::int64_t>> told;
    // Only wall and floor conflict, so the box says 2. Escape cancels the whole insertion, the
    // clean and fresh lumps too, and the completion hears nullopt.
    insert(model, {"wall", "clean", "floor", "fresh"}, told);
    ConflictSheet* sheet = shown<ConflictSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->applyToAll().text(), QStringLiteral("Apply to all 2 conflicts"));
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_EQ(told, (std::vector<std::optional<std::int64_t>>{std::nullopt}));
    EXPECT_EQ(model.container().lumps.size(), 3u);
    EXPECT_FALSE(model.pendingInsertion());
    EXPECT_EQ(presenter->dialog(), nullptr);
}

TEST_F(WindowPresenterTest, ANewerInsertionClosesTheSheetWithoutCancellingItAndIsAskedAbout) {
    DocumentModel& model = start();
    std::vector<std::optional<std::int64_t>> older, newer;
    insert(model, {"wall"}, older);
    ConflictSheet* first = shown<ConflictSheet>();
    ASSERT_TRUE(first);
    QPointer<ConflictSheet> gone(first);

    // The older insertion's completion hears nullopt at once and the newer one nothing yet. A new
    // sheet carries the newer insertion's id and starts at its first conflict, floor.
    insert(model, {"floor", "sky"}, newer);
    EXPECT_EQ(older, (std::vector<std::optional<std::int64_t>>{std::nullopt}));
    EXPECT_TRUE(newer.empty());
    ASSERT_TRUE(model.pendingInsertion());
    ConflictSheet* second = shown<ConflictSheet>();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->insertionID(), model.pendingInsertion()->id);
    EXPECT_EQ(second->conflictName(), QStringLiteral("floor"));
    // The old sheet was scheduled for deletion. Running deferred deletes turns the QPointer null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(gone);

    // Replace with the box ticked answers both conflicts, so the newer insertion hears 2 and the
    // older one is not told again.
    second->applyToAll().setChecked(true);
    QTest::mouseClick(&second->replaceButton(), Qt::LeftButton);
    EXPECT_EQ(newer, (std::vector<std::optional<std::int64_t>>{2}));
    EXPECT_EQ(older.size(), 1u);
}

TEST_F(WindowPresenterTest, AlertsShowTheirTextsAndOKClearsThemOneAfterTheOther) {
    DocumentModel& model = start();
    int followUps = 0;
    bool clearedFirst = false;
    // A note holds an id, a title for the box text, a message for its informative text and a
    // follow-up to run when it is dismissed.
    MapNote note{radidu::UUID(), QStringLiteral("3 textures were added"),
                 QStringLiteral("“e1m1.bsp” is damaged."), [&] {
                     ++followUps;
                     clearedFirst = !model.mapNote();
                 }};
    // Asked while the note is up, the import alert waits for it.
    model.setMapNote(note);
    model.setImportAlert(QStringLiteral("The folder “walls” contains no images Texelforge can import."));
    auto* noteBox = shown<QMessageBox>();
    ASSERT_TRUE(noteBox);
    EXPECT_EQ(noteBox->text(), note.title);
    EXPECT_EQ(noteBox->informativeText(), note.message);
    ASSERT_EQ(noteBox->buttons().size(), 1);
    EXPECT_EQ(noteBox->buttons()[0]->text(), QStringLiteral("OK"));
    EXPECT_EQ(followUps, 0);
    QTest::mouseClick(noteBox->buttons()[0], Qt::LeftButton);
    EXPECT_EQ(followUps, 1);
    // The follow-up runs after the note is cleared from the model, so it sees no note.
    EXPECT_TRUE(clearedFirst);
    EXPECT_FALSE(model.mapNote());

    auto* alert = shown<QMessageBox>();
    ASSERT_TRUE(alert);
    EXPECT_NE(alert, noteBox);
    EXPECT_EQ(alert->text(), QStringLiteral("The folder “walls” contains no images Texelforge can import."));
    EXPECT_TRUE(alert->informativeText().isEmpty());
    QTest::mouseClick(alert->buttons()[0], Qt::LeftButton);
    // Dismissing the import alert clears it from the model and runs no note follow-up.
    EXPECT_FALSE(model.importAlert());
    EXPECT_EQ(followUps, 1);
    EXPECT_EQ(presenter->dialog(), nullptr);

    // A note replaced by another while shown is shown again, and only the new one is dismissed.
    int oldRuns = 0, newRuns = 0;
    // The note is replaced while its box is shown. A new box appears for the new note, Escape
    // dismisses only that one, and the old note's follow-up never runs.
    model.setMapNote(
        MapNote{radidu::UUID(), QStringLiteral("1 textures were added"), QString(), [&] { ++oldRuns; }});
    auto* oldBox = shown<QMessageBox>();
    model.setMapNote(
        MapNote{radidu::UUID(), QStringLiteral("2 textures were added"), QString(), [&] { ++newRuns; }});
    auto* newBox = shown<QMessageBox>();
    ASSERT_TRUE(oldBox && newBox);
    EXPECT_NE(oldBox, newBox);
    EXPECT_EQ(newBox->text(), QStringLiteral("2 textures were added"));
    QTest::keyClick(newBox, Qt::Key_Escape);
    EXPECT_EQ(oldRuns, 0);
    EXPECT_EQ(newRuns, 1);
}

TEST_F(WindowPresenterTest, ThePanelImportsSeveralItemsOrReplacesWithOnePicture) {
    DocumentModel& model = start();
    // Import Images: pictures, compiled maps and folders, several items.
    model.setImportPanelPresented(true);
    auto* panel = shown<ImportPanel>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->purpose(), ImportPanel::Purpose::import);
    // Import Images allows several files at once through Qt's own dialog. Its first filter covers
    // every picture type plus compiled maps.
    EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_TRUE(panel->testOption(QFileDialog::DontUseNativeDialog));
    const QString everything = panel->nameFilters().front();
    for (const char* pattern : {"*.png", "*.jpg", "*.tif", "*.bmp", "*.gif", "*.heic", "*.tga", "*.bsp"})
        EXPECT_TRUE(everything.contains(QString::fromLatin1(pattern))) << pattern;

    const auto c = writePicture(temp / "c.png");
    const auto a = writePicture(temp / "a.png");
    const auto b = writePicture(temp / "b.png");
    panel->setDirectory(QString::fromStdString(temp.path().string()));
    // Several quoted names select several files. The sources keep the order c, a, b as selected,
    // not sorted.
    panel->selectFile(QStringLiteral("\"c.png\" \"a.png\" \"b.png\""));
    panel->accept();
    EXPECT_FALSE(model.isImportPanelPresented());
    ASSERT_EQ(imports.size(), 1u);
    EXPECT_EQ(files(imports[0]), (std::vector{c, a, b}));
    EXPECT_EQ(presenter->dialog(), nullptr);

    // Replace Image: pictures only, one of them.
    const auto wall = model.container().lumps[0].id();
    // Replace Image accepts one file and filters pictures only. It does not go through the import
    // entry; it starts an import session aimed at the chosen lump, so imports stays at one call.
    model.setReplaceImageRequest(wall);
    panel = shown<ImportPanel>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->purpose(), ImportPanel::Purpose::replace);
    EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFile);
    ASSERT_EQ(panel->nameFilters().size(), 1);
    EXPECT_TRUE(panel->nameFilters().front().contains(QStringLiteral("*.png")));
    EXPECT_FALSE(panel->nameFilters().front().contains(QStringLiteral("*.bsp")));
    panel->setDirectory(QString::fromStdString(temp.path().string()));
    panel->selectFile(QStringLiteral("a.png"));
    panel->accept();
    EXPECT_FALSE(model.replaceImageRequest());
    EXPECT_EQ(model.replaceImageTarget(), wall);
    ASSERT_TRUE(model.importSession());
    EXPECT_EQ(model.importSession()->purpose(), ImportSession::Purpose::replace(wall));
    EXPECT_EQ(imports.size(), 1u);
}

TEST_F(WindowPresenterTest, ACancelledReplacementThenImportImagesReplacesNothing) {
    DocumentModel& model = start();
    const auto wall = model.container().lumps[0].id();
    model.setReplaceImageRequest(wall);
    auto* panel = shown<ImportPanel>();
    ASSERT_TRUE(panel);
    // A cancelled replacement clears the request but keeps the target wall. No session starts and
    // nothing is imported.
    panel->reject();
    EXPECT_FALSE(model.replaceImageRequest());
    EXPECT_EQ(model.replaceImageTarget(), wall);
    EXPECT_FALSE(model.importSession());
    EXPECT_TRUE(imports.empty());

    // Import Images, a folder chosen in the list with Open: the folder is taken as it is, not opened.
    std::filesystem::create_directory(temp / "walls");
    writePicture(temp / "walls" / "brick.png");
    model.setImportPanelPresented(true);
    panel = shown<ImportPanel>();
    ASSERT_TRUE(panel);
    panel->setDirectory(QString::fromStdString(temp.path().string()));
    ASSERT_TRUE(clickInList(*panel, QStringLiteral("walls")));
    QAbstractButton* open = test::dialogButton(*panel, QStringLiteral("Open"));
    ASSERT_TRUE(open && open->isEnabled());
    // With a folder selected, Open imports the folder itself and clears the replacement target
    // left from before, so nothing is replaced.
    test::click(*open);
    EXPECT_FALSE(model.replaceImageTarget());
    EXPECT_FALSE(model.importSession());
    ASSERT_EQ(imports.size(), 1u);
    EXPECT_EQ(files(imports[0]), (std::vector{temp / "walls"}));
}

TEST_F(WindowPresenterTest, AFolderTypedIntoTheImportPanelOpensAndAPictureTypedThereIsImported) {
    DocumentModel& model = start();
    std::filesystem::create_directory(temp / "walls");
    writePicture(temp / "walls" / "brick.png");
    model.setImportPanelPresented(true);
    auto* panel = shown<ImportPanel>();
    ASSERT_TRUE(panel);
    panel->setDirectory(QString::fromStdString(temp.path().string()));
    struct Case {
        QString typed;
        std::filesystem::path opened;
    };
    // Typing a folder's name, "..", or a folder's full path moves the panel into that folder
    // without importing.
    for (const auto& c : {Case{QStringLiteral("walls"), temp / "walls"}, Case{QStringLiteral(".."), temp.path()},
                          Case{QString::fromStdString((temp / "walls").string()), temp / "walls"}}) {
        SCOPED_TRACE(c.typed.toStdString());
        test::typeIntoFileDialog(*panel, c.typed);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->directory().absolutePath(), QString::fromStdString(c.opened.string()));
        EXPECT_TRUE(imports.empty());
    }
    // A typed picture name, resolved in the folder the panel is now in, imports that picture and
    // closes the panel.
    test::typeIntoFileDialog(*panel, QStringLiteral("brick.png"));
    EXPECT_FALSE(model.isImportPanelPresented());
    ASSERT_EQ(imports.size(), 1u);
    EXPECT_EQ(files(imports[0]), (std::vector{temp / "walls" / "brick.png"}));
}

TEST_F(WindowPresenterTest, SheetsOfOtherPartsArePresentedOncePerItemAndANewItemIsPresentedAgain) {
    std::vector<std::pair<QDialog*, radidu::UUID>> made;
    WindowPresenter::Sheets sheets;
    // The maker records each sheet it builds and the id of the session it was given.
    sheets.importSheet = [&](DocumentModel&, std::shared_ptr<ImportSession> session, QWidget* parent) {
        auto* dialog = new QDialog(parent);
        made.emplace_back(dialog, session->id());
        return dialog;
    };
    DocumentModel& model = start({mipmapped("wall", 16)}, sheets);
    const auto session = [&] {
        return std::make_shared<ImportSession>(ImportSession::Purpose::add(), model.profilePointer(),
                                               model.existingNames(), radidu::ImportOptions{});
    };
    // Asked while the import sheet is up, an alert waits for it.
    auto first = session();
    model.setImportSession(first);
    // The alert waits while the import sheet is up.
    model.setImportAlert(QStringLiteral("Something went wrong."));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(presenter->dialog(), made[0].first);
    EXPECT_EQ(presenter->current(), WindowPresenter::Presentation::importSheet);

    auto second = session();
    // A new session builds a new sheet even though one is already shown.
    model.setImportSession(second);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1].second, second->id());
    EXPECT_EQ(model.importSession(), second);
    EXPECT_EQ(presenter->dialog(), made[1].first);

    // Rejecting the sheet clears the model's session, and the waiting alert comes next.
    made[1].first->reject();
    EXPECT_FALSE(model.importSession());
    EXPECT_EQ(presenter->current(), WindowPresenter::Presentation::importAlert);

    // Without a maker the sheet is not presented and blocks nothing.
    QTest::mouseClick(shown<QMessageBox>()->buttons()[0], Qt::LeftButton);
    // windowSheets() has no contact sheet maker here, so the request is neither presented nor
    // cleared, and the import panel shows at once.
    model.setContactSheetRequest(ContactSheetRequest{radidu::UUID(), std::nullopt, false});
    model.setImportPanelPresented(true);
    EXPECT_EQ(presenter->current(), WindowPresenter::Presentation::openPanel);
    EXPECT_TRUE(model.contactSheetRequest());
}

TEST_F(WindowPresenterTest, TheExportProgressSheetClosesOnlyWhenTheExportSaysSo) {
    // The presenter only hands the progress to the sheet's maker and asks.
    const auto progress = ExportProgress::make("Exporting 3 textures…");
    bool isShown = true;
    int cancels = 0;
    QPointer<QDialog> sheet;
    WindowPresenter::Sheets sheets;
    // The maker must be handed the very progress object the model holds.
    sheets.exportProgress = [&](DocumentModel&, std::shared_ptr<ExportProgress> given, QWidget* parent) {
        EXPECT_EQ(given, progress);
        sheet = new QDialog(parent);
        return sheet.data();
    };
    // While this returns true the presenter keeps the sheet. Escape and close each ask for a
    // cancel instead of closing.
    sheets.exportProgressShown = [&](const ExportProgress&) { return isShown; };
    sheets.cancelExport = [&](ExportProgress&) { ++cancels; };
    DocumentModel& model = start({mipmapped("wall", 16)}, sheets);

    model.setExportProgress(progress);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(presenter->dialog(), sheet);
    QTest::keyClick(sheet, Qt::Key_Escape);
    // close() returns false, so the close was refused. With Escape that makes two cancel requests,
    // and the progress stays on the model.
    EXPECT_TRUE(sheet->close() == false);
    EXPECT_EQ(cancels, 2);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(model.exportProgress(), progress);

    isShown = false;
    // Once the progress says it is no longer shown, refresh removes the sheet. It does this
    // without cancelling and without dropping the progress.
    presenter->refresh();
    EXPECT_EQ(presenter->dialog(), nullptr);
    EXPECT_FALSE(sheet && sheet->isVisible());
    EXPECT_EQ(model.exportProgress(), progress);
    EXPECT_EQ(cancels, 2);

    // Shown again, then the export drops its progress.
    isShown = true;
    presenter->refresh();
    ASSERT_TRUE(presenter->dialog());
    // Dropping the progress from the model closes the sheet that refresh brought back.
    model.setExportProgress(nullptr);
    EXPECT_EQ(presenter->dialog(), nullptr);
}
