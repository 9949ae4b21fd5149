/*
 * Tests exporting textures as PNG files. ExportController::write draws each texture with the
 * game's rendering, and mip levels 1–3 on request. It picks names that replace nothing and
 * collects failures per texture. The run and start calls wrap that in a folder panel, the model's
 * export progress, a beep when nothing can start, and one alert listing failures.
 * setHooksForTesting takes three hooks: one answers the panel, one runs on the chosen path before
 * the file is made, and one returns an errno for a file write. Both fixtures clear the hooks and
 * the stored mip-level choice so nothing reaches the next test.
 */
#include "Transfer/ExportController.h"

#include "AppFixtures.h"
#include "Document/DocumentModel.h"
#include "ModelFixtures.h"
#include "Style/Beep.h"
#include "Support/AppSettings.h"
#include "Transfer/ExportProgress.h"
#include "Views/ExportProgressView.h"
#include "Views/WindowPresenter.h"
#include "WADFixtures.h"

#include "TexelforgeKit/Imaging/ImageBridge.h"

#include "RADIdu/Binary/FileSource.h"
#include "RADIdu/Formats/WADError.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace texelforge;
using radidu::Lump;
using radidu::UUID;
namespace fs = std::filesystem;

namespace {

// Lists only the folder's own entries by file name; a set makes comparisons independent of order.
std::set<std::string> filesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A texture whose file was rewritten after it was read: its pixels can no longer be read.
Lump unreadable(const fs::path& folder, const std::string& name) {
    // The lump reads its 8×8 pixels as a 64-byte slice at offset 0 of the file it was bound to.
    const auto path = folder / (name + ".pixels");
    const std::vector<std::uint8_t> bytes(64, 9);
    test::writeFile(path, bytes);
    auto source = radidu::FileSource::pending(bytes);
    EXPECT_TRUE(source->bind(path, false));
    Lump lump(UUID(), name,
              radidu::MipTexture({radidu::IndexedImage(
                  8, 8, radidu::PixelStorage::stored(radidu::FileSlice(source, 0, 64)))}));
    // Rewriting the file with another length and content after binding makes a later read of the
    // pixels fail. The lump itself keeps its name and size.
    test::writeFile(path, std::vector<std::uint8_t>(65, 1));
    return lump;
}

struct ExportControllerTests : test::ModelTest {
    fs::path out;
    int beeps = 0;

    // Each test starts with an empty `out` folder, with beeps counted, and with no stored
    // mip-level choice. So the panel's checkbox starts from its default, which the panel test
    // below expects to be unchecked.
    void SetUp() override {
        out = temp.path() / "out";
        fs::create_directory(out);
        Beep::setHook([this] { ++beeps; });
        AppSettings::store().remove(ExportController::exportAllMipsKey);
    }
    // Deletes any message box or file dialog still open, such as the failure alert, so none
    // outlives the test.
    void TearDown() override {
        Beep::setHook({});
        ExportController::setHooksForTesting({});
        AppSettings::store().remove(ExportController::exportAllMipsKey);
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(widget) || qobject_cast<QFileDialog*>(widget))
                widget->deleteLater();
        ModelTest::TearDown();
    }

    // Resolves the game id through the standard profile registry; "quake" by default.
    static texelforgekit::TextureRendering rendering(const std::string& game = "quake") {
        return texelforgekit::TextureRendering(radidu::GameProfileRegistry::standard().resolve(game));
    }

    // Writes into `out` with no progress callback. A null pool writes one texture after another,
    // and the pool test below compares that with the threaded ways.
    ExportController::Failures write(const std::vector<Lump>& lumps, bool includeMips = false,
                                     QThreadPool* pool = &WorkQueues::userInitiated()) {
        return ExportController::write(lumps, out, includeMips, rendering(), {}, pool);
    }

    static std::vector<UUID> idsOf(const std::vector<Lump>& lumps) {
        std::vector<UUID> result;
        for (const auto& lump : lumps)
            result.push_back(lump.id());
        return result;
    }

