#include "Style/ReadableStyle.h"

#include "Style/DeferredIcon.h"
#include "Style/Theme.h"

#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>

#include <optional>

namespace texelforge {

ReadableStyle::ReadableStyle(QStyle* base) : QProxyStyle(base) {}

void ReadableStyle::install() {
    if (qobject_cast<ReadableStyle*>(QApplication::style())) return;
    // The proxy owns its base: a fresh one, not the application's, which setStyle() deletes.
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    if (!base) return;
    QApplication::setStyle(new ReadableStyle(base));
}

void ReadableStyle::polish(QPalette& palette) {
    QProxyStyle::polish(palette);
    palette = Theme::readablePalette(palette);
}

QIcon ReadableStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                  const QWidget* widget) const {
    // What the base style reads the icon for: the option's direction and palette, and the widget while it
    // lasts.
    std::optional<QStyleOption> kept;
    if (option) kept.emplace(*option);
    return DeferredIcon::make([style = QPointer<const ReadableStyle>(this), icon, kept = std::move(kept),
                               widget = QPointer<const QWidget>(widget)] {
        if (!style) return QIcon();
        return style->QProxyStyle::standardIcon(icon, kept ? &*kept : nullptr, widget.data());
    });
}

void ReadableStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
    const auto* toolBar = qstyleoption_cast<const QStyleOptionToolBar*>(option);
    // Only where the result is Fusion's to the pixel: a window's top toolbar, painted without scaling.
    const bool fusionTopToolBar =
        element == CE_ToolBar && toolBar &&
        baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0 &&
        (toolBar->state & State_Horizontal) && toolBar->toolBarArea == Qt::TopToolBarArea &&
        (!widget || qobject_cast<const QMainWindow*>(widget->parentWidget())) && painter->device() &&
        painter->device()->devicePixelRatio() == 1 &&
        painter->worldTransform().type() <= QTransform::TxTranslate;
    if (!fusionTopToolBar) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QRect rect = option->rect;
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, option->palette.window().color().lighter(104));
    gradient.setColorAt(1, option->palette.window().color());
    painter->fillRect(rect, gradient);
    // Fusion's light and dark shades.
    const QColor light(255, 255, 255, 90);
    const QColor shadow(0, 0, 0, 60);
    const auto row = [&](int y, const QColor& colour) {
        painter->fillRect(QRect(rect.left(), y, rect.width(), 1), colour);
    };
    if (toolBar->positionOfLine == QStyleOptionToolBar::End ||
        toolBar->positionOfLine == QStyleOptionToolBar::OnlyOne) {
        // A double line at the bottom, to blend with the central widget.
        row(rect.bottom(), light);
        row(rect.bottom() - 1, shadow);
    } else {
        row(rect.bottom(), shadow);
    }
    row(rect.top(), light);
}

} // namespace texelforge
