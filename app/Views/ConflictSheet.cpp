/*
 * Builds the dialog once and re-reads the model's pending insertion on every change, so the sheet
 * follows the answers without being rebuilt. The insertion's id is taken at construction, and
 * refresh and reject act only while the pending insertion still has that id, so a newer insertion
 * is neither shown nor cancelled here. Skip, Keep Both and Replace hand the choice and the
 * checkbox state to the model; Cancel and any other dismissal go through reject.
 */
#include "Views/ConflictSheet.h"

#include "Document/DocumentModel.h"
#include "Platform/Text.h"
#include "Style/SystemSymbol.h"
#include "Style/Theme.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace texelforge {

namespace {

constexpr qreal symbolPoints = 32;
constexpr int spacing = 14;
constexpr int lineSpacing = 6;
constexpr int inset = 20;

} // namespace

ConflictSheet::ConflictSheet(DocumentModel& model, QWidget* parent) : QDialog(parent), model_(model) {
    setObjectName(QStringLiteral("conflictSheet"));
    setWindowTitle(QGuiApplication::applicationDisplayName());
    setFixedWidth(sheetWidth);
    // Taken once: with nothing pending now, insertionID_ stays empty, refresh never matches, and
    // the sheet asks about nothing.
    if (const auto& pending = model_.pendingInsertion()) insertionID_ = pending->id;

    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(inset, inset, inset, inset);
    rows->setSpacing(spacing);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(spacing);
    auto* symbol = new QLabel(this);
    symbol->setPixmap(QPixmap::fromImage(
        SystemSymbol::image(QStringLiteral("exclamationmark.triangle"), symbolPoints, devicePixelRatioF(),
                            SystemSymbol::Weight::regular, Theme::warning())));
    // The symbol's fixed width sets where the text column starts, and the checkbox indent below
    // reuses it: 32 + 14 = 46 points.
    symbol->setFixedWidth(static_cast<int>(symbolPoints));
    symbol->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    heading->addWidget(symbol, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(lineSpacing);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("conflictTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    QFont headline = title_->font();
    headline.setBold(true);
    title_->setFont(headline);
    text->addWidget(title_);
    auto* explanation =
        new QLabel(tr("Replace it, keep both (the new one gets a numbered name), or skip it."), this);
    explanation->setWordWrap(true);
    explanation->setForegroundRole(QPalette::PlaceholderText);
    text->addWidget(explanation);
    heading->addLayout(text, 1);
    rows->addLayout(heading);

    applyToAll_ = new QCheckBox(this);
    applyToAll_->setObjectName(QStringLiteral("applyToAll"));
    // Lined up with the text beside the symbol.
    auto* box = new QHBoxLayout;
    box->setContentsMargins(static_cast<int>(symbolPoints) + spacing, 0, 0, 0);
    box->addWidget(applyToAll_);
    rows->addLayout(box);

    auto* buttons = new QHBoxLayout;
    cancel_ = new QPushButton(tr("Cancel"), this);
    skip_ = new QPushButton(tr("Skip"), this);
    keepBoth_ = new QPushButton(tr("Keep Both"), this);
    replace_ = new QPushButton(tr("Replace"), this);
    // Return always means Replace, whichever button has the focus.
    for (QPushButton* button : {cancel_, skip_, keepBoth_})
        button->setAutoDefault(false);
    replace_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    buttons->addWidget(skip_);
    buttons->addWidget(keepBoth_);
    buttons->addWidget(replace_);
    rows->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &ConflictSheet::reject);
    // Each button gets a closure with its choice bound in, and the checkbox is read at click time,
    // not at connect time.
    const auto answer = [this](ConflictChoice choice) {
        return [this, choice] { model_.resolveConflict(choice, applyToAll_->isChecked()); };
    };
    connect(skip_, &QPushButton::clicked, this, answer(ConflictChoice::skip));
    connect(keepBoth_, &QPushButton::clicked, this, answer(ConflictChoice::keepBoth));
    connect(replace_, &QPushButton::clicked, this, answer(ConflictChoice::replace));
    // Each change to the pending insertion re-runs refresh, so after an answer the next open
    // conflict appears in the same sheet.
    connect(&model_, &DocumentModel::pendingInsertionChanged, this, &ConflictSheet::refresh);
    refresh();
}

QString ConflictSheet::title() const {
    return title_->text();
}

void ConflictSheet::refresh() {
    const auto& pending = model_.pendingInsertion();
    name_.clear();
    std::int64_t remaining = 0;
    if (pending && pending->id == insertionID_) {
        // The conflict asked about is the first lump index, in stored order, that has no entry in
        // choices yet.
        const auto open = std::find_if(pending->conflicts.begin(), pending->conflicts.end(),
                                       [&](std::int64_t at) { return !pending->choices.contains(at); });
        // Checked against the lump count before indexing; a missing or out-of-range index leaves
        // name_ and the title empty.
        if (open != pending->conflicts.end() && *open >= 0 &&
            *open < static_cast<std::int64_t>(pending->lumps.size()))
            name_ = Text::toQString(pending->lumps[static_cast<std::size_t>(*open)].name());
        remaining = pending->remainingConflicts();
    }
    title_->setText(name_.isEmpty() ? QString() : tr("“%1” is already in this WAD.").arg(name_));
    // %n picks the plural form from remaining; the checkbox is hidden at 0 or 1 open conflicts,
    // where applying to all adds nothing.
    applyToAll_->setText(tr("Apply to all %n conflicts", nullptr, static_cast<int>(remaining)));
    applyToAll_->setVisible(remaining >= 2);
    // The width is fixed, so only the height follows the wrapped title's new length.
    adjustSize();
}

void ConflictSheet::reject() {
    // An insertion that replaced ours was never asked about here; ours was already given up by the model.
    const auto& pending = model_.pendingInsertion();
    if (pending && pending->id == insertionID_) model_.cancelInsertion();
    QDialog::reject();
}

} // namespace texelforge
