/*
 * Stacks the symbol, title and description in one column between two equal stretches, which keeps
 * the group vertically centred at any height. All three use the placeholder text colour. After
 * construction only the title can change.
 */
#include "Views/ContentUnavailableView.h"

#include "Views/SymbolView.h"
#include "Views/TextStyle.h"

#include <QLabel>
#include <QVBoxLayout>

namespace texelforge {

ContentUnavailableView::ContentUnavailableView(const QString& title, const QString& symbolName,
                                               const QString& description, QWidget* parent)
    : QWidget(parent) {
    symbol_ = new SymbolView(symbolName, 40, SystemSymbol::Weight::regular);
    symbol_->setForegroundRole(QPalette::PlaceholderText);
    title_ = new QLabel(title);
    title_->setObjectName(QStringLiteral("title"));
    // The title is 1.4 times the body size, so a 13-point body gives an 18.2-point bold title that
    // follows the body style rather than a fixed size.
    title_->setFont(
        TextStyle::weighted(TextStyle::system(TextStyle::body().pointSizeF() * 1.4), QFont::Bold));
    title_->setForegroundRole(QPalette::PlaceholderText);
    title_->setAlignment(Qt::AlignCenter);
    // Wrapping lets a long title or description grow taller instead of widening the view.
    title_->setWordWrap(true);
    description_ = new QLabel(description);
    description_->setObjectName(QStringLiteral("description"));
    description_->setFont(TextStyle::body());
    description_->setForegroundRole(QPalette::PlaceholderText);
    description_->setAlignment(Qt::AlignCenter);
    description_->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    layout->addStretch(1);
    layout->addWidget(symbol_, 0, Qt::AlignHCenter);
    layout->addSpacing(4);
    layout->addWidget(title_);
    layout->addWidget(description_);
    layout->addStretch(1);
}

QString ContentUnavailableView::title() const {
    return title_->text();
}

void ContentUnavailableView::setTitle(const QString& title) {
    title_->setText(title);
}

QString ContentUnavailableView::description() const {
    return description_->text();
}

} // namespace texelforge
