#pragma once
// The sheet that asks, one name conflict at a time, what becomes of a texture whose name is already in
// the WAD: Replace (the default, on Return), Keep Both, Skip, or Cancel (on Escape) for the whole
// insertion. It shows the first conflict of the model's pending insertion that has no answer yet, and
// follows the insertion as answers come in; "Apply to all" shows while two or more conflicts are open and
// keeps its state from one conflict to the next. Dismissed any other way than by the answers, it cancels
// the insertion it was opened for, and only that one. Main thread only; throws nothing.

#include "RADIdu/Model/UUID.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace texelforge {

class DocumentModel;

class ConflictSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 460;

    explicit ConflictSheet(DocumentModel& model, QWidget* parent = nullptr);

    // The pending insertion the sheet was opened for; none when there was none.
    const std::optional<radidu::UUID>& insertionID() const { return insertionID_; }
    // The name of the texture asked about; empty when nothing is asked.
    const QString& conflictName() const { return name_; }

    QCheckBox& applyToAll() const { return *applyToAll_; }
    QPushButton& cancelButton() const { return *cancel_; }
    QPushButton& skipButton() const { return *skip_; }
    QPushButton& keepBothButton() const { return *keepBoth_; }
    QPushButton& replaceButton() const { return *replace_; }
    QString title() const;

    void reject() override;

private:
    void refresh();

    DocumentModel& model_;
    std::optional<radidu::UUID> insertionID_;
    QString name_;
    QLabel* title_;
    QCheckBox* applyToAll_;
    QPushButton* cancel_;
    QPushButton* skip_;
    QPushButton* keepBoth_;
    QPushButton* replace_;
};

} // namespace texelforge
