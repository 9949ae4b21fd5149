#pragma once
// Helpers of the previewer's tests: previews of files, running the command in the process and as a program,
// waiting for tile images, and pictures of what the previews show in the build folder's screenshots/; the
// file-manager programs' shared helpers besides.

#include "PreviewViewController.h"
#include "Previewer.h"
#include "SheetView.h"

#include "ExtensionTestSupport.h"
#include "SharedData.h"

#include "RADIdu/Binary/FileSource.h"
#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Formats/WADError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace previewtest {

using extensiontest::lineCount;
using extensiontest::loadPNG;
using extensiontest::namesIn;
using extensiontest::Outcome;
using extensiontest::screenshotsFolder;
using extensiontest::texturesWAD;
using radidu::testing::mipLump;
using radidu::testing::rawEntry;
using radidu::testing::readFile;
using radidu::testing::sharedData;
using radidu::testing::sharedFiles;
using radidu::testing::TempFolder;
using radidu::testing::wad3Lump;
using radidu::testing::wadFile;
using radidu::testing::writeFile;
using texelforge::PreviewViewController;
using texelforge::SheetView;

inline std::filesystem::path writeWAD(const TempFolder& folder, const std::string& name,
                                      const std::vector<std::uint8_t>& bytes) {
    const auto path = folder / name;
    writeFile(path, bytes);
    return path;
}

// What the thumbnailer says of a damaged file: the reason its directory can't be read.
inline std::string damageOf(const std::filesystem::path& file) {
    try {
        (void)radidu::FormatRegistry::standard().readDirectory(radidu::FileSource::open(file));
    } catch (const radidu::WADError& error) {
        return error.what();
    }
    ADD_FAILURE() << file << " isn't damaged";
    return {};
}

// A preview of a file at a size; `error` is what the request reported.
struct Preview {
    std::unique_ptr<PreviewViewController> controller = std::make_unique<PreviewViewController>();
    std::exception_ptr error;
    int calls = 0;

    explicit Preview(const std::filesystem::path& file,
                     QSize size = PreviewViewController::preferredContentSize, bool shown = true) {
        controller->resize(size);
        if (shown) {
            controller->show();
            QCoreApplication::processEvents();
        }
        controller->preparePreviewOfFile(file, [this](std::exception_ptr e) {
            error = e;
            ++calls;
        });
    }
};

// Runs the event loop until the sheet has no jobs in view left; false after ten seconds.
inline bool waitForTiles(SheetView& sheet) {
    QElapsedTimer timer;
    timer.start();
    while (sheet.isLoading()) {
        if (timer.hasExpired(10'000)) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// The identifiers of the sheet's entries whose tiles meet its visible part.
inline std::set<radidu::UUID> tilesInView(const SheetView& sheet) {
    std::set<radidu::UUID> ids;
    const QRectF visible(sheet.visibleRect());
    for (const auto& entry : sheet.renderer().content().directory().entries)
        if (sheet.renderer().frame(entry.id()).intersects(visible)) ids.insert(entry.id());
    return ids;
}

inline Outcome runInProcess(const std::vector<std::string>& arguments,
                            const std::optional<texelforge::Previewer::Deadline>& deadline = std::nullopt) {
    return extensiontest::inProcess(texelforge::Previewer::run, arguments, deadline);
}

// The program itself with the given environment, as extensiontest::startProgram starts it; stdout and stderr
// go to files in `scratch`.
inline Outcome runProgram(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment, const std::filesystem::path& scratch) {
    return extensiontest::asProgram(TEXELFORGE_PREVIEW, arguments, environment, scratch);
}

// Saves the picture as screenshots/<name>.png.
inline void saveScreenshot(const QImage& image, const std::string& name) {
    image.save(QString::fromStdString((screenshotsFolder() / (name + ".png")).string()), "PNG");
}

// Whether every pixel of the rectangle has the colour.
inline bool isPlain(const QImage& image, const QRect& rect, QRgb color) {
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (color & 0xFFFFFF)) return false;
    return true;
}

} // namespace previewtest
