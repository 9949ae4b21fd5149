#include "Style/AppIcon.h"

#include <QGuiApplication>
#include <QSize>
#include <QTimer>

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

QIcon builtIn() {
    QIcon result;
    for (const int side : sizes())
        result.addFile(picturePath(side), QSize(side, side));
    return result;
}

QIcon icon() {
    // The name the desktop entries give as their Icon.
    return QIcon::fromTheme(QStringLiteral("texelforge"), builtIn());
}

QIcon firstIcon(int devicePixels) {
    const auto& drawn = sizes();
    const auto found = std::lower_bound(drawn.begin(), drawn.end(), devicePixels);
    const int side = found == drawn.end() ? drawn.back() : *found;
    QIcon result;
    result.addFile(picturePath(side), QSize(side, side));
    return result;
}

void completeLater() {
    QTimer::singleShot(0, qApp, [] { QGuiApplication::setWindowIcon(icon()); });
}

} // namespace texelforge::AppIcon
