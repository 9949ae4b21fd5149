/*
 * Tests the clipboard side of DocumentModel: copying the selection as pasteboard records with an
 * optional PNG picture, cutting, pasting records, files or picture data, and adding textures taken
 * from maps. Each model comes from editable(), which attaches the fixture's shared undo stack so
 * undo texts can be checked. Imports records the sources a model hands to its import entry instead
 * of running an import, so the tests see which pasted items become import sources and in what
 * order. The system clipboard is shared, so each test writes the data it reads.
 */
#include "Document/DocumentModel.h"
#include "LogCapture.h"
#include "ModelFixtures.h"

#include "Transfer/LumpPasteboardProvider.h"
#include "Transfer/LumpTransfer.h"

#include "RADIdu/Binary/FileSource.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUndoStack>
#include <QUrl>

#include <gtest/gtest.h>

using namespace texelforge;
using radidu::Lump;
using radidu::UUID;
using test::ModelTest;
using test::names;
using test::redPNG;

namespace {

struct DocumentModelClipboardTests : ModelTest {
    QUndoStack undo;

    static QClipboard& clipboard() { return *QGuiApplication::clipboard(); }

    // The game defaults to quake unless a test names another.
    std::unique_ptr<DocumentModel> editable(std::vector<Lump> lumps, const std::string& game = "quake") {
        auto made = model(std::move(lumps), game);
        made->setUndoManager(&undo);
        return made;
    }

    // Selects every lump by id.
    static void selectAll(DocumentModel& model) { model.setSelection(test::ids(model.container().lumps)); }

    // The sources the model handed to the import, with the temporary folder.
    struct Imports {
        std::vector<std::vector<ImportSource>> sources;
        // Replaces the model's import entry with one that only records each call's sources; the
        // temporary-folder argument is ignored.
        void attach(DocumentModel& model) {
            model.setImportEntry(
                [this](std::vector<ImportSource> given, std::optional<std::filesystem::path>) {
                    sources.push_back(std::move(given));
                });
        }
    };
};

} // namespace

TEST_F(DocumentModelClipboardTests, CopiedTexturesPasteIntoAWindowOfAnotherGame) {
    // Half-Life textures carry their own palette; in Quake they take the game's.
    auto from = editable({test::mipmapped("{fence", 16, {0, 255}, radidu::Palette::greyRamp()),
                          test::mipmapped("brick", 16, {1, 2}, radidu::Palette::greyRamp())},
                         "halflife");
    // A Half-Life document uses the wad3 format.
    ASSERT_EQ(from->format().id(), "wad3");
    selectAll(*from);
    // Copied in the order they are shown.
    auto expected = names(from->selectedLumps());
    // The pasted textures follow the target's existing wall.
    expected.insert(expected.begin(), "wall");
    // writeSelection reports false when it writes nothing.
    ASSERT_TRUE(from->writeSelection(clipboard()));

    auto to = editable({test::mipmapped("wall", 16)}, "quake");
    EXPECT_TRUE(to->canPaste(clipboard().mimeData()));
    to->paste(clipboard().mimeData());

    const auto& lumps = to->container().lumps;
    ASSERT_EQ(names(lumps), expected);
    for (const auto* lump : {&lumps[1], &lumps[2]}) {
        ASSERT_TRUE(lump->mipTexture()) << lump->name();
        EXPECT_FALSE(lump->mipTexture()->palette) << lump->name();
    }
    // The pasted lumps become the selection.
    EXPECT_EQ(to->selection(), (DocumentModel::Selection{lumps[1].id(), lumps[2].id()}));
    EXPECT_EQ(undo.undoText(), "Paste 2 Textures");
    EXPECT_EQ(to->conversionNote(), "2 textures converted to this WAD’s colors");

    // What was copied stays as it was when copied, whatever the source window does next.
    from->deleteLumps(test::ids(from->container().lumps));
    EXPECT_EQ(LumpTransfer::lumps(clipboard().mimeData()).size(), 2u);
}

