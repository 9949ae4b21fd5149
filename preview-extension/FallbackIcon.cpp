#include "FallbackIcon.h"

#include "TexelforgeKit/Desktop/WADMimeType.h"

#include <QApplication>
#include <QIcon>
#include <QMimeDatabase>
#include <QPixmap>
#include <QStyle>

#include <cmath>

namespace texelforge::FallbackIcon {

namespace {

QIcon themeIcon() {
    const QMimeDatabase database;
    QMimeType type = database.mimeTypeForName(QString::fromLatin1(texelforgekit::wadMimeType));
    // A desktop that has not learnt our type shows a WAD as plain data.
    if (!type.isValid()) type = database.mimeTypeForName(QStringLiteral("application/octet-stream"));
    for (const QString& name : {type.iconName(), type.genericIconName()}) {
        if (name.isEmpty()) continue;
        if (QIcon icon = QIcon::fromTheme(name); !icon.isNull()) return icon;
    }
    if (QIcon icon = QGuiApplication::windowIcon(); !icon.isNull()) return icon;
    if (QIcon icon = QIcon::fromTheme(QStringLiteral("texelforge")); !icon.isNull()) return icon;
    // A desktop without an icon theme: the style's own picture of a file.
    return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
}

} // namespace

std::optional<QImage> image(qreal side, qreal scale) {
    const QIcon icon = themeIcon();
    if (icon.isNull() || side <= 0 || scale <= 0) return std::nullopt;
    const int points = static_cast<int>(std::ceil(side));
    QImage picture = icon.pixmap(QSize(points, points), scale).toImage();
    if (picture.isNull()) return std::nullopt;
    return picture;
}

} // namespace texelforge::FallbackIcon
