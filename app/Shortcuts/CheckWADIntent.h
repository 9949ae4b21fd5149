#pragma once
// "Check WAD": one line per problem of a WAD file. Main thread; perform() throws ShortcutError.

#include "Shortcuts/ShortcutFiles.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <optional>

namespace texelforge {

struct CheckWADIntent {
    Q_DECLARE_TR_FUNCTIONS(CheckWADIntent)

public:
    std::optional<IntentFile> wad;

    static QString title();
    static QString summary(const QString& wad);
    static QString wadTitle();

    QStringList perform() const;
};

} // namespace texelforge
