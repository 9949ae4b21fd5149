// Adds pictures to a WAD with the libraries alone and nothing else: the WAD read, each picture loaded and
// converted with the default options for the WAD's game under its file's name, added, and the WAD written
// beside itself and moved over it. The bare work that "texelforge-actions add" does, for comparing the two
// processes side by side (AppActionsProcessBench). Exits 1 when the WAD or a picture can't be read.

#include "BareWAD.h"

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Games/GameProfileRegistry.h"
#include "RADIdu/Imaging/TextureConverter.h"
#include "TexelforgeKit/Imaging/ImageBridge.h"

#include <QCoreApplication>

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: add-to-wad WAD PICTURE…\n");
        return 2;
    }
    QCoreApplication application(argc, argv);
    const std::filesystem::path wad = argv[1];
    auto loaded = bare::readWAD(wad);
    if (!loaded) return 1;
    auto container = std::move(*loaded);
    const auto profile = radidu::GameProfileRegistry::standard().resolve(container.gameProfileID);
    const radidu::TextureConverter converter(*profile);
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path picture = argv[i];
        const auto image = texelforgekit::ImageBridge::loadImage(QString::fromLocal8Bit(argv[i]),
                                                                 4 * profile->maxImportDimension());
        const auto rgba = image ? texelforgekit::ImageBridge::rgbaImage(*image) : std::nullopt;
        auto texture = rgba ? converter.convert(*rgba, picture.stem().string(), {}) : std::nullopt;
        if (!texture) return 1;
        container.lumps.emplace_back(picture.stem().string(), std::move(*texture));
    }
    auto staged = wad;
    staged += ".new";
    radidu::FormatRegistry::standard().write(container, staged);
    std::filesystem::rename(staged, wad);
    return 0;
}
