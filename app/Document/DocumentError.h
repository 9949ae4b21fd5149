#pragma once
// A WADError as the user sees it: a description and, for most cases, a recovery suggestion, in the user's
// language. Making one writes the underlying error once to the document log at error level. Immutable;
// made and read on any thread. Throws nothing itself; it is what the document layer throws.

#include "RADIdu/Formats/WADError.h"

#include <QCoreApplication>
#include <QString>

#include <exception>
#include <filesystem>
#include <optional>
#include <string>

namespace texelforge {

class DocumentError : public std::exception {
    Q_DECLARE_TR_FUNCTIONS(DocumentError)

public:
    // What was being done with the file: a size refusal means "too large to open" when opening.
    enum class Operation { opening, saving };

    // Without a file or an operation: the texts that name no file.
    explicit DocumentError(radidu::WADError underlying);
    // The texts name the file, when given, and fit the operation; a damaged or unknown file's suggestion
    // then says only what its description doesn't.
    DocumentError(radidu::WADError underlying, Operation operation,
                  std::optional<std::filesystem::path> file = std::nullopt);

    const radidu::WADError& underlying() const { return underlying_; }
    const std::optional<std::filesystem::path>& file() const { return file_; }

    QString errorDescription() const;
    // None for noWriter and unreadable.
    std::optional<QString> recoverySuggestion() const;
    // What the window's alert says, in one text: the description, then the suggestion when there is one.
    QString fullDescription() const;

    // The description, in UTF-8.
    const char* what() const noexcept override { return what_.c_str(); }

    // The error's plain form for the log: its case, then its values with their labels, texts quoted, e.g.
    // truncated(offset: 40, needed: 28, available: 12).
    static std::string plainText(const radidu::WADError& error);

private:
    QString fileName() const;

    radidu::WADError underlying_;
    std::optional<Operation> operation_;
    std::optional<std::filesystem::path> file_;
    std::string what_;
};

} // namespace texelforge
