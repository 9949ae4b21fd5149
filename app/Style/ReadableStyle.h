#pragma once
// The desktop's own style, with one change to the palettes it gives the application: secondary text and
// links made readable on the window and base colours (Theme::readablePalette), light or dark, whichever
// colour scheme the desktop has. Its standard icons are the base style's, made when first drawn
// (DeferredIcon). Installed once at start; the palette follows the desktop's changes. Main thread; throws
// nothing.

#include <QProxyStyle>

namespace texelforge {

class ReadableStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Wraps a new instance of the application's present style.
    static void install();

    using QProxyStyle::polish;
    void polish(QPalette& palette) override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    explicit ReadableStyle(QStyle* base);
};

} // namespace texelforge
