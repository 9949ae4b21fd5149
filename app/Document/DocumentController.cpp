#include "Document/DocumentController.h"

#include "Document/BackgroundWork.h"
#include "Platform/FileError.h"
#include "Platform/FileLock.h"
#include "Platform/FilePlacement.h"
#include "Support/WorkQueues.h"

#include "TexelforgeKit/Games/GameTag.h"

#include "RADIdu/Model/Precondition.h"

#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <variant>

namespace texelforge {

namespace {

// Says when a write waits for another program's lock of its file, and meanwhile gives its place in `pool`
// to another thread, so that the writes of other files go on; `waits` hears when the wait begins and ends.
class LockWaitReporter {
public:
    LockWaitReporter(QThreadPool* pool, std::function<void(bool)> waits)
        : pool_(pool), waits_(std::move(waits)) {}
    ~LockWaitReporter() { ended(); }
    LockWaitReporter(const LockWaitReporter&) = delete;
    LockWaitReporter& operator=(const LockWaitReporter&) = delete;

    // A wait for the lock without a limit, stopped by `stop`, that is said here.
    FileLock::Wait wait(std::function<bool()> stop) {
        return {std::nullopt, std::move(stop), [this](const std::filesystem::path&) { began(); }};
    }

    // The wait is over, if one began.
    void ended() {
        if (!waiting_) return;
        waiting_ = false;
        if (pool_) pool_->reserveThread();
        if (waits_) waits_(false);
    }

private:
    void began() {
        waiting_ = true;
        if (pool_) pool_->releaseThread();
        if (waits_) waits_(true);
    }

    QThreadPool* pool_;
    std::function<void(bool)> waits_;
    bool waiting_ = false;
};

// The file's lock, taken for a write, its wait said (LockWaitReporter).
class WriteLock {
public:
    WriteLock(const std::filesystem::path& file, QThreadPool* pool, std::function<bool()> stop,
              std::function<void(bool)> waits)
        : notice_(pool, std::move(waits)), lock_(file, notice_.wait(std::move(stop))) {
        notice_.ended();
    }

