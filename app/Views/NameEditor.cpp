/*
 * Edits the name of one lump through the DocumentModel and shows the result of checking it. The
 * status line is chosen in a fixed order: a stored refusal first, then the model's live objection
 * to the draft, then a character counter. Commit, revert and leaving the field share one guard:
 * after retire(), or without a model, none of them does anything. Focus requests arrive as
 * commands on the inspector channel, taken once when the editor first appears and again on each
 * new serial. They are then retried on a single-shot timer until the field has the focus or the
 * attempts run out.
 */
#include "Views/NameEditor.h"

#include "Document/DocumentModel.h"
#include "Platform/Text.h"
#include "Style/Beep.h"
#include "Style/Theme.h"
#include "Views/TextStyle.h"

#include "TexelforgeKit/Text/LumpDescription.h"

#include "RADIdu/Games/UnicodeText.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QStringList>
#include <QVBoxLayout>

#include <utility>

namespace texelforge {

NameEditor::NameEditor(DocumentModel& model, radidu::Lump lump, QWidget* parent)
    : QWidget(parent), model_(&model), lump_(std::move(lump)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);

    auto* heading = new QLabel(tr("Name"), this);
    heading->setFont(TextStyle::weighted(TextStyle::callout(), QFont::DemiBold));
    heading->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(heading);

    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("nameField"));
    field_->setFont(Theme::nameFont());
    //: Placeholder of the inspector's name field
    field_->setPlaceholderText(tr("Name"));
    field_->setAccessibleName(tr("Texture name"));
    field_->installEventFilter(this);
    layout->addWidget(field_);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("nameStatus"));
    status_->setTextFormat(Qt::PlainText);
    status_->setFont(TextStyle::caption());
    status_->setWordWrap(true);
    layout->addWidget(status_);

    // The timer is single-shot, so each attempt that is not the last starts the next one itself.
    focusTimer_.setSingleShot(true);
    focusTimer_.setTimerType(Qt::PreciseTimer);
    connect(&focusTimer_, &QTimer::timeout, this, &NameEditor::attemptFocus);

    // Return only: editingFinished would fire for a focus loss too, which has its own rule.
    connect(field_, &QLineEdit::returnPressed, this, &NameEditor::commit);
    // Every edit drops the stored refusal. The status then falls back to the live problem or to
    // the counter.
    connect(field_, &QLineEdit::textChanged, this, [this] {
        setRefusal(std::nullopt);
        updateStatus();
    });
    connect(&model.inspectorCommands(), &CommandChannelSignals::sentChanged, this, &NameEditor::commandsSent);

    field_->setText(Text::toQString(lump_.name()));
    // It is needed for an empty name, because setText with the text already there emits no
    // textChanged.
    updateStatus();
}

void NameEditor::setLump(radidu::Lump lump) {
    // When the name is unchanged, or the user is typing, only the status is recomputed, since the
    // live problem depends on the lump's current name.
    const bool renamed = lump.name() != lump_.name();
    lump_ = std::move(lump);
    // Whoever is typing keeps the typed text.
    if (renamed && !isFocused())
        field_->setText(Text::toQString(lump_.name()));
    else
        updateStatus();
}

bool NameEditor::isFocused() const {
    return field_->hasFocus();
}

// Status line

QString NameEditor::message(const RenameError& error) {
    // Any error that is not a duplicate is read as invalid, and each of its problems becomes one
    // sentence, joined with spaces.
    if (error.as<RenameError::Duplicate>()) return tr("Another lump already has this name.");
    QStringList sentences;
    for (const auto& problem : error.as<RenameError::Invalid>()->problems)
        sentences << texelforgekit::LumpDescription::message(
            radidu::Issue(radidu::Issue::Kind::name(problem)));
    return sentences.join(QLatin1Char(' '));
}

std::optional<QString> NameEditor::liveProblem() const {
    const std::string draft = Text::toUTF8(field_->text());
    if (!model_ || draft == lump_.name()) return std::nullopt;
    if (const auto problem = model_->renameProblem(lump_.id(), draft)) return message(*problem);
    return std::nullopt;
}

void NameEditor::setRefusal(std::optional<QString> refusal) {
    // An equal refusal returns early and skips a redundant status update.
    if (refusal == refusal_) return;
    refusal_ = std::move(refusal);
    updateStatus();
}

void NameEditor::updateStatus() {
    QString text;
    std::optional<QColor> color;
    if (refusal_) {
        statusKind_ = Status::refusal;
        text = *refusal_;
        color = Theme::errorText(palette());
    } else if (auto problem = liveProblem()) {
        statusKind_ = Status::problem;
        text = *problem;
        color = Theme::warningText(palette());
    } else {
        statusKind_ = Status::counter;
        const auto count = radidu::UnicodeText::characterCount(Text::toUTF8(field_->text()));
        // Without a model the counter reads "of 0".
        const auto maximum = model_ ? model_->profile().maxNameLength() : 0;
        //: Under the inspector's name field: characters typed and the most the game allows
        text = tr("%1 of %2 characters").arg(count).arg(maximum);
    }
    // The warning and error colours are written into the label's own palette under WindowText. The
    // counter uses the placeholder role instead, and statusColor() reads whichever role is
    // current.
    if (color) {
        QPalette palette = status_->palette();
        palette.setColor(QPalette::WindowText, *color);
        status_->setPalette(palette);
        status_->setForegroundRole(QPalette::WindowText);
    } else {
        status_->setForegroundRole(QPalette::PlaceholderText);
    }
    // The label's text is only replaced when it differs.
    if (status_->text() != text) status_->setText(text);
}

