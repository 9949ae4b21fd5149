#pragma once
// The compact card of a narrow preview (PreviewCard): the WAD's icon, name, counts, format and game and the
// attention mark, on the text background, redrawn when its size, appearance or screen changes. Main thread;
// throws nothing.

#include "TexelforgeKit/Sheets/SheetContent.h"
#include "TexelforgeKit/Tiles/TileRenderer.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>

class QWindow;

namespace texelforge {

class CardView : public QWidget {
public:
    CardView(texelforgekit::SheetContent content, std::optional<QImage> fallbackIcon,
             QWidget* parent = nullptr);

    const texelforgekit::SheetContent& content() const { return content_; }
    const texelforgekit::TileRenderer& tiles() const { return tiles_; }
    // Pixels per point of the icon, in place of the window's; none goes back to it.
    void setScaleOverride(std::optional<qreal> scale);
    qreal scale() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void watchWindow();

    texelforgekit::SheetContent content_;
    std::optional<QImage> fallbackIcon_;
    texelforgekit::TileRenderer tiles_;
    std::optional<qreal> scaleOverride_;
    QPointer<QWindow> watchedWindow_;
};

} // namespace texelforge