    // Runs the export through its panel; the panel answers with the folder (none: cancelled) and the
    // checkbox state, after `look` has seen it.
    void exportThroughPanel(DocumentModel& model, const std::vector<UUID>& ids, QWidget* window,
                            std::optional<fs::path> folder, std::optional<bool> mips = std::nullopt,
                            std::function<void(QFileDialog&)> look = {}) {
        // The panel hook records that it ran, lets `look` inspect the panel, and sets the checkbox
        // when `mips` is given. It then rejects the panel when there is no folder, or points it at
        // the folder and accepts.
        bool opened = false;
        ExportController::setHooksForTesting({[&](QFileDialog& panel) {
                                                  opened = true;
                                                  if (look) look(panel);
                                                  auto* box = panel.findChild<QCheckBox*>("exportAllMips");
                                                  if (box && mips) box->setChecked(*mips);
                                                  if (!folder) return panel.reject();
                                                  panel.setDirectory(
                                                      QString::fromStdString(folder->string()));
                                                  static_cast<QDialog&>(panel).accept();
                                              },
                                              {},
                                              {}});
        ExportController::run(ids, model, window);
        // Cleared at once so that a later run in the same test cannot reuse this answer.
        ExportController::setHooksForTesting({});
        EXPECT_TRUE(opened);
        // Waits up to ten seconds for the model's export progress to be cleared, which covers an
        // export still running after run returns.
        EXPECT_TRUE(QTest::qWaitFor([&] { return model.exportProgress() == nullptr; }, 10000));
    }

    // Returns the first visible top-level message box, or null when none is shown.
    static QMessageBox* alert() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
        return nullptr;
    }
};

} // namespace

TEST_F(ExportControllerTests, LevelsAreWrittenAsTheGameDrawsThemUnderTheirNamesAndNothingIsReplaced) {
    // A 16-pixel texture has levels of 16, 8, 4 and 2 pixels, so level 2 is 4 pixels wide.
    const Lump wall = test::mipmapped("wall", 16, {1, 2, 3, 250});
    EXPECT_TRUE(write({wall}, true).empty());
    EXPECT_EQ(filesIn(out),
              (std::set<std::string>{"wall.png", "wall_mip1.png", "wall_mip2.png", "wall_mip3.png"}));
    // The picture of a level is the game's drawing of it.
    const QImage level2(QString::fromStdString((out / "wall_mip2.png").string()));
    ASSERT_EQ(level2.width(), 4);
    const auto drawn = texelforgekit::ImageBridge::rgbaImage(level2);
    // The reference is the solid surface drawing of level 2, compared pixel for pixel with what
    // was saved.
    const auto expected = rendering().rgba(*wall.mipTexture(), radidu::SurfaceKind::solid, 2);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->pixels, expected.pixels);

    // Again into the same folder, without the levels; then two names that end up alike.
    EXPECT_TRUE(write({wall}, false).empty());
    // "a/b" is written as "a_b", clashing with the second texture. Every one of the second
    // texture's four files gets " 2" before its extension.
    EXPECT_TRUE(write({test::mipmapped("a/b", 8), test::mipmapped("a_b", 8)}, true).empty());
    EXPECT_EQ(filesIn(out),
              (std::set<std::string>{"wall.png", "wall_mip1.png", "wall_mip2.png", "wall_mip3.png",
                                     "wall 2.png", "a_b.png", "a_b_mip1.png", "a_b_mip2.png", "a_b_mip3.png",
                                     "a_b 2.png", "a_b_mip1 2.png", "a_b_mip2 2.png", "a_b_mip3 2.png"}));
}

TEST_F(ExportControllerTests, AnUnreadableTextureFailsAndTheOthersAreWritten) {
    const std::vector<Lump> lumps = {test::mipmapped("first", 8), unreadable(temp.path(), "+0door"),
                                     test::mipmapped("last", 8)};
    const auto failures = write(lumps, true);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].name, "+0door");
    EXPECT_EQ(failures[0].description(),
              DocumentError(radidu::WADError::unreadable("+0door")).errorDescription());
    // Two readable textures with four files each make 8; the unreadable one leaves nothing behind.
    EXPECT_EQ(filesIn(out).size(), 8u);
    EXPECT_FALSE(filesIn(out).contains("+0door.png"));
}

TEST_F(ExportControllerTests, AFileThatAppearsBeforeTheWriteIsKeptAndAFailedWriteLeavesNothing) {
    // Someone takes the free name just before the file is made.
    bool taken = false;
    // The middle hook runs once, on the first chosen path, and writes the 6 bytes "theirs" there.
    // The export then moves on to "wall 2.png" and leaves that file alone.
    ExportController::setHooksForTesting({{},
                                          [&](const fs::path& path) {
                                              if (taken) return;
                                              taken = true;
                                              test::writeFile(path, std::string("theirs"));
                                          },
                                          {}});
    EXPECT_TRUE(write({test::mipmapped("wall", 8)}).empty());
    EXPECT_EQ(filesIn(out), (std::set<std::string>{"wall.png", "wall 2.png"}));
    EXPECT_EQ(test::readFile(out / "wall.png").size(), 6u);
    EXPECT_FALSE(QImage(QString::fromStdString((out / "wall 2.png").string())).isNull());

    // The disk fills up while the second texture is written.
    fs::remove_all(out);
    fs::create_directory(out);
    ExportController::setHooksForTesting(
        {{}, {}, [](const fs::path& path) { return path.filename() == "b.png" ? ENOSPC : 0; }});
    const auto failures = write({test::mipmapped("a", 8), test::mipmapped("b", 8), test::mipmapped("c", 8)});
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].name, "b");
    // The failure is reported as a FileError of kind write carrying that errno. b.png is not left
    // half written, and a and c are still exported.
    const auto* error = std::get_if<FileError>(&failures[0].error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), FileError::Kind::write);
    EXPECT_EQ(error->code().value(), ENOSPC);
    EXPECT_EQ(filesIn(out), (std::set<std::string>{"a.png", "c.png"}));
}

