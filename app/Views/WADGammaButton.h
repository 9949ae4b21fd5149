#pragma once
// The toolbar's window gamma button ("wadGamma"): an outline sun in the normal colour while the window
// shows the real colours (gamma exactly 1.0), a filled sun in the accent colour once it shows them
// brighter, with a tooltip that says which. A click opens the gamma popover under it, made anew from the
// model each time; a click while it is open closes it. Main thread only; throws nothing.

#include "Views/WADGammaPopover.h"

#include <QPointer>
#include <QToolButton>

namespace texelforge {

class DocumentModel;

class WADGammaButton : public QToolButton {
    Q_OBJECT

public:
    // Draws the button's symbol for a WAD shown in its real colours into the symbols' shared cache (see
    // WindowToolbar::prepareIcons).
    static void prepareIcon();

    explicit WADGammaButton(DocumentModel& model, QWidget* parent = nullptr);

    // The symbol shown and its colour.
    QString symbolName() const;
    QColor symbolColor() const;

    bool isShown() const { return popover_ != nullptr; }
    // The open popover; null while none is.
    WADGammaPopover* popover() const { return popover_; }
    void showPopover();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    DocumentModel& model_;
    QPointer<WADGammaPopover> popover_;
};

} // namespace texelforge
