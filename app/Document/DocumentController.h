#pragma once
// The document machinery: makes new untitled documents, opens files into document objects, saves them in
// place or under a new name, and reverts them to their file. It owns the open documents and knows each
// one's file. Windows, panels and prompts sit on top of it. Main thread. Opening throws DocumentError or
// FileError; saving throws DocumentError, FileError or std::filesystem::filesystem_error.

#include "Document/WADDocument.h"

#include <QObject>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace texelforge {

class DocumentController : public QObject {
    Q_OBJECT

public:
    using DocumentPointer = std::shared_ptr<WADDocument>;

    explicit DocumentController(QObject* parent = nullptr);
    ~DocumentController() override;

    // The application's controller.
    static DocumentController& shared();

    // A new untitled document, from the content handed over, if any (WADDocument::makeNew()).
    DocumentPointer newDocument();
    // Hands the content to the next new document and makes it.
    DocumentPointer newDocument(WADDocument::InitialContent content);

    // The document of that file when it is open already; else reads it into a new document object and binds
    // its byte source to the file.
    DocumentPointer openDocument(const std::filesystem::path& file);

    // Saves to the document's file. Precondition: it has one.
    void save(const DocumentPointer& document);
    // Saves to `file`, which becomes the document's file.
    void saveAs(const DocumentPointer& document, const std::filesystem::path& file);
    // Reads the document's file again into a new document object that takes the old one's place.
    DocumentPointer revert(const DocumentPointer& document);
    void close(const DocumentPointer& document);

    std::vector<DocumentPointer> documents() const;
    std::optional<std::filesystem::path> fileURL(const DocumentPointer& document) const;

    // Where new documents keep their staging folders (the system's temporary folder unless a test says).
    void setTemporaryFolder(std::filesystem::path folder) { temporaryFolder_ = std::move(folder); }

signals:
    void documentAdded(const std::shared_ptr<texelforge::WADDocument>& document);
    void documentReplaced(const std::shared_ptr<texelforge::WADDocument>& old,
                          const std::shared_ptr<texelforge::WADDocument>& replacement);
    void documentRemoved(const std::shared_ptr<texelforge::WADDocument>& document);
    void fileURLChanged(const std::shared_ptr<texelforge::WADDocument>& document);

private:
    struct Entry {
        DocumentPointer document;
        std::optional<std::filesystem::path> file;
    };

    Entry* entry(const DocumentPointer& document);
    const Entry* entry(const DocumentPointer& document) const;
    DocumentPointer add(DocumentPointer document, std::optional<std::filesystem::path> file);
    void write(const DocumentPointer& document, const std::filesystem::path& file);

    std::vector<Entry> entries_;
    std::filesystem::path temporaryFolder_ = SaveFiles::defaultTemporaryFolder();
};

} // namespace texelforge
