/*
 * Tests how DropReader judges a drop's MIME data and what it does with it when the drop lands in a
 * Half-Life document, using a Quake document as the other window. The fixture rebuilds both
 * documents and their browsers for each case in prepare(). Import requests are recorded into
 * imports instead of being run, and finish() destroys everything and waits for background work. A
 * table of cases pairs each payload with the expected accept and take results, the target's lump
 * names and the recorded imports. When textures were inserted, the loop also checks the single
 * undo step and the palette conversion.
 */
#include "BrowserFixtures.h"

#include "Platform/UserTemporaryFolder.h"
#include "Transfer/DropReader.h"
#include "Transfer/LumpPromiseWriter.h"
#include "Transfer/LumpTransfer.h"

#include <QImage>
#include <QMimeData>
#include <QUndoStack>
#include <QUrl>

#include <gtest/gtest.h>

using namespace texelforge;
using radidu::Lump;
using test::names;
using test::redPNG;
namespace fs = std::filesystem;

namespace {

// Cases run one after another inside one test body, so this fixture's state is reset by prepare()
// and finish() around each case, not only by gtest.
struct DropReaderTest : test::ModelTest {
    // A Quake window whose browser drags out three textures.
    std::unique_ptr<DocumentModel> quake;
    std::unique_ptr<TextureGridView> quakeBrowser;
    // The Half-Life window the drops land in, with its own browser.
    QUndoStack undo;
    std::unique_ptr<DocumentModel> halfLife;
    std::unique_ptr<TextureGridView> halfLifeBrowser;
    // Each call of the target's import entry appends its sources here, so a case can compare what
    // a drop asked to import without any import running.
    std::vector<std::vector<ImportSource>> imports;
    // prepare() writes a red PNG to this path, which the file-URL cases then drop.
    const fs::path picture = temp.path() / "brick.png";

