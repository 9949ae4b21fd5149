// Makes a Quake WAD of every picture in a folder with the libraries alone and nothing else: each picture
// loaded, converted with the default options under its file's name, and the WAD written. The bare work
// that "texelforge-actions make" does, for comparing the two processes side by side
// (AppActionsProcessBench). Exits 1 when a picture can't be read or converted.

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Games/QuakeProfile.h"
#include "RADIdu/Imaging/TextureConverter.h"
#include "TexelforgeKit/Imaging/ImageBridge.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-wad FOLDER OUTPUT.wad\n");
        return 2;
    }
    QGuiApplication application(argc, argv);
    std::vector<std::filesystem::path> pictures;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1]))
        if (entry.is_regular_file()) pictures.push_back(entry.path());
    std::sort(pictures.begin(), pictures.end());

    const radidu::QuakeProfile profile;
    const radidu::TextureConverter converter(profile);
    std::vector<radidu::Lump> lumps;
    for (const auto& picture : pictures) {
        const auto image = texelforgekit::ImageBridge::loadImage(QString::fromStdString(picture.string()),
                                                                 4 * profile.maxImportDimension());
        const auto rgba = image ? texelforgekit::ImageBridge::rgbaImage(*image) : std::nullopt;
        auto texture = rgba ? converter.convert(*rgba, picture.stem().string(), {}) : std::nullopt;
        if (!texture) return 1;
        lumps.emplace_back(picture.stem().string(), std::move(*texture));
    }
    radidu::FormatRegistry::standard().write(radidu::TextureContainer(std::move(lumps), "wad2", "quake"), argv[2]);
    return 0;
}
