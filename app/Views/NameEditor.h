#pragma once
// The name field of the single-texture inspector. It checks the name while the user types (the refusal in
// the warning colour, else "n of m characters"), commits with Return, reverts with Escape, and on leaving
// the field commits a name the model takes or quietly restores the old one. A commit the model refuses
// beeps, shows why in the error colour and keeps the focus. Done, it hands the keyboard focus back to the
// browser. A rename command on the model's inspector channel brings the window to the front and puts the
// focus into the field, trying 20 times 50 ms apart while the field cannot take it yet. Main thread only;
// throws nothing.

#include "Document/RenameError.h"

#include "RADIdu/Model/Lump.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <optional>

class QLabel;
class QLineEdit;

namespace texelforge {

class DocumentModel;

class NameEditor : public QWidget {
    Q_OBJECT

public:
    static constexpr int focusAttempts = 20;
    static constexpr int focusInterval = 50; // milliseconds

    // What the status line shows, in the order it is chosen.
    enum class Status { refusal, problem, counter };

    NameEditor(DocumentModel& model, radidu::Lump lump, QWidget* parent = nullptr);

    QLineEdit& field() const { return *field_; }
    QLabel& statusLine() const { return *status_; }
    Status status() const { return statusKind_; }
    // The colour the status line is drawn in.
    QColor statusColor() const;

    const radidu::Lump& lump() const { return lump_; }
    // The inspected lump as now selected: a new name shows unless the user is typing in the field.
    void setLump(radidu::Lump lump);

    // The message of the last refused commit; cleared by any edit.
    const std::optional<QString>& refusal() const { return refusal_; }
    // What the model would say against the typed name; none for the lump's own name.
    std::optional<QString> liveProblem() const;
    bool wantsFocus() const { return wantsFocus_; }
    // Whether a later attempt to focus the field is still to come.
    bool focusAttemptPending() const { return focusTimer_.isActive(); }

    // Renames to the typed name (the same name does nothing), then hands the focus to the browser; a
    // refusal beeps and stays.
    void commit();
    // Back to the lump's name, focus to the browser.
    void revert();
    // Asks for the focus now and again while the field has not got it, at most 20 times.
    void focusWhenPossible();
    // The inspector is going: no more commits on focus loss, no more commands taken.
    void retire();

    static QString message(const RenameError& error);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void appear();
    void commandsSent();
    void attemptFocus();
    void focusLost();
    void setRefusal(std::optional<QString> refusal);
    void updateStatus();
    bool isFocused() const;

    QPointer<DocumentModel> model_;
    radidu::Lump lump_;
    QLineEdit* field_;
    QLabel* status_;
    Status statusKind_ = Status::counter;
    std::optional<QString> refusal_;
    bool wantsFocus_ = false;
    bool appeared_ = false;
    bool retired_ = false;
    bool committing_ = false;
    int attemptsLeft_ = 0;
    QTimer focusTimer_;
    std::int64_t seenSerial_ = 0;
};

} // namespace texelforge