QColor NameEditor::statusColor() const {
    return status_->palette().color(status_->foregroundRole());
}

// Commit and revert

void NameEditor::commit() {
    if (retired_ || !model_) return;
    // The model's refresh may replace this editor while it renames.
    const QPointer<NameEditor> guard(this);
    // The model is held apart from the editor, so the browser still gets the focus if the rename
    // destroyed this editor.
    const QPointer<DocumentModel> model = model_;
    const std::string draft = Text::toUTF8(field_->text());
    if (draft != lump_.name()) {
        // While the rename runs, a focus loss must not start a second commit through focusLost().
        committing_ = true;
        try {
            model->rename(lump_.id(), draft);
        } catch (const RenameError& error) {
            // The editor may already be gone here, so nothing of it is touched.
            if (!guard) return;
            committing_ = false;
            setRefusal(message(error));
            // A refusal keeps the focus in the field and sends nothing to the grid.
            field_->setFocus(Qt::OtherFocusReason);
            Beep::sound();
            return;
        }
        if (guard) committing_ = false;
    }
    // The grid is also told to take the focus when the name was unchanged and nothing was renamed.
    if (model) model->gridCommands().send(GridCommand::focus());
}

void NameEditor::revert() {
    if (retired_ || !model_) return;
    field_->setText(Text::toQString(lump_.name()));
    // This covers a field that already held the lump's name, where setText emits no textChanged.
    setRefusal(std::nullopt);
    model_->gridCommands().send(GridCommand::focus());
}

void NameEditor::focusLost() {
    // A focus loss caused by the rename itself is ignored.
    if (retired_ || committing_ || !model_) return;
    const std::string draft = Text::toUTF8(field_->text());
    if (draft == lump_.name()) return;
    // The name is checked before committing, so leaving the field never beeps or shows a refusal.
    if (!model_->renameProblem(lump_.id(), draft)) {
        commit();
        return;
    }
    // Leaving with a name the model would refuse brings the old one back, without a word.
    field_->setText(Text::toQString(lump_.name()));
    setRefusal(std::nullopt);
}

bool NameEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched != field_ || retired_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            revert();
            // Escape is consumed, so it goes no further than the field.
            return true;
        }
        break;
    case QEvent::ShortcutOverride:
        // Escape belongs to the field while it has the focus.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) event->accept();
        break;
    case QEvent::FocusIn:
        // Once the focus arrives, the next pending attempt sees that no focus is wanted and stops
        // the retries.
        wantsFocus_ = false;
        break;
    case QEvent::FocusOut: {
        // The window going to the background or the field's own context menu is no leaving.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) focusLost();
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Focus on command

void NameEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show that the application makes counts; shows of the window coming back from
    // the system do not repeat appear().
    if (!event->spontaneous() && !appeared_) appear();
}

void NameEditor::appear() {
    appeared_ = true;
    if (!model_ || retired_) return;
    field_->setText(Text::toQString(lump_.name()));
    auto& channel = model_->inspectorCommands();
    // Recording the serial now keeps commandsSent from handling again the commands taken here.
    seenSerial_ = channel.latestSerial();
    // Any pending command, whatever its kind, counts as a request for the focus.
    if (!channel.take().empty()) wantsFocus_ = true;
    if (wantsFocus_) focusWhenPossible();
}

void NameEditor::commandsSent() {
    if (!appeared_ || retired_ || !model_) return;
    auto& channel = model_->inspectorCommands();
    // A signal whose serial was already seen is ignored.
    if (channel.latestSerial() == seenSerial_) return;
    seenSerial_ = channel.latestSerial();
    // If the taken list is empty, there is nothing to do and the focus is not asked for.
    if (channel.take().empty()) return;
    wantsFocus_ = true;
    // Asked for from the preview panel in front: the keys go where the field is.
    if (QWidget* top = window(); top->isVisible() && !top->isActiveWindow()) {
        top->raise();
        top->activateWindow();
    }
    focusWhenPossible();
}

void NameEditor::focusWhenPossible() {
    focusTimer_.stop();
    // Each request starts the count afresh, whatever attempts were left before.
    attemptsLeft_ = focusAttempts;
    attemptFocus();
}

void NameEditor::attemptFocus() {
    // With 20 attempts, the first runs at once and up to 19 more follow at 50 ms, so the last
    // comes 950 ms after the request.
    if (attemptsLeft_ <= 0 || retired_) return;
    --attemptsLeft_;
    // Once the field has the focus the remaining attempts have nothing to do.
    if (!wantsFocus_ || isFocused()) {
        attemptsLeft_ = 0;
        return;
    }
    field_->setFocus(Qt::OtherFocusReason);
    // The whole name is selected, so typing replaces it.
    field_->selectAll();
    if (attemptsLeft_ > 0) focusTimer_.start(focusInterval);
}

void NameEditor::retire() {
    retired_ = true;
    focusTimer_.stop();
    // Without the filter, Escape and focus loss are no longer handled. Together with retired_,
    // this stops every commit and revert.
    field_->removeEventFilter(this);
    if (model_) disconnect(&model_->inspectorCommands(), nullptr, this, nullptr);
}

} // namespace texelforge