    // Both windows afresh, for each case.
    void prepare() {
        // Cleared so imports and undo steps left by an earlier case don't count toward the next
        // one.
        imports.clear();
        undo.clear();
        quake = model({test::mipmapped("+0lava", 16, {1, 250}), test::mipmapped("brick", 16, {3}),
                       test::mipmapped("sky1", 16, {4})});
        quakeBrowser = std::make_unique<TextureGridView>(*quake);
        // The promise writer is given temp.path(); dragFolders() later checks that a drag between
        // windows leaves nothing under the temporary folder there.
        quakeBrowser->actions().setPromiseWriter(std::make_shared<LumpPromiseWriter>(temp.path()));
        halfLife = model({test::mipmapped("wall", 16, {0}, radidu::Palette::greyRamp())}, "halflife");
        // With an undo stack attached, an accepted texture drop leaves a step that the loop counts
        // and names.
        halfLife->setUndoManager(&undo);
        halfLifeBrowser = std::make_unique<TextureGridView>(*halfLife);
        // Replaces real importing with a recorder; the destination folder argument is ignored.
        halfLife->setImportEntry([this](std::vector<ImportSource> sources, std::optional<fs::path>) {
            imports.push_back(std::move(sources));
        });
        const QByteArray bytes = redPNG();
        test::writeFile(picture, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }

    void finish() {
        // The views are destroyed before the documents they were built on.
        halfLifeBrowser.reset();
        quakeBrowser.reset();
        halfLife.reset();
        quake.reset();
        test::finishBackgroundWork();
    }

    void TearDown() override {
        // finish() also runs here, so a case that stops early still tears down; resetting empty
        // pointers a second time does nothing.
        finish();
        test::ModelTest::TearDown();
    }

    QUrl pictureURL() const { return QUrl::fromLocalFile(QString::fromStdString(picture.string())); }

    // Records of the Quake textures as another process would put them in a drag.
    QByteArray records(const std::string& formatID = "wad2") const {
        std::vector<LumpTransfer> made;
        for (const auto& lump : quake->container().lumps) {
            made.emplace_back(lump, "quake", quake->format());
            made.back().formatID = formatID;
        }
        return LumpTransfer::encode(made);
    }

    std::vector<std::string> dragFolders() const {
        std::vector<std::string> found;
        // The error_code overload keeps directory_iterator from throwing when the folder doesn't
        // exist; the loop then yields no entries and the list stays empty.
        std::error_code absent;
        for (const auto& entry : fs::directory_iterator(UserTemporaryFolder::location(temp.path()), absent))
            found.push_back(entry.path().filename().string());
        return found;
    }
};

} // namespace

TEST_F(DropReaderTest, DropsAreTakenAsTexturesThenFilesThenPictureData) {
    // Who the drag appears to come from: nobody in the program, the Quake browser, or the target's
    // own browser.
    enum class Source { none, otherBrowser, ownBrowser };
    struct Case {
        const char* name;
        std::function<QMimeData*(DropReaderTest&)> data;
        Source source;
        bool accepts;
        bool taken;
        std::vector<std::string> lumps;
        std::vector<std::vector<ImportSource>> imports;
    };
    const std::vector<std::string> before{"wall"};
    // Dropped textures are appended after the existing "wall".
    const std::vector<std::string> dropped{"wall", "+0lava", "brick", "sky1"};
    const std::vector<Case> cases{
        {"three Quake textures from another window",
         [](DropReaderTest& t) { return t.quakeBrowser->actions().dragData(t.quake->container().lumps); },
         Source::otherBrowser,
         true,
         true,
         dropped,
         {}},
        {"records from another program",
         [](DropReaderTest& t) {
             // Raw allocation; the loop takes ownership in a unique_ptr.
             auto* data = new QMimeData;
             data->setData(LumpTransfer::pasteboardType(), t.records());
             return data;
         },
         Source::none,
         true,
         true,
         dropped,
         {}},
        {"records of an unknown format with a PNG file",
         [](DropReaderTest& t) {
             auto* data = new QMimeData;
             data->setData(LumpTransfer::pasteboardType(), t.records("wad9"));
             data->setUrls({t.pictureURL()});
             return data;
         },
         Source::none,
         true,
         true,
         before,
         {{ImportSource::file(picture)}}},
        {"files and picture data",
         [](DropReaderTest& t) {
             auto* data = new QMimeData;
             data->setData("image/png", redPNG());
             // The remote URL is ignored; only the local file becomes an import, and the PNG data
             // is not imported alongside it.
             data->setUrls({QUrl("https://example.org/wall.png"), t.pictureURL()});
             return data;
         },
         Source::none,
         true,
         true,
         before,
         {{ImportSource::file(picture)}}},
        {"only picture data",
         [](DropReaderTest&) {
             auto* data = new QMimeData;
             data->setData("image/png", redPNG());
             return data;
         },
         Source::none,
         true,
         true,
         before,
         {{ImportSource::data(redPNG(), "pasted image")}}},
        {"plain text and a remote picture",
         [](DropReaderTest&) {
             auto* data = new QMimeData;
             data->setText("wall");
             data->setUrls({QUrl("https://example.org/wall.png")});
             return data;
         },
         Source::none,
         false,
         false,
         before,
         {}},
        {"the window's own textures from its browser",
         [](DropReaderTest& t) {
             // Marks the target's own lumps as being dragged, so the drop is accepted but then not
             // taken.
             t.halfLifeBrowser->actions().setDraggedLumps(t.halfLife->container().lumps);
             return t.halfLifeBrowser->actions().dragData(t.halfLife->container().lumps);
         },
         Source::ownBrowser,
         true,
         false,
         before,
         {}},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prepare();
        std::unique_ptr<QMimeData> data(c.data(*this));
        const QObject* source = nullptr;
        if (c.source == Source::otherBrowser) {
            // Only the other-browser case marks the Quake lumps as dragged; the source stays null
            // for data from outside the program.
            quakeBrowser->actions().setDraggedLumps(quake->container().lumps);
            source = quakeBrowser.get();
        } else if (c.source == Source::ownBrowser) {
            source = halfLifeBrowser.get();
        }

        EXPECT_EQ(DropReader::canAccept(data.get()), c.accepts);
        EXPECT_EQ(DropReader::handle(data.get(), source, *halfLife), c.taken);
        EXPECT_EQ(names(halfLife->container().lumps), c.lumps);
        EXPECT_EQ(imports, c.imports);
        // Nothing is written for drags between windows.
        EXPECT_EQ(dragFolders(), std::vector<std::string>{});
        // Only the texture cases grow the list, from 1 name to 4; every other case keeps just
        // "wall" and must leave no undo step.
        if (c.lumps.size() > before.size()) {
            EXPECT_EQ(undo.count(), 1);
            EXPECT_EQ(undo.undoText(), "Drop 3 Textures");
            // Converted to Half-Life: each texture carries its palette now.
            for (std::size_t i = 1; i < c.lumps.size(); ++i)
                EXPECT_TRUE(halfLife->container().lumps[i].mipTexture()->palette) << c.lumps[i];
            EXPECT_EQ(halfLife->conversionNote(), "3 textures converted to this WAD’s colors");
        } else {
            EXPECT_EQ(undo.count(), 0);
        }
        finish();
    }
}

TEST(DropReaderTests, TheTargetsTakeRecordsFilesAndPictures) {
    // Order matters here: texture records first, then file URLs, then the two picture formats.
    EXPECT_EQ(DropReader::acceptedTypes(), (QStringList{"application/x-org.texelforge.miptex",
                                                        "text/uri-list", "image/png", "image/tiff"}));
    EXPECT_FALSE(DropReader::canAccept(nullptr));
}
