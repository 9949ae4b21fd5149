// Exports every texture of a WAD as PNG into a folder with the libraries alone and nothing else: the WAD
// read, and each texture's first level drawn for its game, made into a PNG and written as "name.png", on the
// pool's threads.
// The bare work that "texelforge-actions export" does, for comparing the two processes side by side
// (AppActionsProcessBench). Exits 1 when the WAD or a texture can't be read or a file can't be written.

#include "RADIdu/Concurrency/ParallelLoop.h"
#include "BareWAD.h"

#include "RADIdu/Games/GameProfileRegistry.h"
#include "TexelforgeKit/Imaging/ImageBridge.h"
#include "TexelforgeKit/Rendering/TextureRendering.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: export-wad WAD FOLDER\n");
        return 2;
    }
    // Memory freed after each texture stays the program's: handed back and asked for again at every texture
    // it costs more system time than the drawing. As texelforge-actions keeps it.
    ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    QCoreApplication application(argc, argv);
    const std::filesystem::path wad = argv[1];
    const std::filesystem::path folder = argv[2];
    auto loaded = bare::readWAD(wad);
    if (!loaded) return 1;
    const auto container = std::move(*loaded);
    const auto profile = radidu::GameProfileRegistry::standard().resolve(container.gameProfileID);
    const texelforgekit::TextureRendering rendering(profile, 1.0, std::nullopt, wad.filename().string());
    std::filesystem::create_directories(folder);
    std::atomic<bool> failed = false;
    radidu::parallelFor(container.lumps.size(), [&](std::size_t i) {
        const auto& lump = container.lumps[i];
        const auto* texture = lump.mipTexture();
        if (!texture) return;
        const auto image =
            texelforgekit::ImageBridge::qImage(rendering.rgba(*texture, profile->classify(lump.facts()), 0));
        const auto png = image ? texelforgekit::ImageBridge::pngData(*image) : std::nullopt;
        const int fd = png ? ::open((folder / (lump.name() + ".png")).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666) : -1;
        if (fd < 0 || ::write(fd, png->constData(), static_cast<std::size_t>(png->size())) != png->size() ||
            ::close(fd) != 0)
            failed = true;
    });
    return failed ? 1 : 0;
}
