/*
 * Turns a WADError into the text shown to the person and the line written to the log. Each
 * constructor builds the UTF-8 what() text from errorDescription() at once and logs plainText() at
 * critical level, so every DocumentError made is logged. errorDescription() and
 * recoverySuggestion() each visit the error's payload, and their wording depends on whether a file
 * is known and on the operation, neither of which the one-argument constructor sets.
 * fullDescription() joins the two, and plainText() spells out each case with its raw numbers.
 */
#include "Document/DocumentError.h"

#include "Document/DocumentLog.h"
#include "Document/GameNames.h"
#include "Document/WADDocument.h"
#include "TexelforgeKit/Text/ByteCountText.h"
#include "Platform/Text.h"

#include "RADIdu/Games/GameProfileRegistry.h"

#include <QCoreApplication>

namespace texelforge {

using radidu::WADError;

namespace {

// Gathers several lambdas into one callable so std::visit picks the one taking the payload's
// alternative; the deduction guide below lets it be built straight from the lambdas without naming
// their types.
template <class... Fs> struct Overloaded : Fs... { using Fs::operator()...; };
template <class... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;

// The games named in messages come from the standard game profile registry, so the wording follows
// whichever profiles it holds.
QString games() {
    return GameNames::of(radidu::GameProfileRegistry::standard());
}

QString bytes(std::int64_t count) {
    return texelforgekit::ByteCountText::file(count);
}

QString number(std::int64_t value) {
    return QString::number(value);
}

QString damaged() {
    return DocumentError::tr("The WAD file is damaged and cannot be opened.");
}

QString notWritten() {
    return DocumentError::tr("The WAD file could not be written.");
}

QString onlyTextureWADs() {
    //: Why a file can't be opened, after its name; the games Texelforge knows, e.g. Quake
    return DocumentError::tr("This version of Texelforge opens only the texture WADs of %1.").arg(games());
}

QString onlyTextureWADs(const QString& description) {
    //: First: why the file can't be opened; second: the games Texelforge knows, e.g. Quake
    return DocumentError::tr("%1 This version of Texelforge opens only the texture WADs of %2.")
        .arg(description, games());
}

// Wraps the text in double quotes and puts a backslash before each quote or backslash inside, so a
// name holding them stays unambiguous in the log; ab"c comes out as "ab\"c".
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

// The message is fixed here, so what() returns ready UTF-8 text; with no file and no operation,
// every branch falls back to its unnamed wording.
DocumentError::DocumentError(WADError underlying) : underlying_(std::move(underlying)) {
    what_ = Text::toUTF8(errorDescription());
    qCCritical(documentLog(), "WAD error: %s", plainText(underlying_).c_str());
}

DocumentError::DocumentError(WADError underlying, Operation operation, std::optional<std::filesystem::path> file)
    : underlying_(std::move(underlying)), operation_(operation), file_(std::move(file)) {
    what_ = Text::toUTF8(errorDescription());
    qCCritical(documentLog(), "WAD error: %s", plainText(underlying_).c_str());
}

// Only the last path component is shown. With no file the name is empty, and the branches test
// file_ itself rather than this empty string.
QString DocumentError::fileName() const {
    return file_ ? Text::fromPath(file_->filename()) : QString();
}

QString DocumentError::errorDescription() const {
    const QString name = fileName();
    const bool named = file_.has_value();
    // Kept as a lambda so the named or unnamed write failure text is only formatted for the cases
    // that use it.
    const auto written = [&] {
        return named ? DocumentError::tr("The WAD file “%1” could not be written.").arg(name) : notWritten();
    };
    return std::visit(
        Overloaded{
            [&](const WADError::UnsupportedFormat& e) {
                if (named)
                    //: First: the file's name; second: a file format, e.g. Half-Life WAD3; third: the games
                    //: Texelforge knows, e.g. Quake
                    return DocumentError::tr("“%1” is a %2 file, not a texture WAD of %3.")
                        .arg(name, Text::toQString(e.name), games());
                //: First: a file format, e.g. Half-Life WAD3; second: the games Texelforge knows, e.g. Quake
                return DocumentError::tr("This is a %1 file, not a texture WAD of %2.")
                    .arg(Text::toQString(e.name), games());
            },
            [&](const WADError::NoWriter&) { return written(); },
            [&](const WADError::TooLarge&) {
                // TooLarge reads as an opening failure only when the operation is opening; any
                // other operation, or none, words it as a failed write.
                if (operation_ != Operation::opening) return written();
                if (named)
                    return DocumentError::tr("The file “%1” can’t be opened because it is too large.").arg(name);
                return DocumentError::tr("The file can’t be opened because it is too large.");
            },
            [](const WADError::Unreadable& e) {
                // Names the texture, not the file, so the wording is the same whether or not a
                // file is known.
                return DocumentError::
                    tr("The texture “%1” couldn’t be read: its WAD file changed on disk after it was opened.")
                        .arg(Text::toQString(e.name));
            },
            [&](const WADError::UnknownFormat&) {
                if (named) return DocumentError::tr("The file “%1” is not a WAD file.").arg(name);
                return DocumentError::tr("This file is not a WAD file.");
            },
            [&](const auto&) {
                // Reached by the six alternatives with no branch of their own: truncation, lump
                // count, directory and lump bounds, suspicious directory and palette. Each of
                // these reads as a damaged file.
                if (named) return DocumentError::tr("The WAD file “%1” is damaged and cannot be opened.").arg(name);
                return damaged();
            },
        },
        underlying_.payload());
}

// Every alternative has its own branch and there is no generic one, so a payload type added to
// WADError stops this from compiling until it gets a branch. NoWriter and Unreadable give no
// suggestion.
std::optional<QString> DocumentError::recoverySuggestion() const {
    return std::visit(
        Overloaded{
            [](const WADError::Truncated& e) -> std::optional<QString> {
                // With offset 12, needed 16 and available 4, this reads "at byte 12, 16 … were
                // expected, but only 4 … follow", with both counts formatted by bytes().
                return DocumentError::tr(
                           "The file ends too early: at byte %1, %2 were expected, but only %3 follow.")
                    .arg(number(e.offset), bytes(e.needed), bytes(e.available));
            },
            [this](const WADError::UnsupportedFormat&) -> std::optional<QString> {
                // An alert shows the description above the suggestion: said once is enough.
                return operation_ ? onlyTextureWADs() : onlyTextureWADs(errorDescription());
            },
            [](const WADError::InvalidLumpCount& e) -> std::optional<QString> {
                return DocumentError::tr("The file’s header gives an impossible number of entries (%1).")
                    .arg(number(e.count));
            },
            [](const WADError::DirectoryOutOfBounds& e) -> std::optional<QString> {
                // The arguments follow the placeholders, not the payload's field order: size
                // first, then offset, then the file's size.
                return DocumentError::tr(
                           "The file’s directory lies outside the file: %1 from byte %2, in a file of %3.")
                    .arg(bytes(e.size), number(e.offset), bytes(e.fileSize));
            },
            [](const WADError::LumpOutOfBounds& e) -> std::optional<QString> {
                // Entries are counted from 1 for the user.
                return DocumentError::
                    tr("Entry %1 of the directory points outside the file: %2 from byte %3, in a file of %4.")
                        .arg(number(e.index + 1), bytes(e.size), number(e.offset), bytes(e.fileSize));
            },
            [](const WADError::SuspiciousDirectory& e) -> std::optional<QString> {
                return DocumentError::tr(
                           "The directory’s entries add up to %1 in a file of %2, far more than any WAD tool "
                           "writes. Texelforge doesn’t open it, so it can’t fill your computer’s memory.")
                    .arg(bytes(e.totalLumpBytes), bytes(e.fileSize));
            },
            [](const WADError::InvalidPalette& e) -> std::optional<QString> {
                //: A palette is 256 colors of 3 bytes
                return DocumentError::tr("The file’s palette has %1 instead of %2.")
                    .arg(bytes(e.byteCount), bytes(768));
            },
            [](const WADError::NoWriter&) -> std::optional<QString> { return std::nullopt; },
            [](const WADError::Unreadable&) -> std::optional<QString> { return std::nullopt; },
            [this](const WADError::UnknownFormat&) -> std::optional<QString> {
                // As for UnsupportedFormat: with an operation, only the games are named; without
                // one, the description is folded into the suggestion.
                return operation_ ? onlyTextureWADs() : onlyTextureWADs(errorDescription());
            },
            [this](const WADError::TooLarge&) -> std::optional<QString> {
                // Only opening gets WADDocument::maximumFileSize as the limit; any other
                // operation, or none, gets the fixed 2 GB text.
                if (operation_ == Operation::opening)
                    //: The largest file a WAD can be, e.g. 4.29 GB
                    return DocumentError::tr("Texelforge opens WAD files of up to %1.")
                        .arg(bytes(WADDocument::maximumFileSize));
                return DocumentError::tr("WAD files are limited to 2 GB.");
            },
        },
        underlying_.payload());
}

// With no suggestion, the description stands alone. Otherwise both go through one translatable
// pattern joined by a space, so a translation can change how they are joined.
QString DocumentError::fullDescription() const {
    const auto suggestion = recoverySuggestion();
    if (!suggestion) return errorDescription();
    //: An error's description, then what the person may do about it or more on its cause
    return DocumentError::tr("%1 %2").arg(errorDescription(), *suggestion);
}

// Untranslated log text: each case prints its name and fields, so Truncated with offset 12, needed
// 16 and available 4 gives truncated(offset: 12, needed: 16, available: 4). Like
// recoverySuggestion, it has a branch for every alternative.
std::string DocumentError::plainText(const WADError& error) {
    using std::to_string;
    return std::visit(
        Overloaded{
            [](const WADError::Truncated& e) {
                return "truncated(offset: " + to_string(e.offset) + ", needed: " + to_string(e.needed) +
                       ", available: " + to_string(e.available) + ")";
            },
            [](const WADError::UnsupportedFormat& e) {
                return "unsupportedFormat(name: " + quoted(e.name) + ")";
            },
            [](const WADError::InvalidLumpCount& e) {
                return "invalidLumpCount(" + to_string(e.count) + ")";
            },
            [](const WADError::DirectoryOutOfBounds& e) {
                return "directoryOutOfBounds(offset: " + to_string(e.offset) +
                       ", size: " + to_string(e.size) + ", fileSize: " + to_string(e.fileSize) + ")";
            },
            [](const WADError::LumpOutOfBounds& e) {
                // The index is the raw zero-based one here, while the suggestion shows it counted
                // from 1.
                return "lumpOutOfBounds(index: " + to_string(e.index) + ", offset: " + to_string(e.offset) +
                       ", size: " + to_string(e.size) + ", fileSize: " + to_string(e.fileSize) + ")";
            },
            [](const WADError::SuspiciousDirectory& e) {
                return "suspiciousDirectory(totalLumpBytes: " + to_string(e.totalLumpBytes) +
                       ", fileSize: " + to_string(e.fileSize) + ")";
            },
            [](const WADError::InvalidPalette& e) {
                return "invalidPalette(byteCount: " + to_string(e.byteCount) + ")";
            },
            [](const WADError::NoWriter& e) { return "noWriter(formatID: " + quoted(e.formatID) + ")"; },
            [](const WADError::Unreadable& e) { return "unreadable(name: " + quoted(e.name) + ")"; },
            [](const WADError::UnknownFormat&) { return std::string("unknownFormat"); },
            [](const WADError::TooLarge&) { return std::string("tooLarge"); },
        },
        error.payload());
}

} // namespace texelforge
