#pragma once
// Draws a row of the import sheet's list: the picture's thumbnail fitted into a 40-point box, then its
// file name (shortened in the middle), the folder it came from (shortened at the front, only when it has
// one) and its size line, in the warning colour for a picture with see-through pixels. Main thread only;
// throws nothing.

#include <QColor>
#include <QStyledItemDelegate>

class QPalette;

namespace texelforge {

class ImportItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int thumbnailSide = 40;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The size line's colour in an unselected row.
    static QColor sizeLineColor(const QPalette& palette, bool hasAlpha);
};

} // namespace texelforge