TEST_F(ExportControllerTests, EncodingAheadWritesWhatOneTextureAfterAnotherWouldAndStopsWhenCancelled) {
    std::vector<Lump> lumps;
    // Indices 4, 13, 22 and 31 (i % 9 == 4) are unreadable, which gives four failures. Indices 0,
    // 5, 10, 15, 20, 25, 30 and 35 share the name "same", so numbered names are needed. Each
    // texture's pixels carry its own index, so misplaced pictures would show.
    for (int i = 0; i < 40; ++i) {
        if (i % 9 == 4)
            lumps.push_back(unreadable(temp.path(), "broken" + std::to_string(i)));
        else
            lumps.push_back(test::mipmapped(i % 5 == 0 ? "same" : "tex" + std::to_string(i), 8,
                                            {static_cast<std::uint8_t>(i)}));
    }
    QThreadPool small;
    small.setMaxThreadCount(1);
    // The same lumps are written serially, on the shared user-initiated pool, and on a one-thread
    // pool. Names, failure order and files must match across all three.
    const std::vector<std::pair<std::string, QThreadPool*>> pools = {
        {"serial", nullptr}, {"user-initiated", &WorkQueues::userInitiated()}, {"one thread", &small}};
    std::vector<std::vector<std::string>> failed;
    std::vector<std::set<std::string>> written;
    for (const auto& [name, pool] : pools) {
        fs::remove_all(out);
        fs::create_directory(out);
        std::vector<std::string> names;
        for (const auto& failure : write(lumps, true, pool))
            names.push_back(failure.name);
        failed.push_back(names);
        written.push_back(filesIn(out));
        // Each file holds its own texture's picture: "same 3.png" is the third "same", number 10.
        const auto fourth = texelforgekit::ImageBridge::rgbaImage(
            QImage(QString::fromStdString((out / "same 3.png").string())));
        ASSERT_TRUE(fourth) << name;
        EXPECT_EQ(fourth->pixels,
                  rendering().rgba(*lumps[10].mipTexture(), radidu::SurfaceKind::solid, 0).pixels)
            << name;
    }
    // Failure names are compared as ordered vectors, so each pool reports failures in texture
    // order.
    EXPECT_EQ(failed[0].size(), 4u);
    EXPECT_EQ(failed[1], failed[0]);
    EXPECT_EQ(failed[2], failed[0]);
    EXPECT_EQ(written[1], written[0]);
    EXPECT_EQ(written[2], written[0]);

    // Cancelled after the third texture: the textures in flight are never written.
    fs::remove_all(out);
    fs::create_directory(out);
    // The callback receives done and total after each texture, and returning true asks the export
    // to stop. Here it stops once 3 of the 40 are done.
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    ExportController::write(
        lumps, out, false, rendering(),
        [&](std::int64_t done, std::int64_t total) {
            reports.emplace_back(done, total);
            return done == 3;
        },
        &WorkQueues::userInitiated());
    // Waits for the pool to drain, so that textures encoded ahead of the stop would have had time
    // to appear before the folder is listed.
    WorkQueues::userInitiated().waitForDone();
    EXPECT_EQ(reports, (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 40}, {2, 40}, {3, 40}}));
    // Only lumps 0, 1 and 2 are present; lump 3 and later are absent even though work on them may
    // have started.
    EXPECT_EQ(filesIn(out), (std::set<std::string>{"same.png", "tex1.png", "tex2.png"}));
}

