#include "Style/ReadableStyle.h"

#include "Style/DeferredIcon.h"
#include "Style/FocusFrame.h"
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

bool ReadableStyle::isFusion() const {
    // Fusion may come wrapped in the desktop's own proxy (qt6ct's "qt6ct-style").
    for (const QStyle* style = baseStyle(); style;) {
        if (style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0) return true;
        const auto* proxy = qobject_cast<const QProxyStyle*>(style);
        style = proxy ? proxy->baseStyle() : nullptr;
    }
    return false;
}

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
    const bool fusionTopToolBar = element == CE_ToolBar && toolBar && isFusion() &&
                                  (toolBar->state & State_Horizontal) &&
                                  toolBar->toolBarArea == Qt::TopToolBarArea &&
                                  (!widget || qobject_cast<const QMainWindow*>(widget->parentWidget())) &&
                                  painter->device() && painter->device()->devicePixelRatio() == 1 &&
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

void ReadableStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
    if (!isFusion() || !option) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QPalette::ColorGroup group = FocusFrame::group(*option);
    const bool byKeyboard = (option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange);
    switch (element) {
    case PE_FrameFocusRect: {
        // Fusion's frame is faint and fills what it frames, a texture's picture too: a line alone.
        if (!(option->state & State_KeyboardFocusChange)) return;
        const auto* frame = qstyleoption_cast<const QStyleOptionFocusRect*>(option);
        const bool onSelection = frame && frame->backgroundColor.isValid() &&
                                 frame->backgroundColor == option->palette.color(group, QPalette::Highlight);
        FocusFrame::stroke(*painter, option->rect, FocusFrame::colour(option->palette, group, onSelection));
        return;
    }
    case PE_PanelButtonCommand: {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        // A push button's outline, where Fusion draws it, in the mark's colour; a tool button's face, drawn
        // as a pressed push button's, has the focus frame inside it instead.
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        const bool flat = button && (button->features & QStyleOptionButton::Flat) &&
                          !(option->state & (State_Sunken | State_On));
        if (button && byKeyboard && !flat)
            FocusFrame::stroke(*painter, option->rect, FocusFrame::colour(option->palette, group));
        return;
    }
    case PE_FrameLineEdit:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        // Fusion outlines a field that has the keyboard however it got it.
        if (option->state & State_HasFocus)
            FocusFrame::stroke(*painter, option->rect, FocusFrame::colour(option->palette, group));
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void ReadableStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                       QPainter* painter, const QWidget* widget) const {
    const bool focusedSlider = isFusion() && option && control == CC_Slider &&
                               (option->subControls & SC_SliderHandle) && (option->state & State_HasFocus) &&
                               (option->state & State_KeyboardFocusChange);
    if (!focusedSlider) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Fusion outlines a focused slider's groove and handle in a dark accent: the handle alone carries the
    // mark, on the outline Fusion draws a pixel inside it.
    auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (!slider) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    QStyleOptionSlider unfocused = *slider;
    unfocused.state &= ~State_HasFocus;
    QProxyStyle::drawComplexControl(control, &unfocused, painter, widget);
    const QRect handle = subControlRect(CC_Slider, option, SC_SliderHandle, widget);
    FocusFrame::stroke(*painter, handle.adjusted(1, 1, -1, -1),
                       FocusFrame::colour(option->palette, FocusFrame::group(*option)));
}

} // namespace texelforge
