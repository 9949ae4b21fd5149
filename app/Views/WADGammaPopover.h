#pragma once
// The window gamma's popover: the labelled gamma slider bound to the model's viewing gamma, and an
// icon-only Reset, disabled at exactly 1.0, that sets the gamma back through the model. Its texts say
// whether the game's brightness setting is on the same scale (games with a colormap). A Qt::Popup, made
// anew from the model at each opening and deleted when it closes; it takes the keyboard itself. Main
// thread only; throws nothing.

#include <QFrame>

class QLabel;
class QToolButton;

namespace texelforge {

class DocumentModel;
class GammaSlider;
class SliderColumn;

class WADGammaPopover : public QFrame {
    Q_OBJECT

public:
    explicit WADGammaPopover(DocumentModel& model, QWidget* parent = nullptr);

    GammaSlider& slider() const { return *slider_; }
    SliderColumn& column() const { return *column_; }
    QLabel& nameLabel() const { return *name_; }
    QLabel& valueLabel() const { return *value_; }
    QToolButton& resetButton() const { return *reset_; }

    // Shows the popover under the rectangle (global coordinates), centred on it, inside its screen.
    void popUp(const QRect& under);

signals:
    void closed();

protected:
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void updateIcon();

    DocumentModel& model_;
    QLabel* name_;
    QLabel* value_;
    GammaSlider* slider_;
    SliderColumn* column_;
    QToolButton* reset_;
};

} // namespace texelforge
