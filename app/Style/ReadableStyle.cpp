#include "Style/ReadableStyle.h"

#include "Style/DeferredIcon.h"
#include "Style/Theme.h"

#include <QApplication>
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

} // namespace texelforge
