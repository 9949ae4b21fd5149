#include "Views/WADGammaButton.h"

#include "Document/DocumentModel.h"
#include "Style/Theme.h"
#include "Views/GammaSlider.h"
#include "Views/SymbolIcon.h"
#include "Views/WADGammaPopover.h"

#include <QApplication>
#include <QEvent>

namespace texelforge {

namespace {

constexpr qreal symbolPoints = 14;
const QString realColoursSymbol = QStringLiteral("sun.max");

} // namespace

WADGammaButton::WADGammaButton(DocumentModel& model, QWidget* parent) : QToolButton(parent), model_(model) {
    setObjectName(QStringLiteral("wadGamma"));
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    //: Toolbar: the window gamma button
    setText(tr("Gamma"));
    setAccessibleName(tr("Gamma"));
    connect(this, &QToolButton::clicked, this, [this] {
        if (popover_)
            popover_->close();
        else
            showPopover();
    });
    connect(&model_, &DocumentModel::viewGammaChanged, this, &WADGammaButton::refresh);
    refresh();
}

QString WADGammaButton::symbolName() const {
    return model_.viewGamma() == 1.0 ? realColoursSymbol : QStringLiteral("sun.max.fill");
}

QColor WADGammaButton::symbolColor() const {
    if (model_.viewGamma() == 1.0) return palette().color(QPalette::ButtonText);
    // The accent, as light as a symbol on the toolbar needs in a dark scheme.
    return Theme::readable(palette().color(QPalette::Highlight),
                           {palette().color(QPalette::Window), palette().color(QPalette::Button)}, 3.0);
}

void WADGammaButton::prepareIcon() {
    SymbolIcon::make(realColoursSymbol, symbolPoints, QApplication::palette().color(QPalette::ButtonText));
}

void WADGammaButton::refresh() {
    const double gamma = model_.viewGamma();
    setIcon(SymbolIcon::make(symbolName(), symbolPoints, symbolColor()));
    if (gamma == 1.0)
        //: Toolbar: tooltip of the gamma button while the window shows the real colors
        setToolTip(tr("Gamma: show this WAD’s textures brighter"));
    else
        //: Toolbar: tooltip of the gamma button while the window shows the textures brighter
        setToolTip(
            tr("Gamma %1: this WAD’s textures are shown brighter").arg(GammaSlider::text(gamma, locale())));
}

void WADGammaButton::showPopover() {
    if (popover_) return;
    popover_ = new WADGammaPopover(model_, this);
    connect(popover_, &WADGammaPopover::closed, this, [this] {
        // Deleted on close; the next opening builds another from the model.
        popover_ = nullptr;
        setDown(false);
    });
    popover_->popUp(QRect(mapToGlobal(QPoint(0, 0)), size()));
}

void WADGammaButton::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LocaleChange) refresh();
}

} // namespace texelforge