TEST_F(DocumentModelClipboardTests, APictureIsOfferedForAtMost64Textures) {
    const QString png = LumpPasteboardProvider::pngType();
    // 64 is the last count that still gets a picture; 65 gets records only.
    for (const int count : {64, 65}) {
        // Each run starts with a 768-byte opaque lump ahead of the textures.
        std::vector<Lump> lumps{test::opaque("palette", 768)};
        for (int i = 0; i < count; ++i)
            lumps.push_back(test::mipmapped("tex" + std::to_string(i), 8));
        auto model = editable(std::move(lumps));
        selectAll(*model);
        ASSERT_TRUE(model->writeSelection(clipboard()));
        const QMimeData* data = clipboard().mimeData();
        EXPECT_TRUE(data->hasFormat(LumpTransfer::pasteboardType())) << count;
        EXPECT_EQ(data->hasFormat(png), count <= 64) << count;
        // The opaque lump travels too.
        EXPECT_EQ(LumpTransfer::lumps(data).size(), static_cast<std::size_t>(count + 1)) << count;
    }
}

TEST_F(DocumentModelClipboardTests, CopyWithNothingOrAnUnreadableTextureLeavesTheClipboardAlone) {
    // The clipboard takes ownership of mime data set on it, so this is never deleted here.
    auto* kept = new QMimeData;
    kept->setText("kept");
    clipboard().setMimeData(kept);

    auto model = editable({test::mipmapped("wall", 16)});
    // Nothing is selected, so copy writes nothing and cut removes nothing.
    EXPECT_FALSE(model->writeSelection(clipboard()));
    model->cutSelection(clipboard());
    EXPECT_EQ(clipboard().text(), "kept");
    EXPECT_EQ(model->container().lumps.size(), 1u);

    // A texture whose file was rewritten after it was read.
    const auto path = temp.path() / "pixels";
    const std::vector<std::uint8_t> bytes(64, 9);
    test::writeFile(path, bytes);
    // The slice covers the 64 bytes read now; the file is rewritten below with 65 bytes, after
    // which the texture no longer reads.
    auto source = radidu::FileSource::pending(bytes);
    ASSERT_TRUE(source->bind(path, false));
    const Lump door(UUID(), "+0door",
                    radidu::MipTexture({radidu::IndexedImage(
                        8, 8, radidu::PixelStorage::stored(radidu::FileSlice(source, 0, 64)))}));
    test::writeFile(path, std::vector<std::uint8_t>(65, 1));
    ASSERT_FALSE(door.isReadable());

    auto broken = editable({test::mipmapped("wall", 16), door});
    selectAll(*broken);
    const test::LogCapture log("org.texelforge.Texelforge.Document");
    // One unreadable texture makes the whole copy fail, leaving the clipboard and the lumps as
    // they were.
    EXPECT_FALSE(broken->writeSelection(clipboard()));
    broken->cutSelection(clipboard());
    EXPECT_EQ(clipboard().text(), "kept");
    EXPECT_EQ(broken->container().lumps.size(), 2u);
    // The failure is reported through the import alert, which names the texture, and is logged as
    // well.
    ASSERT_TRUE(broken->importAlert());
    EXPECT_TRUE(broken->importAlert()->contains("“+0door”")) << broken->importAlert()->toStdString();
    EXPECT_FALSE(log.messages().empty());
}

