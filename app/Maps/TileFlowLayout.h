#pragma once
// A grid of equal tiles that fills its width: as many columns as fit at a minimum width each, a fixed
// spacing between columns and rows, every column as wide as the others, each tile at the top of its cell
// and centred across it. Its height follows its width. Main thread only; throws nothing.

#include <QLayout>

#include <vector>

namespace texelforge {

class TileFlowLayout : public QLayout {
public:
    TileFlowLayout(int minimumColumnWidth, int spacing, QWidget* parent = nullptr);
    ~TileFlowLayout() override;

    void setMinimumColumnWidth(int width);
    int columns(int width) const;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect& rect) override;

private:
    int place(const QRect& rect, bool apply) const;

    std::vector<QLayoutItem*> items_;
    int minimumColumnWidth_;
    int spacing_;
};

} // namespace texelforge