TEST_F(ExportControllerTests, NothingToExportOrAnExportRunningBeepsWithoutAPanel) {
    // The second lump is opaque data, not a mip texture.
    auto model = this->model({test::mipmapped("wall", 8), test::opaque("palette", 768)});
    bool opened = false;
    ExportController::setHooksForTesting({[&](QFileDialog&) { opened = true; }, {}, {}});
    // The ids name that lump and an unknown id, so nothing can be exported. The call beeps and no
    // panel opens.
    ExportController::run({model->container().lumps[1].id(), UUID()}, *model, nullptr);
    EXPECT_EQ(beeps, 1);

    // While the model shows an export in progress, run beeps instead of opening the panel.
    model->setExportProgress(ExportProgress::make("Exporting"));
    ExportController::run({model->container().lumps[0].id()}, *model, nullptr);
    EXPECT_EQ(beeps, 2);
    // An export that started while the panel was open.
    ExportController::start({model->container().lumps[0]}, out, false, *model, nullptr);
    EXPECT_EQ(beeps, 3);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(filesIn(out).empty());
}

TEST_F(ExportControllerTests, ThePanelNamesWhatIsExportedAndRemembersTheMipLevelsChoice) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    auto model =
        this->model({test::mipmapped("floor1", 8), test::mipmapped("b", 8), test::mipmapped("c", 8)});
    const auto all = idsOf(model->container().lumps);

    QString title;
    Qt::WindowModality modality = Qt::NonModal;
    const auto look = [&](QFileDialog& panel) {
        title = panel.windowTitle();
        modality = panel.windowModality();
    };
    // With one texture, the title names its file. A parent window makes the panel window-modal,
    // and no parent makes it application-modal. Both panels are cancelled, so nothing is written.
    exportThroughPanel(*model, {all[0]}, &window, std::nullopt, std::nullopt, look);
    EXPECT_EQ(title, "Choose a folder for “floor1.png”.");
    EXPECT_EQ(modality, Qt::WindowModal);
    exportThroughPanel(*model, all, nullptr, std::nullopt, std::nullopt, look);
    EXPECT_EQ(title, "Choose a folder for 3 PNG files.");
    EXPECT_EQ(modality, Qt::ApplicationModal);
    EXPECT_TRUE(filesIn(out).empty());

    // The checkbox's text in each game, and its state as the last confirmed export left it.
    struct Case {
        std::string game;
        std::optional<fs::path> folder;
        bool checked;
        bool startsChecked;
    };
    // `checked` is what the panel is set to, and `startsChecked` is what it showed on opening.
    // Quake confirmed as checked, so Hexen II opens checked. Its cancel stores nothing, so
    // Half-Life also opens checked. Half-Life confirmed as unchecked, so the last Quake opens
    // unchecked.
    const std::vector<Case> cases = {
        {"quake", out, true, false},
        {"hexen2", std::nullopt, false, true}, // cancelled: remembered as it was
        {"halflife", out, false, true},
        {"quake", out, false, false},
    };
    for (const auto& c : cases) {
        auto game = this->model({test::mipmapped("wall", 8)}, c.game);
        QString text;
        bool startedChecked = false;
        exportThroughPanel(*game, idsOf(game->container().lumps), &window, c.folder, c.checked,
                           [&](QFileDialog& panel) {
                               auto* box = panel.findChild<QCheckBox*>("exportAllMips");
                               ASSERT_TRUE(box);
                               text = box->text();
                               startedChecked = box->isChecked();
                               EXPECT_EQ(panel.labelText(QFileDialog::Accept), "Export");
                               test::saveScreenshot(panel, "export-panel");
                           });
        EXPECT_EQ(text, "Also export mip levels 1–3 (name_mip1.png …)") << c.game;
        EXPECT_EQ(startedChecked, c.startsChecked) << c.game;
    }
    // wall.png with its levels, then wall 2.png alone, then wall 3.png.
    EXPECT_EQ(filesIn(out), (std::set<std::string>{"wall.png", "wall_mip1.png", "wall_mip2.png",
                                                   "wall_mip3.png", "wall 2.png", "wall 3.png"}));
    // Every panel opened and every export started, so nothing beeped.
    EXPECT_EQ(beeps, 0);
}

