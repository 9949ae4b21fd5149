#pragma once
// The document machinery: makes new untitled documents, opens files into document objects, saves them in
// place or under a new name, and reverts them to their file. It owns the open documents and knows each
// one's file. Windows, panels and prompts sit on top of it. Main thread, but for read() and the work of the
// background saves. Opening throws DocumentError or FileError; saving throws DocumentError, FileError or
// std::filesystem::filesystem_error (the background save hands them to its completion instead).

#include "Document/WADDocument.h"
#include "Support/CancelToken.h"

#include <QObject>

#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QThreadPool;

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

    // The open document of that file, if any.
    DocumentPointer find(const std::filesystem::path& file) const;
    // Reads the file into a new document object and binds its byte source to the file, without adding it.
    // Any thread.
    static DocumentPointer read(const std::filesystem::path& file,
                                const std::filesystem::path& temporaryFolder);
    // Adds a document read() from `file`, unless that file was opened meanwhile: then the open document
    // comes back and `read` is dropped.
    DocumentPointer addRead(DocumentPointer read, const std::filesystem::path& file);

    // Saves to the document's file. Precondition: it has one.
    void save(const DocumentPointer& document);
    // Saves to `file`, which becomes the document's file.
    void saveAs(const DocumentPointer& document, const std::filesystem::path& file);
    // Reads the document's file again into a new document object that takes the old one's place.
    DocumentPointer revert(const DocumentPointer& document);
    // A document read() again from the old one's file takes its place.
    void replace(const DocumentPointer& old, DocumentPointer replacement);
    // Stops the document's saves that have not begun to place their file (stopSaves()).
    void close(const DocumentPointer& document);

    // What a save makes sure of before it puts its file in place.
    enum class SaveCheck {
        // Nothing: the person chose to replace what is there.
        none,
        // The file is still what this document last read or wrote; else the save writes nothing and fails
        // with ChangedOnDisk.
        unchangedOnDisk,
    };
    // Whether the file is no longer the one the document last read or wrote. A file gone is no one's work
    // to lose: a save makes it again. A file whose change time alone moved (its permissions, owner,
    // attributes or links changed) and whose bytes are all those the document knows is still the same: the
    // document's stamp is renewed to it. Reads the whole file for that: any thread but the main one.
    static bool changedOnDisk(WADDocument& document, const std::filesystem::path& file);
    // The same as far as the file's stamp tells, reading nothing: a file whose change time alone moved
    // counts as unchanged here, for changedOnDisk to settle. Any thread.
    static bool changedByStamp(const WADDocument& document, const std::filesystem::path& file);
    // The file was changed by another program since the document last read or wrote it.
    struct ChangedOnDisk : std::exception {
        const char* what() const noexcept override { return "the file changed on disk"; }
    };
    // The save was stopped before it began to place its file; nothing was written.
    struct SaveStopped : std::exception {
        const char* what() const noexcept override { return "the save was stopped"; }
    };

    // Saves off the main thread: the staged file is written and put in place on `pool`, and the save is
    // recorded here, on the main thread, before `done` gets the failure, if any. Saves of one document run
    // one after another (they share its staging folder), each taking the document's content when it
    // starts. No file: the document's own (precondition: it has one). The check and the placing are made
    // under the file's lock (FileLock), so that the check sees every save of our programs placed before it
    // and none comes in between. While another program keeps the lock the save waits, says so
    // (saveWaits), and gives its place in `pool` to the next work meanwhile.
    using SaveDone = std::function<void(std::exception_ptr failure)>;
    void saveInBackground(const DocumentPointer& document, std::optional<std::filesystem::path> file,
                          QThreadPool& pool, SaveDone done, SaveCheck check = SaveCheck::none);
    bool isSaving(const DocumentPointer& document) const { return saves_.contains(document.get()); }
    // The document's saves that have not begun to place their file end with SaveStopped, a waiting one at
    // once; one that is placing its file finishes.
    void stopSaves(const DocumentPointer& document);

    // Tags the file with the game the document has chosen by then, as a save writes: under the file's lock,
    // on WorkQueues::writes(), so that the main thread never waits for another program's lock. It gives up
    // waiting once the document is gone. The document's stamp is left as it is: the change time is all
    // that moves (changedOnDisk).
    static void writeGameTag(const DocumentPointer& document, const std::filesystem::path& file);

    std::vector<DocumentPointer> documents() const;
    std::optional<std::filesystem::path> fileURL(const DocumentPointer& document) const;

    // Where new documents keep their staging folders (the system's temporary folder unless a test says).
    void setTemporaryFolder(std::filesystem::path folder) { temporaryFolder_ = std::move(folder); }
    const std::filesystem::path& temporaryFolder() const { return temporaryFolder_; }

signals:
    void documentAdded(const std::shared_ptr<texelforge::WADDocument>& document);
    void documentReplaced(const std::shared_ptr<texelforge::WADDocument>& old,
                          const std::shared_ptr<texelforge::WADDocument>& replacement);
    void documentRemoved(const std::shared_ptr<texelforge::WADDocument>& document);
    void fileURLChanged(const std::shared_ptr<texelforge::WADDocument>& document);
    // A save of the document began to wait for another program's lock of its file, or no longer waits.
    void saveWaits(const std::shared_ptr<texelforge::WADDocument>& document, bool waiting);

private:
    struct Entry {
        DocumentPointer document;
        std::optional<std::filesystem::path> file;
    };

    struct Save {
        std::filesystem::path file;
        QThreadPool* pool;
        SaveDone done;
        SaveCheck check;
        CancelToken stop;
    };

    // How a write waits for another program's lock of its file.
    struct LockWait {
        // The pool whose thread waits; it has a thread more meanwhile. None off a pool.
        QThreadPool* pool = nullptr;
        // Gives up waiting; unset, the write waits as long as it takes.
        std::function<bool()> stop;
        // Told on the waiting thread that the wait for another program began (true), then that it ended.
        std::function<void(bool waiting)> waits;
    };

    Entry* entry(const DocumentPointer& document);
    const Entry* entry(const DocumentPointer& document) const;
    DocumentPointer add(DocumentPointer document, std::optional<std::filesystem::path> file);
    // Stages and places the content; the container saved. Throws SaveStopped when `wait` stops it before
    // it places the file. Any thread.
    static radidu::TextureContainer write(WADDocument& document, const radidu::TextureContainer& content,
                                          const std::filesystem::path& file, SaveCheck check,
                                          const LockWait& wait);
    // Records a save that is in place: the saved content, and the file when it is a new one.
    void didSave(const DocumentPointer& document, const radidu::TextureContainer& saved,
                 const std::filesystem::path& file);
    void startNextSave(const DocumentPointer& document);

    std::vector<Entry> entries_;
    // The saves of each document, the running one first.
    std::map<const WADDocument*, std::deque<Save>> saves_;
    std::filesystem::path temporaryFolder_ = SaveFiles::defaultTemporaryFolder();
};

} // namespace texelforge
