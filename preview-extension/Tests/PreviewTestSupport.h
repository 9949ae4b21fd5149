#pragma once
// Helpers of the previewer's tests: generated WADs, previews of files, running the command in the process
// and as a program, waiting for tile images, and pictures of what the previews show in the build folder's
// screenshots/.

#include "PreviewViewController.h"
#include "Previewer.h"
#include "SheetView.h"

#include "SharedData.h"
#include "TempFolder.h"
#include "WADFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace previewtest {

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

// A WAD2 of `count` textures "wall0", "wall1", … of side × side.
inline std::vector<std::uint8_t> texturesWAD(int count, std::uint32_t side = 16) {
    std::vector<radidu::testing::RawEntry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string name = "wall" + std::to_string(i);
        entries.push_back(rawEntry(name, mipLump(name, side, side, static_cast<std::uint8_t>(i))));
    }
    return wadFile("WAD2", entries);
}

inline std::filesystem::path writeWAD(const TempFolder& folder, const std::string& name,
                                      const std::vector<std::uint8_t>& bytes) {
    const auto path = folder / name;
    writeFile(path, bytes);
    return path;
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

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

inline Outcome runInProcess(const std::vector<std::string>& arguments,
                            const std::optional<texelforge::Previewer::Deadline>& deadline = std::nullopt) {
    std::ostringstream out, err;
    const int status = texelforge::Previewer::run(arguments, out, err, deadline);
    return {status, out.str(), err.str()};
}

// The program itself with exactly the given environment; stdout and stderr go to files in `scratch`.
inline Outcome runProgram(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment, const std::filesystem::path& scratch) {
    const auto outPath = scratch / "stdout.txt", errPath = scratch / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> words = {TEXELFORGE_PREVIEW};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv, envp;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment;
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, TEXELFORGE_PREVIEW, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {-1, "", "cannot start the program"};
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const auto text = [](const std::filesystem::path& path) {
        const auto bytes = readFile(path);
        return std::string(bytes.begin(), bytes.end());
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text(outPath), text(errPath)};
}

inline std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

inline std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

inline QImage loadPNG(const std::filesystem::path& path) {
    return QImage(QString::fromStdString(path.string()), "png");
}

inline std::filesystem::path screenshotsFolder() {
    const std::filesystem::path folder(TEXELFORGE_SCREENSHOTS);
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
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
