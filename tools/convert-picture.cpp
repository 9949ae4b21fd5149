// Converts one picture file into a Quake texture and exits, as an import of a single picture does in a
// fresh process: the start-up time of a conversion, measured from outside (for example with hyperfine)
// beside start-qt-gui. Writes nothing; prints the texture's size. With --time it also prints how long the
// load and conversion took in this process, the first time and once again, in milliseconds. Exits 1 when
// the picture can't be read.

#include "RADIdu/Games/QuakeProfile.h"
#include "RADIdu/Imaging/TextureConverter.h"
#include "TexelforgeKit/Imaging/ImageBridge.h"

#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

std::optional<radidu::MipTexture> convert(const char* path) {
    const auto image = texelforgekit::ImageBridge::loadImage(QString::fromLocal8Bit(path), std::nullopt);
    if (!image) return std::nullopt;
    const auto rgba = texelforgekit::ImageBridge::rgbaImage(*image);
    if (!rgba) return std::nullopt;
    return radidu::TextureConverter(radidu::QuakeProfile()).convert(*rgba, "picture", {});
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const bool timed = argc == 3 && std::strcmp(argv[1], "--time") == 0;
    if (argc != 2 && !timed) {
        std::fprintf(stderr, "usage: convert-picture [--time] PICTURE\n");
        return 2;
    }
    QGuiApplication application(argc, argv);
    const char* path = argv[argc - 1];
    auto start = std::chrono::steady_clock::now();
    const auto texture = convert(path);
    if (!texture) return 1;
    std::printf("%lldx%lld\n", static_cast<long long>(texture->width()), static_cast<long long>(texture->height()));
    if (timed) {
        const double first = millisecondsSince(start);
        start = std::chrono::steady_clock::now();
        if (!convert(path)) return 1;
        std::printf("first %.2f ms, again %.2f ms\n", first, millisecondsSince(start));
    }
    return 0;
}
