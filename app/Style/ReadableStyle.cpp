#include "Style/ReadableStyle.h"

#include "Style/Theme.h"

#include <QApplication>
#include <QStyleFactory>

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

} // namespace texelforge
