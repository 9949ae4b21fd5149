/*
 * Builds the bar under the contact-sheet preview as a two-page stack: a centred row of previous
 * button, page label and next button, and a dimmed caption used for the web page. `display` picks
 * the stack page and sets the label text and both buttons' enabled states from a 0-based page and
 * a count. Button clicks are only forwarded as the `previousPage` and `nextPage` signals, so the
 * owner changes its page and calls `display` again. The chevron icons take the palette's
 * button-text colour and are redrawn on every palette change.
 */
#include "ContactSheet/ContactSheetPager.h"

#include "Views/SymbolIcon.h"
#include "Views/TextStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QToolButton>

#include <algorithm>

namespace texelforge {

namespace {

constexpr int spacing = 10;
constexpr qreal symbolPoints = 13;

// Icon-only, auto-raised buttons; the tooltip and the accessible name are passed separately
// because they differ in capitalisation.
QToolButton* makeButton(const QString& toolTip, const QString& accessibleName, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setToolTip(toolTip);
    button->setAccessibleName(accessibleName);
    return button;
}

} // namespace

ContactSheetPager::ContactSheetPager(QWidget* parent) : QWidget(parent) {
    setFixedHeight(height);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);

    pages_ = new QWidget(this);
    auto* row = new QHBoxLayout(pages_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    // Stretches on both sides keep the buttons and label centred whatever the label's width.
    row->addStretch(1);
    previous_ = makeButton(tr("Previous page"), tr("Previous Page"), pages_);
    previous_->setObjectName(QStringLiteral("previousPage"));
    row->addWidget(previous_);
    label_ = new QLabel(pages_);
    label_->setObjectName(QStringLiteral("contactSheetPage"));
    // Plain text, so a translated string is never read as rich text.
    label_->setTextFormat(Qt::PlainText);
    row->addWidget(label_);
    next_ = makeButton(tr("Next page"), tr("Next Page"), pages_);
    next_->setObjectName(QStringLiteral("nextPage"));
    row->addWidget(next_);
    row->addStretch(1);
    stack_->addWidget(pages_);

    //: Contact sheet preview of the web page
    caption_ = new QLabel(tr("Beginning of the page"), this);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setForegroundRole(QPalette::PlaceholderText);
    stack_->addWidget(caption_);

    connect(previous_, &QToolButton::clicked, this, &ContactSheetPager::previousPage);
    connect(next_, &QToolButton::clicked, this, &ContactSheetPager::nextPage);
    updateIcons();
    // Starts as "Page 1 of 1" with both buttons disabled.
    display(Kind::pages, 0, 1);
}

QString ContactSheetPager::pageText(Kind kind, std::int64_t page, std::int64_t pageCount) {
    const QString number = QString::number(page + 1);
    // A count below 1 is shown as 1, so a sheet with no pages reads "Page 1 of 1" rather than "of
    // 0".
    const QString count = QString::number(std::max<std::int64_t>(pageCount, 1));
    if (kind == Kind::images)
        //: Contact sheet preview: the PNG files are numbered images
        return tr("Image %1 of %2").arg(number, count);
    //: Contact sheet preview
    return tr("Page %1 of %2").arg(number, count);
}

void ContactSheetPager::display(Kind kind, std::int64_t page, std::int64_t pageCount) {
    // Clamped here as well, so the next button uses the same count as the label: page 0 with count
    // 0 becomes count 1, and 0 + 1 < 1 disables next.
    pageCount = std::max<std::int64_t>(pageCount, 1);
    // Only the shown widget changes; the label and buttons are still updated, so switching back to
    // pages shows current values.
    stack_->setCurrentWidget(kind == Kind::webPage ? static_cast<QWidget*>(caption_) : pages_);
    label_->setText(pageText(kind, page, pageCount));
    previous_->setEnabled(page > 0);
    // Page 4 of count 5 gives 5 < 5, false: next is disabled on the last page.
    next_->setEnabled(page + 1 < pageCount);
}

bool ContactSheetPager::showsPages() const {
    return stack_->currentWidget() == pages_;
}

void ContactSheetPager::updateIcons() {
    // The colour comes from the palette so the icons stay legible in light and dark appearances.
    const QColor colour = palette().color(QPalette::ButtonText);
    previous_->setIcon(SymbolIcon::make(QStringLiteral("chevron.left"), symbolPoints, colour));
    next_->setIcon(SymbolIcon::make(QStringLiteral("chevron.right"), symbolPoints, colour));
}

void ContactSheetPager::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The base handler runs first; by the time PaletteChange arrives, `palette()` already returns
    // the new colours.
    if (event->type() == QEvent::PaletteChange) updateIcons();
}

} // namespace texelforge
