/*
 * Builds the card for a lump that is not a texture: symbol, name, detail and note stacked and
 * centred in a vertical layout inset on all sides, the text in translucent white through the
 * palette, and a faint white rounded rectangle painted behind them. show fills the name and, with
 * a model, the detail line, then resizes the card to fit.
 */
#include "Preview/InfoCard.h"

#include "Document/DocumentModel.h"
#include "Platform/Text.h"
#include "Style/Theme.h"
#include "Views/SymbolView.h"

#include "TexelforgeKit/Text/LumpDescription.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace texelforge {

namespace {
// White at the given opacity; the card uses 0.8 for its text and 0.06 for its fill.
QColor white(double opacity) {
    QColor color(Qt::white);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}
} // namespace

InfoCard::InfoCard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("infoCard"));
    QPalette colours = palette();
    // The labels draw with WindowText, so setting it here makes their text translucent white.
    colours.setColor(QPalette::WindowText, white(0.8));
    setPalette(colours);

    symbol_ = new SymbolView(QStringLiteral("doc"), 48, SystemSymbol::Weight::light);
    name_ = new QLabel;
    name_->setFont(Theme::QuickLook::title3(true));
    detail_ = new QLabel;
    detail_->setFont(Theme::QuickLook::callout());
    //: Quick Look: the card shown for a lump that is no texture
    note_ = new QLabel(tr("This lump is not a texture and has no preview."));
    note_->setFont(Theme::QuickLook::callout());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->setSpacing(10);
    for (QWidget* item : std::initializer_list<QWidget*>{symbol_, name_, detail_, note_})
        layout->addWidget(item, 0, Qt::AlignHCenter);
    // A fixed policy holds the card at its size hint, which show brings up to date with
    // adjustSize.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void InfoCard::show(const radidu::Lump& lump, DocumentModel* model) {
    name_->setText(Text::toQString(lump.name()));
    // Without a model the detail line is hidden and keeps whatever text it had.
    detail_->setVisible(model != nullptr);
    if (model) {
        // The size is the lump's encoded size in the document's format, shown after the format's
        // description of it.
        const auto size = model->format().encodedSize(lump);
        detail_->setText(tr("%1 · %2")
                             .arg(texelforgekit::LumpDescription::detail(lump, model->format()),
                                  texelforgekit::LumpDescription::byteCount(size)));
    }
    // The fixed size policy means no layout resizes the card, so it fits itself to the new texts
    // here.
    adjustSize();
}

void InfoCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The rounded rectangle fills the whole widget, so the layout's inset is what keeps the labels
    // off its corners.
    card.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(card, white(0.06));
}

} // namespace texelforge
