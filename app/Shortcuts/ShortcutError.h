#pragma once
// The one error of the window-less WAD operations and the actions, with its five fixed texts: a WAD that
// can't be read, one open with unsaved changes, one that can't be written, inputs without an image, and a
// WAD that is no file. A value compared by case and payloads. It is what ShortcutActions throws. Inputs
// without an image carry the pictures that were left out, which the text does not name.

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <exception>
#include <string>

namespace texelforge {

class ShortcutError : public std::exception {
    Q_DECLARE_TR_FUNCTIONS(ShortcutError)

public:
    enum class Case { unreadable, unsavedChanges, cannotWrite, noImages, notAFile };

    static ShortcutError unreadable(QString name, QString why);
    static ShortcutError unsavedChanges(QString name);
    static ShortcutError cannotWrite(QString why);
    // `failed` names the pictures left out, `reasons` says why, one sentence each in the same order.
    static ShortcutError noImages(QStringList failed = {}, QStringList reasons = {});
    static ShortcutError notAFile();

    Case errorCase() const { return case_; }
    // The WAD's name for unreadable and unsavedChanges; empty otherwise.
    const QString& name() const { return name_; }
    // The reason of unreadable and cannotWrite; empty otherwise.
    const QString& why() const { return why_; }
    // The pictures noImages left out, and why; empty otherwise.
    const QStringList& failed() const { return failed_; }
    const QStringList& reasons() const { return reasons_; }

    // The case's name: "unreadable", "unsavedChanges" …
    std::string caseName() const;
    QString errorDescription() const;
    const char* what() const noexcept override { return what_.c_str(); }

    bool operator==(const ShortcutError& other) const {
        return case_ == other.case_ && name_ == other.name_ && why_ == other.why_ &&
               failed_ == other.failed_ && reasons_ == other.reasons_;
    }

private:
    ShortcutError(Case errorCase, QString name, QString why);

    Case case_;
    QString name_;
    QString why_;
    QStringList failed_;
    QStringList reasons_;
    std::string what_;
};

} // namespace texelforge
