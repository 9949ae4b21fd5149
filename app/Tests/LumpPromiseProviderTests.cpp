/*
 * Tests the drag provider that offers lumps as records to other windows and writes drawable
 * textures as PNGs only when a receiver asks for URLs. Each drag's files go into its own folder
 * under the user's temporary folder. A writer rooted in the test's temporary folder does the
 * writing, so entries() can watch for folders appearing. The last test covers cleanup: this
 * process's drag folders at quit, drag folders of dead processes when cleaning starts, and save
 * folders only through SaveFiles.
 */
#include "ModelFixtures.h"

#include "Document/SaveFiles.h"
#include "Platform/UserTemporaryFolder.h"
#include "Transfer/LumpPromiseProvider.h"
#include "Transfer/LumpPromiseWriter.h"
#include "Transfer/LumpTransfer.h"

#include "RADIdu/Binary/FileSource.h"
#include "TexelforgeKit/Imaging/ImageBridge.h"

#include <QImage>
#include <QUrl>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace texelforge;
using radidu::Lump;
namespace fs = std::filesystem;

namespace {

// No process has this identifier: it is above every kernel's pid_max.
const std::int32_t deadProcess = 2147483646;

struct LumpPromiseProviderTest : test::ModelTest {
    // One writer per test, shared by every drag the test makes.
    std::shared_ptr<LumpPromiseWriter> writer = std::make_shared<LumpPromiseWriter>(temp.path());

    // Gives every lump of the model to one drag, in container order.
    std::unique_ptr<LumpPromiseProvider> dragOf(const DocumentModel& model) {
        std::vector<LumpPromiseProvider::Payload> payloads;
        for (const auto& lump : model.container().lumps)
            payloads.push_back(model.transferPayload(lump));
        return std::make_unique<LumpPromiseProvider>(std::move(payloads), writer);
    }

    // The entries of the user's own temporary folder.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        std::error_code absent;
        // absent takes the error when the folder does not exist yet, so the iterator ends at once
        // and the result is an empty list instead of an exception.
        for (const auto& entry : fs::directory_iterator(UserTemporaryFolder::location(temp.path()), absent))
            names.push_back(entry.path().filename().string());
        // Sorted so comparisons do not depend on directory order.
        std::sort(names.begin(), names.end());
        return names;
    }

    // A texture whose file was rewritten after it was read.
    Lump unreadable(const std::string& name) {
        // Binds 64 bytes of 9 as the pixels of one 8 × 8 level, then rewrites the file with 65
        // different bytes so the bound source no longer matches.
        const auto path = temp.path() / "pixels";
        const std::vector<std::uint8_t> bytes(64, 9);
        test::writeFile(path, bytes);
        auto source = radidu::FileSource::pending(bytes);
        EXPECT_TRUE(source->bind(path, false));
        Lump lump(radidu::UUID(), name,
                  radidu::MipTexture({radidu::IndexedImage(
                      8, 8, radidu::PixelStorage::stored(radidu::FileSlice(source, 0, 64)))}));
        test::writeFile(path, std::vector<std::uint8_t>(65, 1));
        EXPECT_FALSE(lump.isReadable());
        return lump;
    }
};

std::vector<std::string> fileNames(const QList<QUrl>& urls) {
    std::vector<std::string> names;
    for (const QUrl& url : urls)
        names.push_back(fs::path(url.toLocalFile().toStdString()).filename().string());
    return names;
}

} // namespace