TEST_F(ExportControllerTests, TheExportRunsUnderTheModelsProgressAndCountsFailuresInOneAlert) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    auto model = this->model(
        {test::mipmapped("first", 8), unreadable(temp.path(), "+0door"), test::mipmapped("last", 8)});
    // Keeps the non-null progress, because the model has cleared it by the time the helper's wait
    // ends.
    std::shared_ptr<ExportProgress> seen;
    QObject::connect(model.get(), &DocumentModel::exportProgressChanged, [&] {
        if (model->exportProgress()) seen = model->exportProgress();
    });
    exportThroughPanel(*model, idsOf(model->container().lumps), &window, out, false);
    ASSERT_TRUE(seen);
    // The title counts every texture asked for, including the one that then fails.
    EXPECT_EQ(seen->title(), "Exporting 3 textures…");
    EXPECT_EQ(filesIn(out), (std::set<std::string>{"first.png", "last.png"}));

    // The failures are reported in one alert on the window, window-modal. Its informative text is
    // the texture's name in quotes followed by the error's description.
    QMessageBox* box = alert();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->parentWidget(), &window);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->text(), "1 texture could not be exported.");
    EXPECT_EQ(box->informativeText(),
              "“+0door”: " + DocumentError(radidu::WADError::unreadable("+0door")).errorDescription());
    test::saveScreenshot(*box, "export-failures");
    box->accept();
}

namespace {

struct ExportFromWindowTests : test::AppTest {
    fs::path folder;
    MainWindow* started = nullptr;

    // Starts the program on a WAD of three textures, waits until its one window has started, and makes the
    // folder the export writes into.
    void startOnThreeTextures() {
        const auto wad = temp / "walls.wad";
        test::writeWAD(wad, test::textures(3, "wad2", "quake"));
        folder = temp / "out";
        fs::create_directory(folder);
        start({path(wad)});
        ASSERT_EQ(windows().size(), 1u);
        started = windows().front();
        waitUntilStarted(*started);
    }

    // Clears the hooks and the stored mip-level choice before the program's own teardown.
    void TearDown() override {
        ExportController::setHooksForTesting({});
        AppSettings::store().remove(ExportController::exportAllMipsKey);
        test::AppTest::TearDown();
    }
};

} // namespace

TEST_F(ExportFromWindowTests, TheWindowsBrowserExportsTheSelectedTexturesWithThePanelOnTheWindow) {
    ASSERT_NO_FATAL_FAILURE(startOnThreeTextures());
    MainWindow& window = *started;
    DocumentModel& model = window.model();
    const auto& lumps = model.container().lumps;
    // Selects the first and third textures, so the export should write TEX0 and TEX2 only.
    model.setSelection({lumps[0].id(), lumps[2].id()});

    QWidget* parent = nullptr;
    ExportController::setHooksForTesting({[&](QFileDialog& panel) {
                                              parent = panel.parentWidget();
                                              panel.setDirectory(path(folder));
                                              static_cast<QDialog&>(panel).accept();
                                          },
                                          {},
                                          {}});
    // Starts from the model, which is expected to open the panel on its own window and then write
    // both files.
    model.exportSelection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return parent != nullptr; }, 10000));
    EXPECT_EQ(parent, &window);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !model.exportProgress() && filesIn(folder).size() == 2; }, 10000));
    EXPECT_EQ(filesIn(folder), (std::set<std::string>{"TEX0.png", "TEX2.png"}));
}

TEST_F(ExportFromWindowTests, ASlowExportShowsItsSheetWhoseEscapeOnlyStopsTheExport) {
    ASSERT_NO_FATAL_FAILURE(startOnThreeTextures());
    MainWindow& window = *started;
    DocumentModel& model = window.model();
    model.setSelection(test::ids(model.container().lumps));

    // The first file is held until the test lets it go.
    auto gate = std::make_shared<QSemaphore>(0);
    // The write hook blocks each file write on the semaphore, so the export stalls on its first
    // file until permits are released.
    ExportController::setHooksForTesting({[&](QFileDialog& panel) {
                                              panel.setDirectory(path(folder));
                                              static_cast<QDialog&>(panel).accept();
                                          },
                                          {},
                                          [gate](const fs::path&) {
                                              gate->acquire();
                                              return 0;
                                          }});
    model.exportSelection();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return qobject_cast<ExportProgressView*>(window.presenter().dialog()) != nullptr; }, 10000));
    auto* sheet = qobject_cast<ExportProgressView*>(window.presenter().dialog());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    EXPECT_EQ(sheet->parentWidget(), &window);
    test::saveScreenshot(*sheet, "export-progress-sheet");

    // Escape on the sheet only marks the export's reporter as cancelled: the sheet stays visible
    // and the progress remains until the export ends.
    QTest::keyClick(sheet, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheet->isVisible());
    ASSERT_TRUE(model.exportProgress());
    EXPECT_TRUE(model.exportProgress()->reporter()->state().cancelled);

    // One permit for each of the three textures, so no write stays blocked, however far the export
    // gets.
    gate->release(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.exportProgress() == nullptr; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.presenter().dialog(), nullptr);
    // Stopped after the texture in hand.
    EXPECT_EQ(filesIn(folder), (std::set<std::string>{"TEX0.png"}));
}
