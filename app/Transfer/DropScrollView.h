#pragma once
// Makes a browser's scroll area a drop target of its window: the drop behaviour takes the drag events of
// the area's viewport (the item view's own drop handling never sees them), and this widget, a child of the
// area itself (whose viewport would scroll it), is the highlight over everything the area shows. It lets
// the mouse through and is hidden except while a drag that can be taken hovers: then a 3-point border in
// the palette's highlight colour with 6-point corners, inset 1.5 points from the area's edges, over the same
// colour at alpha 0.08. A drag out of this very browser is refused. The model is held weakly. Main thread;
// throws nothing.

#include "Transfer/DropBehavior.h"

#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;

namespace texelforge {

class DocumentModel;

class DropScrollView : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal inset = 1.5;
    static constexpr qreal borderWidth = 3;
    static constexpr qreal cornerRadius = 6;
    static constexpr qreal fillAlpha = 0.08;

    // Installs itself on `area`, which owns it from then on.
    explicit DropScrollView(QAbstractScrollArea& area, DocumentModel* model = nullptr);
    ~DropScrollView() override;

    // The one installed on the area; null when none is.
    static DropScrollView* of(const QAbstractScrollArea& area);

    QAbstractScrollArea& scrollArea() const { return area_; }
    DocumentModel* model() const;
    void setModel(DocumentModel* model);
    DropBehavior& behavior() { return behavior_; }

    bool isHighlighted() const { return !isHidden(); }
    void setHighlighted(bool highlighted);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QAbstractScrollArea& area_;
    QPointer<QWidget> viewport_;
    QPointer<DocumentModel> model_;
    DropBehavior behavior_;
};

} // namespace texelforge
