#include "Document/DocumentController.h"

#include "Platform/FilePlacement.h"

#include "RADIdu/Model/Precondition.h"

#include <algorithm>

namespace texelforge {

DocumentController::DocumentController(QObject* parent) : QObject(parent) {}

DocumentController::~DocumentController() = default;

DocumentController& DocumentController::shared() {
    static DocumentController* const controller = new DocumentController;
    return *controller;
}

DocumentController::Entry* DocumentController::entry(const DocumentPointer& document) {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& e) { return e.document == document; });
    return found == entries_.end() ? nullptr : &*found;
}

const DocumentController::Entry* DocumentController::entry(const DocumentPointer& document) const {
    return const_cast<DocumentController*>(this)->entry(document);
}

DocumentController::DocumentPointer DocumentController::add(DocumentPointer document,
                                                            std::optional<std::filesystem::path> file) {
    entries_.push_back({document, std::move(file)});
    emit documentAdded(document);
    return document;
}

DocumentController::DocumentPointer DocumentController::newDocument() {
    return add(WADDocument::makeNew(temporaryFolder_), std::nullopt);
}

DocumentController::DocumentPointer DocumentController::newDocument(WADDocument::InitialContent content) {
    WADDocument::handOff(std::move(content));
    return newDocument();
}

DocumentController::DocumentPointer DocumentController::openDocument(const std::filesystem::path& file) {
    for (const auto& e : entries_) {
        std::error_code error;
        if (e.file && std::filesystem::equivalent(*e.file, file, error)) return e.document;
    }
    auto document = std::make_shared<WADDocument>(WADDocument::ReadConfiguration{file, temporaryFolder_});
    document->bindFile(file);
    return add(std::move(document), file);
}

void DocumentController::write(const DocumentPointer& document, const std::filesystem::path& file) {
    const auto staged = document->savedFile(document->snapshot());
    FilePlacement::replace(staged.path, file, document->chosenGame());
    document->savePlaced(staged.container);
}

void DocumentController::save(const DocumentPointer& document) {
    const Entry* e = entry(document);
    radidu::precondition(e && e->file.has_value(), "saving a document without a file");
    write(document, *e->file);
}

void DocumentController::saveAs(const DocumentPointer& document, const std::filesystem::path& file) {
    write(document, file);
    if (Entry* e = entry(document); e && e->file != file) {
        e->file = file;
        emit fileURLChanged(document);
    }
}

DocumentController::DocumentPointer DocumentController::revert(const DocumentPointer& document) {
    Entry* e = entry(document);
    radidu::precondition(e && e->file.has_value(), "reverting a document without a file");
    auto replacement =
        std::make_shared<WADDocument>(WADDocument::ReadConfiguration{*e->file, temporaryFolder_});
    replacement->bindFile(*e->file);
    e = entry(document);
    e->document = replacement;
    emit documentReplaced(document, replacement);
    return replacement;
}

void DocumentController::close(const DocumentPointer& document) {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& e) { return e.document == document; });
    if (found == entries_.end()) return;
    entries_.erase(found);
    emit documentRemoved(document);
}

std::vector<DocumentController::DocumentPointer> DocumentController::documents() const {
    std::vector<DocumentPointer> out;
    for (const auto& e : entries_)
        out.push_back(e.document);
    return out;
}

std::optional<std::filesystem::path> DocumentController::fileURL(const DocumentPointer& document) const {
    const Entry* e = entry(document);
    return e ? e->file : std::nullopt;
}

} // namespace texelforge
