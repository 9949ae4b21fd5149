// Converts one picture file into a Quake texture and exits, as an import of a single picture does in a
// fresh process: the start-up time of a conversion, measured from outside (for example with hyperfine)
// beside start-qt-gui. Writes nothing; prints the texture's size. Exits 1 when the picture can't be read.

#include "RADIdu/Games/QuakeProfile.h"
#include "RADIdu/Imaging/TextureConverter.h"
#include "TexelforgeKit/Imaging/ImageBridge.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: convert-picture PICTURE\n");
        return 2;
    }
    QGuiApplication application(argc, argv);
    const auto image = texelforgekit::ImageBridge::loadImage(QString::fromLocal8Bit(argv[1]), std::nullopt);
    if (!image) return 1;
    const auto rgba = texelforgekit::ImageBridge::rgbaImage(*image);
    if (!rgba) return 1;
    const auto texture = radidu::TextureConverter(radidu::QuakeProfile()).convert(*rgba, "picture", {});
    if (!texture) return 1;
    std::printf("%lldx%lld\n", static_cast<long long>(texture->width()), static_cast<long long>(texture->height()));
    return 0;
}