TEST_F(LumpPromiseProviderTest, TexturesBecomePNGFilesOnlyWhenAReceiverAsksForThem) {
    auto model =
        this->model({test::mipmapped("+0lava", 16, {1, 2, 3, 250}), test::opaque("palette", 768),
                     test::mipmapped("wall", 8, {5}), test::mipmapped("wall", 8, {6}), unreadable("+0door")});
    auto drag = dragOf(*model);

    // Hovering asks for the formats only.
    EXPECT_EQ(drag->formats(),
              (QStringList{LumpTransfer::pasteboardType(), QStringLiteral("text/uri-list")}));
    EXPECT_TRUE(drag->hasUrls());
    EXPECT_TRUE(drag->hasFormat(LumpTransfer::pasteboardType()));
    EXPECT_EQ(entries(), std::vector<std::string>{});

    // Every lump whose record can be made travels to other windows, the opaque one too.
    std::vector<std::string> records;
    for (const auto& received : LumpTransfer::lumps(drag.get()))
        records.push_back(received.lump.name());
    // +0door is absent because its record cannot be made.
    EXPECT_EQ(records, (std::vector<std::string>{"+0lava", "palette", "wall", "wall"}));
    EXPECT_EQ(entries(), std::vector<std::string>{});

    // A file manager asks for the files: one PNG per texture that can be drawn, in one folder of the drag.
    const QList<QUrl> urls = drag->urls();
    // The second wall gets a numbered name, wall 2.png; the palette and the unreadable door get no
    // file.
    EXPECT_EQ(fileNames(urls), (std::vector<std::string>{"+0lava.png", "wall.png", "wall 2.png"}));
    const auto folders = entries();
    ASSERT_EQ(folders.size(), 1u);
    // The folder name starts with Texelforge-drag- and this process's id, followed by a dash.
    EXPECT_EQ(folders[0].rfind("Texelforge-drag-" + std::to_string(::getpid()) + "-", 0), 0u) << folders[0];
    const fs::path folder = UserTemporaryFolder::location(temp.path()) / folders[0];
    // Only the owner may read, write or enter the folder.
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
    for (const QUrl& url : urls)
        EXPECT_EQ(fs::path(url.toLocalFile().toStdString()).parent_path(), folder);

    // The picture is level 0 as exported: the window's settings for exports.
    const Lump& lava = model->container().lumps[0];
    const auto kind = model->rendering().profile().classify(lava.facts());
    const auto exported =
        texelforgekit::ImageBridge::qImage(model->rendering().rgba(*lava.mipTexture(), kind, 0));
    ASSERT_TRUE(exported);
    const QImage written(urls[0].toLocalFile(), "PNG");
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGBA8888),
              exported->convertToFormat(QImage::Format_RGBA8888));
    EXPECT_NE(QImage(urls[1].toLocalFile()), QImage(urls[2].toLocalFile())) << "each wall its own picture";

    // Programs that read the list as text get the same files; asking again writes nothing new.
    const QList<QByteArray> lines = drag->data(QStringLiteral("text/uri-list")).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(QUrl(QString::fromUtf8(lines[0].trimmed())), urls[0]);
    // Asking again returns the same URLs, and no second folder appears.
    EXPECT_EQ(drag->urls(), urls);
    EXPECT_EQ(entries(), folders);
}

TEST_F(LumpPromiseProviderTest, LumpsWithoutAPictureOfferNoFiles) {
    auto opaqueOnly = model({test::opaque("palette", 768), test::opaque("colormap", 64)});
    auto drag = dragOf(*opaqueOnly);
    // No texture, so text/uri-list is not offered at all.
    EXPECT_EQ(drag->formats(), QStringList{LumpTransfer::pasteboardType()});
    EXPECT_TRUE(drag->urls().isEmpty());
    EXPECT_EQ(LumpTransfer::lumps(drag.get()).size(), 2u);

    // A texture that cannot be read any more gives neither record nor file, nor a folder for none.
    auto broken = model({unreadable("+0door")});
    auto brokenDrag = dragOf(*broken);
    // URLs are still offered as a format, but the list comes back empty.
    EXPECT_TRUE(brokenDrag->hasUrls());
    EXPECT_TRUE(brokenDrag->urls().isEmpty());
    EXPECT_TRUE(brokenDrag->data(LumpTransfer::pasteboardType()).isEmpty());
    EXPECT_TRUE(LumpTransfer::lumps(brokenDrag.get()).empty());
    // No folder is made when there is nothing to write.
    EXPECT_EQ(entries(), std::vector<std::string>{});
}

TEST_F(LumpPromiseProviderTest, DragFoldersGoAtQuitAndThoseOfDeadProcessesAtTheNextLaunch) {
    const fs::path base = UserTemporaryFolder::ensure(temp.path());
    const auto make = [&](const std::string& name) {
        fs::create_directories(base / name);
        test::writeFile(base / name / "wall.png", std::string("png"));
        return base / name;
    };
    // deadProcess exceeds every pid_max, so this folder's owner is certainly gone; pid 1 always
    // exists, so its folder must stay.
    const auto dead = make("Texelforge-drag-" + std::to_string(deadProcess) + "-A");
    const auto running = make("Texelforge-drag-1-B");
    // A dead process's save folder and a folder with the dragged- prefix do not match the drag
    // pattern, so drag cleaning must keep both.
    const auto deadSave = make("Texelforge-save-" + std::to_string(deadProcess) + "-C");
    const auto other = make("Texelforge-dragged-" + std::to_string(deadProcess) + "-D");
    auto model = this->model({test::mipmapped("wall", 8)});
    const QList<QUrl> ours = dragOf(*model)->urls();
    ASSERT_EQ(ours.size(), 1);
    const fs::path ourFolder = fs::path(ours[0].toLocalFile().toStdString()).parent_path();

    // The removal has finished by the time startCleaning returns, since the checks follow at once;
    // only the dead drag folder goes.
    LumpPromiseWriter::startCleaning(temp.path());
    EXPECT_FALSE(fs::exists(dead));
    for (const auto& kept : {running, deadSave, other, ourFolder})
        EXPECT_TRUE(fs::exists(kept)) << kept;

    // At quit.
    LumpPromiseWriter::removeFoldersOfThisProcess(temp.path());
    EXPECT_FALSE(fs::exists(ourFolder));
    for (const auto& kept : {running, deadSave, other})
        EXPECT_TRUE(fs::exists(kept)) << kept;
    // The dead process's save folder goes only when SaveFiles cleans.
    SaveFiles::startCleaning(temp.path());
    EXPECT_FALSE(fs::exists(deadSave));
}
