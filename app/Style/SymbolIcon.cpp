/*
 * Wraps a SystemSymbol in a QIcon whose engine draws it on demand, in a colour read from the
 * application palette when drawn. make() checks the name first, so only known symbols get an
 * engine. Direct paints go straight to SystemSymbol::paint. Pixmap requests are cached in the
 * global QPixmapCache under a key that includes the resolved colour, so a palette change yields
 * new pixmaps.
 */
#include "Style/SymbolIcon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>

namespace texelforge::SymbolIcon {

namespace {

class Engine : public QIconEngine {
public:
    // Only name and weight are stored, never a colour, so clones follow the palette too.
    Engine(QString name, SystemSymbol::Weight weight) : name_(std::move(name)), weight_(weight) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        SystemSymbol::paint(*painter, rect, name_, weight_, color(mode));
    }

    // Requests without a pixel ratio are drawn at scale 1.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1);
    }

    // Drawn once per size, scale and colour: buttons ask again at every paint.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        // The icon state is left out of the key, as the symbol looks the same on and off.
        const QColor colour = color(mode);
        const QString key = QStringLiteral("texelforge.symbol:%1:%2:%3x%4@%5:%6")
                                .arg(name_)
                                .arg(static_cast<int>(weight_))
                                .arg(size.width())
                                .arg(size.height())
                                .arg(scale)
                                .arg(colour.rgba());
        QPixmap pixmap;
        if (QPixmapCache::find(key, &pixmap)) return pixmap;
        // Allocated in device pixels, painted in logical ones: 16 × 16 at scale 1.5 gives a 24 ×
        // 24 pixmap with ratio 1.5.
        pixmap = QPixmap((QSizeF(size) * scale).toSize());
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            SystemSymbol::paint(painter, QRectF(QPointF(), QSizeF(size)), name_, weight_, colour);
        }
        QPixmapCache::insert(key, pixmap);
        return pixmap;
    }

    QIconEngine* clone() const override { return new Engine(name_, weight_); }
    QString key() const override { return QStringLiteral("texelforge.symbol"); }

private:
    // Selected uses the highlight's text colour; Active looks like Normal.
    static QColor color(QIcon::Mode mode) {
        const QPalette palette = QGuiApplication::palette();
        switch (mode) {
        case QIcon::Disabled:
            return palette.color(QPalette::Disabled, QPalette::WindowText);
        case QIcon::Selected:
            return palette.color(QPalette::HighlightedText);
        case QIcon::Normal:
        case QIcon::Active:
            break;
        }
        return palette.color(QPalette::WindowText);
    }

    QString name_;
    SystemSymbol::Weight weight_;
};

} // namespace

QIcon make(const QString& name, SystemSymbol::Weight weight) {
    if (!SystemSymbol::exists(name)) return {};
    return QIcon(new Engine(name, weight));
}

} // namespace texelforge::SymbolIcon