TEST_F(DocumentModelClipboardTests, CutRemovesExactlyWhatItCopied) {
    auto model =
        editable({test::mipmapped("wall", 16), test::mipmapped("*lava", 16), test::mipmapped("sky1", 16)});
    const auto lumps = model->container().lumps;
    // Only names containing an a are shown, which hides sky1.
    model->setSearchText("a");
    // Selected but hidden by the search: not copied, so not cut.
    model->setSelection({lumps[0].id(), lumps[1].id(), lumps[2].id()});
    // selectedLumps keeps only the shown lumps, in the order shown.
    ASSERT_EQ(names(model->selectedLumps()), (std::vector<std::string>{"*lava", "wall"}));

    model->cutSelection(clipboard());
    EXPECT_EQ(names(model->container().lumps), (std::vector<std::string>{"sky1"}));
    // Cut empties the selection.
    EXPECT_TRUE(model->selection().empty());
    EXPECT_EQ(undo.undoText(), "Cut 2 Textures");
    std::vector<std::string> copied;
    for (const auto& item : LumpTransfer::lumps(clipboard().mimeData()))
        copied.push_back(item.lump.name());
    EXPECT_EQ(copied, (std::vector<std::string>{"*lava", "wall"}));

    // Undo restores the exact container and leaves the clipboard holding the cut lumps.
    undo.undo();
    EXPECT_EQ(model->container(), (radidu::TextureContainer(lumps, "wad2", "quake")));
    EXPECT_EQ(LumpTransfer::lumps(clipboard().mimeData()).size(), 2u);
}

