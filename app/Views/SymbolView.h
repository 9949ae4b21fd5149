#pragma once
// One named symbol (SystemSymbol) as a widget, at the size text of a point size would give it, in the
// widget's foreground colour (so a secondary role or a palette change repaints it) or in a fixed tint.
// Main thread only; throws nothing.

#include "Style/SystemSymbol.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

namespace texelforge {

class SymbolView : public QWidget {
    Q_OBJECT

public:
    SymbolView(QString name, qreal points, SystemSymbol::Weight weight = SystemSymbol::Weight::regular,
               QWidget* parent = nullptr);

    const QString& name() const { return name_; }
    void setName(QString name);
    // A fixed colour in place of the foreground role's; none goes back to the role.
    const std::optional<QColor>& tint() const { return tint_; }
    void setTint(std::optional<QColor> tint);
    // The colour the symbol is drawn in now.
    QColor color() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    qreal points_;
    SystemSymbol::Weight weight_;
    std::optional<QColor> tint_;
};

} // namespace texelforge
