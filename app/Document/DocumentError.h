#pragma once
// A WADError as the user sees it: a description and, for most cases, a recovery suggestion, in the user's
// language. Making one writes the underlying error once to the document log at error level. Immutable;
// made and read on any thread. Throws nothing itself; it is what the document layer throws.

#include "RADIdu/Formats/WADError.h"

#include <QCoreApplication>
#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace texelforge {

class DocumentError : public std::exception {
    Q_DECLARE_TR_FUNCTIONS(DocumentError)

public:
    explicit DocumentError(radidu::WADError underlying);

    const radidu::WADError& underlying() const { return underlying_; }

    QString errorDescription() const;
    // None for noWriter and unreadable.
    std::optional<QString> recoverySuggestion() const;

    // The description, in UTF-8.
    const char* what() const noexcept override { return what_.c_str(); }

    // The error's plain form for the log: its case, then its values with their labels, texts quoted, e.g.
    // truncated(offset: 40, needed: 28, available: 12).
    static std::string plainText(const radidu::WADError& error);

private:
    radidu::WADError underlying_;
    std::string what_;
};

} // namespace texelforge