TEST_F(DocumentModelClipboardTests, PasteTakesRecordsThenFilesThenPictureData) {
    const auto picture = temp.path() / "brick.png";
    {
        const QByteArray bytes = redPNG();
        test::writeFile(picture, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    test::writeFile(temp.path() / "notes.txt", std::string("no picture"));
    std::filesystem::create_directory(temp.path() / "Walls");
    test::writeFile(temp.path() / "E1M1.BSP", std::string("map"));
    const auto url = [&](const char* name) {
        return QUrl::fromLocalFile(QString::fromStdString((temp.path() / name).string()));
    };

    auto model = editable({test::mipmapped("wall", 16)});
    Imports imports;
    imports.attach(*model);

    // Picture data alone: PNG rather than TIFF, as one source named "pasted image".
    QMimeData pictures;
    // Both picture types are offered; the PNG is taken and the TIFF ignored.
    pictures.setData("image/tiff", "tiff bytes");
    pictures.setData("image/png", redPNG());
    EXPECT_TRUE(model->canPaste(&pictures));
    model->paste(&pictures);
    ASSERT_EQ(imports.sources.size(), 1u);
    EXPECT_EQ(imports.sources[0], std::vector<ImportSource>{ImportSource::data(redPNG(), "pasted image")});

    // Files and folders an import takes win over the picture data.
    QMimeData files;
    // Of these, only the existing picture, the folder and the map file become sources; the text
    // file, the missing file and the web address are dropped, and the PNG data is ignored.
    files.setUrls({url("brick.png"), url("notes.txt"), url("Walls"), url("E1M1.BSP"), url("missing.png"),
                   QUrl("https://example.org/a.png")});
    files.setData("image/png", redPNG());
    model->paste(&files);
    ASSERT_EQ(imports.sources.size(), 2u);
    EXPECT_EQ(imports.sources[1], (std::vector<ImportSource>{ImportSource::file(picture),
                                                             ImportSource::file(temp.path() / "Walls"),
                                                             ImportSource::file(temp.path() / "E1M1.BSP")}));

    // Texture records win over everything.
    auto source = editable({test::mipmapped("brick", 16)});
    selectAll(*source);
    ASSERT_TRUE(source->writeSelection(clipboard()));
    // Records copied from another model, together with a picture and a file URL.
    auto* both = new QMimeData;
    both->setData(LumpTransfer::pasteboardType(),
                  clipboard().mimeData()->data(LumpTransfer::pasteboardType()));
    both->setData("image/png", redPNG());
    both->setUrls({url("brick.png")});
    clipboard().setMimeData(both);
    model->paste(clipboard().mimeData());
    // Records are inserted directly, so no import starts and the count stays at two.
    EXPECT_EQ(imports.sources.size(), 2u);
    EXPECT_EQ(names(model->container().lumps), (std::vector<std::string>{"wall", "brick"}));
    EXPECT_EQ(undo.undoText(), "Paste 1 Texture");

    // Nothing usable.
    QMimeData text;
    text.setText("words");
    text.setUrls({url("notes.txt")});
    // Text and a text file offer nothing the model can paste.
    EXPECT_FALSE(model->canPaste(&text));
    model->paste(&text);
    EXPECT_EQ(imports.sources.size(), 2u);
    EXPECT_EQ(model->container().lumps.size(), 2u);
}

TEST_F(DocumentModelClipboardTests, AnImportNobodyTakesRemovesItsTemporaryFolder) {
    auto model = editable({});
    // A folder named like a drop folder, holding one file.
    const auto folder = temp.path() / "TexelforgeDrop-1";
    std::filesystem::create_directory(folder);
    test::writeFile(folder / "a.png", std::string("x"));
    // Nobody takes this import, since no entry is attached and the list is empty, so the folder is
    // deleted.
    model->beginImport({}, folder);
    EXPECT_FALSE(std::filesystem::exists(folder));

    std::filesystem::create_directory(folder);
    Imports imports;
    imports.attach(*model);
    // Once an entry takes the import, the folder is left to it.
    model->beginImport({ImportSource::file(folder / "a.png")}, folder);
    EXPECT_TRUE(std::filesystem::exists(folder));
    EXPECT_EQ(imports.sources.size(), 1u);
}

TEST_F(DocumentModelClipboardTests, MapTexturesAreFollowedByTheNoteOrElseTheFollowUp) {
    const auto& registry = radidu::GameProfileRegistry::standard();
    struct Case {
        const char* what;
        QStringList notes;
        bool cancelled;
        bool noteShown;
        int followUps;
    };
    // The follow-up runs at once when there is no note, only once the note's then is called when
    // there is one, and never after a cancel.
    const Case cases[] = {
        {"a note", {"“e1m1.bsp” contains no textures."}, false, true, 0},
        {"nothing to say", {}, false, false, 1},
        {"cancelled", {"“e1m1.bsp” contains no textures."}, true, false, 0},
    };
    for (const auto& c : cases) {
        auto model = editable({test::mipmapped("wall", 16)});
        MapImport import;
        import.game = registry.profile("quake");
        import.textures = {test::mipmapped("WALL", 16, {3}), test::mipmapped("sky1", 16),
                           test::mipmapped("brick", 16, {1}, radidu::Palette::greyRamp())};
        import.textureGames[import.textures[2].id()] = registry.profile("halflife");
        import.notes = c.notes;
        int followUps = 0;
        // WALL collides with the existing wall, so the insertion waits for a conflict choice
        // before anything is added.
        model->addTextures(import, [&followUps] { ++followUps; });
        ASSERT_TRUE(model->pendingInsertion()) << c.what;
        EXPECT_EQ(model->pendingInsertion()->actionName, "Import 3 Textures") << c.what;
        if (c.cancelled)
            model->cancelInsertion();
        else
            model->resolveConflict(ConflictChoice::keepBoth, false);

        EXPECT_EQ(model->mapNote().has_value(), c.noteShown) << c.what;
        EXPECT_EQ(followUps, c.followUps) << c.what;
        if (c.noteShown) {
            EXPECT_EQ(model->mapNote()->title, "3 textures were added");
            EXPECT_EQ(model->mapNote()->message, c.notes.front());
            // Calling the note's then runs the follow-up.
            model->mapNote()->then();
            EXPECT_EQ(followUps, 1);
        }
        if (!c.cancelled) {
            // Keeping both renames the incoming WALL to WALL_1.
            EXPECT_EQ(names(model->container().lumps),
                      (std::vector<std::string>{"wall", "WALL_1", "sky1", "brick"}))
                << c.what;
            // Only the Half-Life texture needed converting.
            EXPECT_FALSE(model->container().lumps[3].mipTexture()->palette) << c.what;
        }
    }
}
