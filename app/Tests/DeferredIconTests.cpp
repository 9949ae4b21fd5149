/*
 * Checks that DeferredIcon::make yields a non-null icon that runs its factory only once, on the
 * first measure or draw through any copy. After that it behaves as the icon it made, a later
 * change to a copy leaves the original alone, and a factory that returns a null icon leaves the
 * result null once it has been tried.
 */
#include "Style/DeferredIcon.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace texelforge;

namespace {

// A 24 by 24 red icon, which serves both as the factory's result and as the reference the drawn
// output is compared with.
QIcon redSquare() {
    QPixmap square(24, 24);
    square.fill(Qt::red);
    return QIcon(square);
}

} // namespace

TEST(DeferredIconTests, IsMadeOnceWhenFirstDrawnOrMeasuredAndDrawsAsTheIconItMakes) {
    int made = 0;
    const QIcon icon = DeferredIcon::make([&] {
        ++made;
        return redSquare();
    });
    const QIcon copy = icon;
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(made, 0);

    // Asking the copy for its size is enough to run the factory; a 48 by 48 request gives back 24
    // by 24, the only size the icon has.
    EXPECT_EQ(copy.actualSize(QSize(48, 48)), QSize(24, 24));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(icon.pixmap(16).toImage(), redSquare().pixmap(16).toImage());
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(24, 24)});
    QImage drawn(8, 8, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    icon.paint(&painter, drawn.rect());
    painter.end();
    EXPECT_EQ(drawn.pixelColor(4, 4), QColor(Qt::red));
    // Drawing, the pixmap request and the size list all reuse the icon made once.
    EXPECT_EQ(made, 1);

    // An icon changed after it was handed out is a copy of its own; the one handed out stays as it was.
    QIcon changed = icon;
    QPixmap blue(48, 48);
    blue.fill(Qt::blue);
    changed.addPixmap(blue);
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(24, 24)});
}

TEST(DeferredIconTests, AnIconThatCouldNotBeMadeIsNullOnceTried) {
    // Before the first use the icon is not null; after the first pixmap request has tried the
    // factory, it is null.
    const QIcon icon = DeferredIcon::make([] { return QIcon(); });
    EXPECT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.pixmap(16).isNull());
    EXPECT_TRUE(icon.isNull());
}
