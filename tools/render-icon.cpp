// Draws an SVG icon as square PNGs at the build, for the hicolor theme and the windows:
//   render-icon ICON.svg SIZE OUT.png [SIZE OUT.png …]
// Qt reads the SVG through its SVG image plugin (Debian's libqt6svg6); without it nothing is written.

#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr, "usage: render-icon ICON.svg SIZE OUT.png [SIZE OUT.png …]\n");
    return 2;
}

// The side in pixels, or 0 when the text is not a whole number from 1 to 4096.
int side(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 4096) return 0;
    return static_cast<int>(value);
}

bool render(const QString& svg, int pixels, const QString& output) {
    QImageReader reader(svg, "svg");
    if (!reader.canRead()) {
        std::fprintf(stderr, "render-icon: %s: %s (is Qt's SVG image plugin, libqt6svg6, installed?)\n",
                     qPrintable(svg), qPrintable(reader.errorString()));
        return false;
    }
    reader.setScaledSize(QSize(pixels, pixels));
    QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "render-icon: %s: %s\n", qPrintable(svg), qPrintable(reader.errorString()));
        return false;
    }
    image = image.convertToFormat(QImage::Format_ARGB32);
    QImageWriter writer(output, "png");
    // The most compression: the files are made once and installed many times.
    writer.setCompression(9);
    if (!writer.write(image)) {
        std::fprintf(stderr, "render-icon: %s: %s\n", qPrintable(output), qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc % 2 != 0) return usage();
    const QString svg = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i + 1 < argc; i += 2) {
        const int pixels = side(argv[i]);
        if (pixels == 0) return usage();
        if (!render(svg, pixels, QString::fromLocal8Bit(argv[i + 1]))) return 1;
    }
    return 0;
}
