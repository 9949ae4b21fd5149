#include "Manual/ManualFindBar.h"

#include "Style/SymbolIcon.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QToolButton>

#include <algorithm>

namespace texelforge {

ManualFindBar::ManualFindBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("manualFindBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);

    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("manualFindField"));
    //: Prompt of the manual window's find field
    field_->setPlaceholderText(tr("Find in Page"));
    field_->setAccessibleName(tr("Find in Page"));
    field_->setClearButtonEnabled(true);
    field_->installEventFilter(this);

    previous_ = new QToolButton(this);
    //: Manual window's find bar: the match before
    previous_->setToolTip(tr("Previous"));
    previous_->setAccessibleName(tr("Previous"));
    previous_->setIcon(SymbolIcon::make(QStringLiteral("chevron.backward")));
    next_ = new QToolButton(this);
    //: Manual window's find bar: the match after
    next_->setToolTip(tr("Next"));
    next_->setAccessibleName(tr("Next"));
    next_->setIcon(SymbolIcon::make(QStringLiteral("chevron.forward")));
    //: Manual window's find bar: the page does not hold the text
    notFound_ = new QLabel(tr("Not found"), this);
    notFound_->setForegroundRole(QPalette::PlaceholderText);
    notFound_->hide();
    //: Manual window's find bar: puts the bar away
    auto* done = new QPushButton(tr("Done"), this);

    layout->addWidget(field_, 1);
    layout->addWidget(notFound_);
    layout->addWidget(previous_);
    layout->addWidget(next_);
    layout->addWidget(done);

    connect(field_, &QLineEdit::textEdited, this, &ManualFindBar::findAsTyped);
    connect(field_, &QLineEdit::returnPressed, this, [this] { findNext(); });
    connect(previous_, &QToolButton::clicked, this, [this] { findNext(true); });
    connect(next_, &QToolButton::clicked, this, [this] { findNext(); });
    connect(done, &QPushButton::clicked, this, &ManualFindBar::close);
    hide();
}

void ManualFindBar::open() {
    show();
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
}

void ManualFindBar::close() {
    hide();
    notFound_->hide();
    if (view_) view_->setFocus(Qt::OtherFocusReason);
}

bool ManualFindBar::findNext(bool backward) {
    if (!view_ || field_->text().isEmpty()) {
        showFound(true);
        return false;
    }
    return findFrom(view_->textCursor(), backward);
}

bool ManualFindBar::findFrom(const QTextCursor& from, bool backward) {
    const QTextDocument::FindFlags flags =
        backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    // Searched in the document, so that the page moves only to show a match.
    QTextDocument& document = *view_->document();
    QTextCursor match = document.find(field_->text(), from, flags);
    if (match.isNull()) {
        // Round the page from the other end.
        QTextCursor end(&document);
        end.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
        match = document.find(field_->text(), end, flags);
    }
    showFound(!match.isNull());
    if (match.isNull()) return false;
    select(match);
    return true;
}

void ManualFindBar::select(const QTextCursor& match) {
    QScrollBar& scroll = *view_->verticalScrollBar();
    const int before = scroll.value();
    // Qt scrolls only as far as the cursor at the match's end: a match that runs onto a second line can
    // stay half out of sight, and a line at the very edge looks cut.
    view_->setTextCursor(match);
    const auto lineAt = [this, &scroll](int position) {
        QTextCursor at(view_->document());
        at.setPosition(position);
        return view_->cursorRect(at).translated(0, scroll.value());
    };
    const QRect lines = lineAt(match.selectionStart())
                            .united(lineAt(std::max(match.selectionStart(), match.selectionEnd() - 1)));
    const int height = view_->viewport()->height();
    if (lines.top() >= before && lines.bottom() < before + height)
        scroll.setValue(before);
    else
        // Out of sight, it comes to the middle of the page, with what is around it.
        scroll.setValue(lines.center().y() - height / 2);
}

void ManualFindBar::findAsTyped() {
    if (!view_) return;
    QTextCursor from = view_->textCursor();
    from.setPosition(from.selectionStart());
    if (field_->text().isEmpty()) {
        view_->setTextCursor(from);
        showFound(true);
        return;
    }
    findFrom(from, false);
}

void ManualFindBar::showFound(bool found) {
    notFound_->setVisible(!found);
}

bool ManualFindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() & Qt::ShiftModifier) {
            findNext(true);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace texelforge