    bool gaveUp() const { return lock_.gaveUp(); }

private:
    LockWaitReporter notice_;
    // Last: taken once the rest is there.
    FileLock lock_;
};

// Whether only the change time tells the stamps apart: the same file, of the same size and modification
// time, whose permissions, owner, attributes or links changed.
bool onlyChangeTimeMoved(const FileStamp& known, const FileStamp& now) {
    FileStamp renewed = known;
    renewed.changedSeconds = now.changedSeconds;
    renewed.changedNanoseconds = now.changedNanoseconds;
    return renewed == now;
}

} // namespace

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

DocumentController::DocumentPointer DocumentController::find(const std::filesystem::path& file) const {
    for (const auto& e : entries_) {
        std::error_code error;
        if (e.file && std::filesystem::equivalent(*e.file, file, error)) return e.document;
    }
    return nullptr;
}

DocumentController::DocumentPointer DocumentController::read(const std::filesystem::path& file,
                                                             const std::filesystem::path& temporaryFolder) {
    auto document = std::make_shared<WADDocument>(WADDocument::ReadConfiguration{file, temporaryFolder});
    document->bindFile(file);
    return document;
}

DocumentController::DocumentPointer DocumentController::addRead(DocumentPointer read,
                                                                const std::filesystem::path& file) {
    if (auto open = find(file)) return open;
    return add(std::move(read), file);
}

DocumentController::DocumentPointer DocumentController::openDocument(const std::filesystem::path& file) {
    if (auto open = find(file)) return open;
    return add(read(file, temporaryFolder_), file);
}

bool DocumentController::changedByStamp(const WADDocument& document, const std::filesystem::path& file) {
    const auto known = document.diskState();
    const auto now = known ? FileStamp::of(file) : std::nullopt;
    return now && *now != known->stamp && !(known->wholeKey && onlyChangeTimeMoved(known->stamp, *now));
}

bool DocumentController::changedOnDisk(WADDocument& document, const std::filesystem::path& file) {
    const auto known = document.diskState();
    if (!known) return false;
    const auto now = FileStamp::of(file);
    if (!now || *now == known->stamp) return false;
    if (!known->wholeKey || !onlyChangeTimeMoved(known->stamp, *now)) return true;
    // Every byte, since an edit in place can leave the content key's windows as they were; and the file
    // looked at again after: nothing wrote it meanwhile.
    try {
        if (WADDocument::wholeKey(file) != *known->wholeKey) return true;
    } catch (const FileError&) {
        return true;
    }
    if (FileStamp::of(file) != now) return true;
    // Else every later check would read the bytes again.
    document.renewDiskStamp(known->stamp, *now);
    return false;
}

radidu::TextureContainer DocumentController::write(WADDocument& document,
                                                   const radidu::TextureContainer& content,
                                                   const std::filesystem::path& file, SaveCheck check,
                                                   const LockWait& wait) {
    const auto stopped = [&wait] { return wait.stop && wait.stop(); };
    if (stopped()) throw SaveStopped();
    auto staged = document.savedFile(content);
    const WriteLock lock(file, wait.pool, wait.stop, wait.waits);
    // Stopped while it waited, or as the lock came: nothing is placed yet.
    if (lock.gaveUp() || stopped()) throw SaveStopped();
    FilePlacement::Condition condition;
    // A write in place takes the lock of the file at the name again: where another program put a new file
    // there meanwhile, its wait is said and stopped as this one's. It is over once the condition is checked.
    LockWaitReporter inPlace(wait.pool, wait.waits);
    condition.lockWait = inPlace.wait(wait.stop);
    condition.check = [&inPlace] { inPlace.ended(); };
    if (check == SaveCheck::unchangedOnDisk) {
        if (changedOnDisk(document, file)) throw ChangedOnDisk();
        // Made sure of again right before the file is placed: another program may write it paying no heed
        // to the lock.
        if (const auto known = document.diskState()) condition.unchangedSince = known->stamp;
    }
    std::optional<FileStamp> placed;
    try {
        FilePlacement::replace(staged.path, file, document.chosenGame(), &placed, condition);
    } catch (const FilePlacement::ChangedMeanwhile&) {
        throw ChangedOnDisk();
    } catch (const FilePlacement::LockWaitGivenUp&) {
        throw SaveStopped();
    }
    document.setDiskState(placed ? std::optional(WADDocument::DiskState{*placed, staged.wholeKey})
                                 : std::nullopt);
    return std::move(staged.container);
}

void DocumentController::writeGameTag(const DocumentPointer& document, const std::filesystem::path& file) {
    QThreadPool& pool = WorkQueues::writes();
    (void)QtConcurrent::run(&pool, [weak = std::weak_ptr(document), file, &pool] {
        const WriteLock lock(file, &pool, [weak] { return weak.expired(); }, {});
        if (lock.gaveUp()) return;
        const auto game = [&weak]() -> std::optional<std::string> {
            const auto open = weak.lock();
            return open ? open->chosenGame() : std::nullopt;
        }();
        if (game) texelforgekit::GameTag::write(*game, file);
    });
}

void DocumentController::didSave(const DocumentPointer& document, const radidu::TextureContainer& saved,
                                 const std::filesystem::path& file) {
    document->savePlaced(saved);
    if (Entry* e = entry(document); e && e->file != file) {
        e->file = file;
        emit fileURLChanged(document);
    }
}

void DocumentController::save(const DocumentPointer& document) {
    const Entry* e = entry(document);
    radidu::precondition(e && e->file.has_value(), "saving a document without a file");
    const auto file = *e->file;
    didSave(document, write(*document, document->snapshot(), file, SaveCheck::none, LockWait()), file);
}

void DocumentController::saveAs(const DocumentPointer& document, const std::filesystem::path& file) {
    didSave(document, write(*document, document->snapshot(), file, SaveCheck::none, LockWait()), file);
}

void DocumentController::saveInBackground(const DocumentPointer& document,
                                          std::optional<std::filesystem::path> file, QThreadPool& pool,
                                          SaveDone done, SaveCheck check) {
    if (!file) {
        const Entry* e = entry(document);
        radidu::precondition(e && e->file.has_value(), "saving a document without a file");
        file = e->file;
    }
    auto& queue = saves_[document.get()];
    queue.push_back({std::move(*file), &pool, std::move(done), check, CancelToken()});
    if (queue.size() == 1) startNextSave(document);
}

void DocumentController::stopSaves(const DocumentPointer& document) {
    if (const auto found = saves_.find(document.get()); found != saves_.end()) {
        for (const Save& save : found->second)
            save.stop.cancel();
    }
}

void DocumentController::startNextSave(const DocumentPointer& document) {
    const Save& save = saves_.at(document.get()).front();
    const QPointer<DocumentController> guard(this);
    LockWait wait{save.pool, [stop = save.stop] { return stop.isCancelled(); },
                  [guard, document](bool waiting) {
                      // The guard is read on the main thread only.
                      if (auto* application = QCoreApplication::instance())
                          QMetaObject::invokeMethod(
                              application,
                              [guard, document, waiting] {
                                  if (guard) emit guard->saveWaits(document, waiting);
                              },
                              Qt::QueuedConnection);
                  }};
    runInBackgroundWithOutcome(
        *save.pool, guard,
        [document, file = save.file, check = save.check, content = document->snapshot(),
         wait = std::move(wait)] { return write(*document, content, file, check, wait); },
        [guard, document, file = save.file](BackgroundOutcome<radidu::TextureContainer> outcome) {
            std::exception_ptr failure;
            if (const auto* saved = std::get_if<radidu::TextureContainer>(&outcome))
                guard->didSave(document, *saved, file);
            else
                failure = std::get<std::exception_ptr>(outcome);
            auto& queue = guard->saves_.at(document.get());
            auto finished = std::move(queue.front());
            queue.pop_front();
            if (queue.empty())
                guard->saves_.erase(document.get());
            else
                guard->startNextSave(document);
            if (finished.done) finished.done(failure);
        });
}

DocumentController::DocumentPointer DocumentController::revert(const DocumentPointer& document) {
    const Entry* e = entry(document);
    radidu::precondition(e && e->file.has_value(), "reverting a document without a file");
    auto replacement = read(*e->file, temporaryFolder_);
    replace(document, replacement);
    return replacement;
}

void DocumentController::replace(const DocumentPointer& old, DocumentPointer replacement) {
    Entry* e = entry(old);
    radidu::precondition(e != nullptr, "replacing a document the controller does not hold");
    e->document = replacement;
    emit documentReplaced(old, replacement);
}

void DocumentController::close(const DocumentPointer& document) {
    // Nobody waits for them any more: a window closed with Don’t Save must not write its file later.
    stopSaves(document);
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
