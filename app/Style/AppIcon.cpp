#include "Style/AppIcon.h"

#include "Style/AfterFirstPaint.h"

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMetaObject>
#include <QPixmap>
#include <QThreadPool>

#include <algorithm>

namespace texelforge::AppIcon {

const std::vector<int>& sizes() {
    // The hicolor theme's sizes the build draws (TEXELFORGE_ICON_SIZES in app/CMakeLists.txt).
    static const std::vector<int> pixels{16, 22, 24, 32, 48, 64, 128, 256, 512};
    return pixels;
}

QString picturePath(int side) {
    return QStringLiteral(":/icons/texelforge/%1.png").arg(side);
}

namespace {

// Read as the PNG it is: a reader that guesses asks every image plugin whether it knows the file, and
// loading them all costs a start more than the picture does. Any thread.
QImage picture(int side) {
    QImageReader reader(picturePath(side), QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QIcon iconOf(const std::vector<QImage>& pictures) {
    QIcon result;
    for (const QImage& image : pictures)
        result.addPixmap(QPixmap::fromImage(image));
    return result;
}

// The name the desktop entries give as their Icon; the built-in pictures where the theme has none.
QIcon themed(const QIcon& builtIn) {
    return QIcon::fromTheme(QStringLiteral("texelforge"), builtIn);
}

std::vector<QImage> allPictures() {
    std::vector<QImage> pictures;
    for (const int side : sizes())
        pictures.push_back(picture(side));
    return pictures;
}

} // namespace

QIcon builtIn() {
    return iconOf(allPictures());
}

QIcon icon() {
    return themed(builtIn());
}

namespace {

// Whether completeLater() has set the whole icon. Main thread.
bool wholeIconSet = false;

QImage firstPicture(int devicePixels) {
    const auto& drawn = sizes();
    const auto found = std::lower_bound(drawn.begin(), drawn.end(), devicePixels);
    return picture(found == drawn.end() ? drawn.back() : *found);
}

} // namespace

QIcon firstIcon(int devicePixels) {
    return iconOf({firstPicture(devicePixels)});
}

void setFirstSoon(int devicePixels) {
    QThreadPool::globalInstance()->start([devicePixels] {
        QMetaObject::invokeMethod(
            qApp,
            [picture = firstPicture(devicePixels)] {
                // The whole icon, had it come first, stays.
                if (!wholeIconSet) QGuiApplication::setWindowIcon(iconOf({picture}));
            },
            Qt::QueuedConnection);
    });
}

void completeLater() {
    // The pictures are decoded on another thread; the icon is made and set on this one. Their fresh memory
    // would hold up the first window's painting beside it.
    afterFirstPaint([] {
        QThreadPool::globalInstance()->start([] {
            QMetaObject::invokeMethod(
                qApp,
                [pictures = allPictures()] {
                    wholeIconSet = true;
                    QGuiApplication::setWindowIcon(themed(iconOf(pictures)));
                },
                Qt::QueuedConnection);
        });
    });
}

} // namespace texelforge::AppIcon
