#include "App/DocumentWindows.h"

#include "App/FocusedDocument.h"
#include "App/Panels.h"
#include "Document/BackgroundWork.h"
#include "Document/DocumentError.h"
#include "Document/DocumentModel.h"
#include "Document/RecentDocuments.h"
#include "Platform/FileError.h"
#include "Platform/InPlaceCopies.h"
#include "Platform/TestHooks.h"
#include "Platform/Text.h"
#include "Platform/UnfinishedFile.h"
#include "Support/WorkQueues.h"
#include "Views/MainWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>

namespace texelforge {

namespace {

struct ErrorTexts {
    QString text;
    QString informativeText;
};

ErrorTexts describe(std::exception_ptr failure, const std::filesystem::path& file, FileError::Kind kind) {
    try {
        std::rethrow_exception(failure);
    } catch (const DocumentError& error) {
        return {error.errorDescription(), error.recoverySuggestion().value_or(QString())};
    } catch (const FileError& error) {
        // The system's reason is part of the description.
        return {error.errorDescription(), QString()};
    } catch (const std::filesystem::filesystem_error& error) {
        return {FileError(kind, file, error.code()).errorDescription(), QString()};
    } catch (const std::bad_alloc&) {
        return {FileError(kind, file, std::make_error_code(std::errc::not_enough_memory)).errorDescription(),
                QString()};
    } catch (...) {
        return {FileError(kind, file).errorDescription(), QString()};
    }
}

std::filesystem::path absolutePath(const std::filesystem::path& file) {
    std::error_code error;
    const auto made = std::filesystem::absolute(file, error);
    return (error ? file : made).lexically_normal();
}

// How long a save waits for another program's lock before the window says so: a wait of a moment goes
// unsaid.
constexpr std::chrono::milliseconds waitNoticeDelay{1000};

// Whether the failure is an `Error`: a save that found its file changed by another program since the window
// read or wrote it, or one that was stopped.
template <typename Error> bool failedWith(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const Error&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Stops the timer and lets it go, also from its own timeout.
void dropTimer(QPointer<QTimer>& timer) {
    if (!timer) return;
    timer->stop();
    timer->deleteLater();
    timer = nullptr;
}

// Whether a dialog of the window is up: a question there is answered before the window says more.
bool showsDialog(const QWidget& window) {
    const auto dialogs = window.findChildren<QDialog*>();
    return std::any_of(dialogs.begin(), dialogs.end(),
                       [](const QDialog* dialog) { return dialog->isVisible(); });
}

// What became of the saves of a file that were cut short, said before it opens.
std::vector<InPlaceCopies::Outcome> recoverBeforeOpening(const std::filesystem::path& file) {
    try {
        return InPlaceCopies::recover(file);
    } catch (...) {
        // The file is read as it is; the next start finishes what is left.
        return {};
    }
}

// Reads the file on the user-initiated pool, once a save of it that was cut short is finished from its
// copy (unless `recover` is false); `done(document, failure, recovered)` runs on the main thread, only while
// `guard` lives.
template <typename Done>
void readInBackground(const QPointer<DocumentWindows>& guard, const std::filesystem::path& file,
                      const std::filesystem::path& temporaryFolder, bool recover, Done done) {
    using Read = std::pair<DocumentController::DocumentPointer, std::exception_ptr>;
    runInBackgroundWithOutcome(
        WorkQueues::userInitiated(), guard,
        [file, temporaryFolder, recover] {
            auto recovered = recover ? recoverBeforeOpening(file) : std::vector<InPlaceCopies::Outcome>();
            Read read;
            try {
                read.first = DocumentController::read(file, temporaryFolder);
            } catch (...) {
                read.second = std::current_exception();
            }
            return std::make_pair(std::move(read), std::move(recovered));
        },
        [done = std::move(done)](auto outcome) mutable {
            if (auto* made = std::get_if<0>(&outcome))
                done(made->first.first, made->first.second, std::move(made->second));
            else
                done(DocumentController::DocumentPointer(), std::get<1>(outcome), {});
        });
}

} // namespace

// The files of one open(): read at once, side by side, and added in the order they were asked for.
struct DocumentWindows::OpenBatch {
    struct Slot {
        std::filesystem::path file;
        bool finished = false;
        DocumentPointer read;
        std::exception_ptr failure;
        // What became of saves of the file that were cut short.
        std::vector<QString> recovered;
    };
    std::vector<Slot> entries;
    // Said first, once every file was handled.
    std::vector<QString> notes;
    // Whether the files' saves that were cut short are finished before they are read.
    bool recover = true;
    std::size_t next = 0;
    // The window brought up last, on which the failures are shown once every file was handled.
    QPointer<MainWindow> front;
};

// The windows whose changes the user chose to drop during one quit.
struct DocumentWindows::QuitReview {
    std::vector<QPointer<MainWindow>> discarded;
};

DocumentWindows::DocumentWindows(DocumentController& controller, OpenDocuments& openDocuments, Panels& panels,
                                 QObject* parent)
    : QObject(parent), controller_(controller), openDocuments_(openDocuments), panels_(panels),
      recent_(&RecentDocuments::shared()) {
    connect(&controller_, &DocumentController::documentAdded, this, &DocumentWindows::documentAdded);
    connect(&controller_, &DocumentController::documentReplaced, this, &DocumentWindows::documentReplaced);
    connect(&controller_, &DocumentController::documentRemoved, this, &DocumentWindows::documentRemoved);
    connect(&controller_, &DocumentController::fileURLChanged, this, &DocumentWindows::fileURLChanged);
    connect(&controller_, &DocumentController::saveWaits, this, &DocumentWindows::saveWaits);
}

DocumentWindows::~DocumentWindows() {
    disconnect(&controller_, nullptr, this, nullptr);
    for (const auto& window : windows_) {
        if (!window) continue;
        const DocumentPointer document = window->document();
        disconnect(window, nullptr, this, nullptr);
        delete window.data();
        controller_.close(document);
    }
}

std::vector<MainWindow*> DocumentWindows::windows() const {
    std::vector<MainWindow*> live;
    for (const auto& window : windows_) {
        if (window) live.push_back(window);
    }
    return live;
}

MainWindow* DocumentWindows::windowFor(const WADDocument& document) const {
    for (const auto& window : windows_) {
        if (window && window->document().get() == &document) return window;
    }
    return nullptr;
}

bool DocumentWindows::isBusy(const MainWindow& window) const {
    const auto waiting = waitNotices_.find(window.document().get());
    return busy_.contains(&window) || (waiting != waitNotices_.end() && waiting->second.dismiss);
}

// Windows

MainWindow* DocumentWindows::makeWindow(const DocumentPointer& document) {
    auto* window = new MainWindow(document, controller_.fileURL(document), openDocuments_);
    if (!window->fileURL()) window->setUntitledName(nextUntitledName());
    window->setCloseRequest([this](MainWindow& closing) { return closeRequested(closing); });
    connect(window, &MainWindow::closed, this, [this, window] { windowClosed(window); });
    windows_.push_back(window);
    emit windowAdded(window);
    return window;
}

void DocumentWindows::show(MainWindow& window) {
    // A new window comes up in front.
    window.show();
    window.activateWindow();
}

void DocumentWindows::raise(MainWindow& window) {
    if (window.isMinimized()) window.showNormal();
    window.raise();
    window.activateWindow();
}

QString DocumentWindows::nextUntitledName() const {
    // The lowest number no untitled window uses.
    std::set<QString> used;
    for (MainWindow* window : windows()) {
        if (!window->fileURL()) used.insert(window->untitledName());
    }
    for (int number = 1;; ++number) {
        //: Name of a new document that was never saved; the second and later ones are numbered
        const QString name = number == 1 ? tr("Untitled") : tr("Untitled %1").arg(number);
        if (!used.contains(name)) return name;
    }
}

void DocumentWindows::documentAdded(const DocumentPointer& document) {
    show(*makeWindow(document));
}

void DocumentWindows::documentReplaced(const DocumentPointer& old, const DocumentPointer& replacement) {
    MainWindow* previous = windowFor(*old);
    MainWindow* made = makeWindow(replacement);
    if (previous) {
        // The new window takes the old one's place: in the list, on screen and in its columns.
        windows_.pop_back();
        const auto place = std::find(windows_.begin(), windows_.end(), previous);
        windows_.insert(place, made);
        made->restoreGeometry(previous->saveGeometry());
        made->splitter().restoreState(previous->splitter().saveState());
    }
    show(*made);
    if (previous) previous->closeWithoutAsking();
}

void DocumentWindows::documentRemoved(const DocumentPointer& document) {
    if (MainWindow* window = windowFor(*document)) window->closeWithoutAsking();
}

void DocumentWindows::fileURLChanged(const DocumentPointer& document) {
    if (MainWindow* window = windowFor(*document)) window->setFileURL(controller_.fileURL(document));
}

void DocumentWindows::windowClosed(MainWindow* window) {
    busy_.erase(window);
    std::erase_if(windows_,
                  [window](const QPointer<MainWindow>& entry) { return !entry || entry == window; });
    controller_.close(window->document());
}

// New and open

void DocumentWindows::newDocument() {
    controller_.newDocument();
}

void DocumentWindows::open(const std::vector<std::filesystem::path>& files, std::vector<QString> notes,
                           CutShortSaves cutShort) {
    auto batch = std::make_shared<OpenBatch>();
    batch->notes = std::move(notes);
    batch->recover = cutShort == CutShortSaves::finishFirst;
    for (const auto& file : files)
        batch->entries.push_back({absolutePath(file), false, nullptr, nullptr, {}});
    for (std::size_t index = 0; index < batch->entries.size(); ++index) {
        // An open file is not read again, but a save of it cut short is finished all the same.
        if (!controller_.find(batch->entries[index].file))
            startRead(batch, index);
        else if (batch->recover)
            startRecovery(batch, index);
        else
            batch->entries[index].finished = true;
    }
    finishOpens(batch);
}

void DocumentWindows::startRecovery(const std::shared_ptr<OpenBatch>& batch, std::size_t index) {
    runInBackgroundWithOutcome(
        WorkQueues::userInitiated(), QPointer(this),
        [file = batch->entries[index].file] { return recoverBeforeOpening(file); },
        [this, batch, index](BackgroundOutcome<std::vector<InPlaceCopies::Outcome>> outcome) {
            auto& slot = batch->entries[index];
            slot.finished = true;
            if (const auto* recovered = std::get_if<0>(&outcome); recovered && !recovered->empty()) {
                slot.recovered = InPlaceCopies::said(*recovered);
                // The window takes the finished file as any change another program made: read again, or
                // asked about before its unsaved edits are saved over it.
                if (const auto document = controller_.find(slot.file))
                    if (MainWindow* window = windowFor(*document)) window->model().fileMayHaveChanged();
            }
            finishOpens(batch);
        });
}

void DocumentWindows::startRead(const std::shared_ptr<OpenBatch>& batch, std::size_t index) {
    readInBackground(QPointer(this), batch->entries[index].file, controller_.temporaryFolder(),
                     batch->recover,
                     [this, batch, index](const DocumentPointer& document, const std::exception_ptr& failure,
                                          const std::vector<InPlaceCopies::Outcome>& recovered) {
                         auto& slot = batch->entries[index];
                         slot.finished = true;
                         slot.read = document;
                         slot.failure = failure;
                         slot.recovered = InPlaceCopies::said(recovered);
                         finishOpens(batch);
                     });
}

void DocumentWindows::finishOpens(const std::shared_ptr<OpenBatch>& batch) {
    while (batch->next < batch->entries.size() && batch->entries[batch->next].finished) {
        auto& slot = batch->entries[batch->next++];
        if (slot.failure) continue;
        DocumentPointer document =
            slot.read ? controller_.addRead(std::move(slot.read), slot.file) : controller_.find(slot.file);
        if (!document) {
            // Closed while the files before it were read: it is read again.
            open(std::vector{slot.file});
            continue;
        }
        recent_->add(slot.file);
        // A new document got its window from the controller; an open one comes to the front.
        if (MainWindow* window = windowFor(*document)) {
            raise(*window);
            batch->front = window;
        }
    }
    if (batch->next < batch->entries.size()) return;
    // The alerts come last, so that no window opened after them hides them.
    QWidget* parent = batch->front ? batch->front.data() : FocusedDocument::activeWindow();
    for (const QString& note : batch->notes)
        panels_.showError(parent, note, QString());
    for (const auto& slot : batch->entries) {
        for (const QString& note : slot.recovered)
            panels_.showError(parent, note, QString());
        if (slot.failure) showError(parent, slot.failure, slot.file, true);
    }
    emit openFinished();
}

void DocumentWindows::showOpenPanel(QWidget* parent) {
    const QPointer<DocumentWindows> guard(this);
    panels_.chooseFilesToOpen(parent, [guard](std::vector<std::filesystem::path> files) {
        if (guard && !files.empty()) guard->open(files);
    });
}

// Save

void DocumentWindows::save(MainWindow& window, Done done) {
    if (!window.fileURL()) return saveAs(window, std::move(done));
    const auto file = *window.fileURL();
    // Checked here at once by the file's stamp, and again under the file's lock right before the save is put
    // in place, off the main thread: there a file whose change time alone moved is read whole.
    if (!changedOnDisk(window))
        return saveTo(window, file, std::move(done), DocumentController::SaveCheck::unchangedOnDisk);
    askAboutChangedFile(window, file, std::move(done));
}

void DocumentWindows::askAboutChangedFile(MainWindow& window, const std::filesystem::path& file, Done done) {
    const QPointer<DocumentWindows> guard(this);
    const QPointer<MainWindow> target(&window);
    // Not another version to revert to: a write of another program cut short, which left the file broken.
    if (UnfinishedFile::isMarked(file)) {
        return panels_.askAboutUnfinishedFile(
            window, FileError::unfinished(file, UnfinishedFile::keptCopy(file)).errorDescription(),
            [guard, target, file, done = std::move(done)](bool save) {
                if (guard && target && save) return guard->saveTo(*target, file, done);
                if (done) done(false);
            });
    }
    panels_.askAboutChangedFile(
        window, window.displayName(),
        [guard, target, file, done = std::move(done)](Panels::ChangedFileAnswer answer) {
            if (!guard || !target) {
                if (done) done(false);
                return;
            }
            switch (answer) {
            case Panels::ChangedFileAnswer::saveAnyway:
                return guard->saveTo(*target, file, done);
            case Panels::ChangedFileAnswer::revert:
                guard->revertNow(*target);
                break;
            case Panels::ChangedFileAnswer::cancel:
                break;
            }
            if (done) done(false);
        });
}

bool DocumentWindows::changedOnDisk(const MainWindow& window) const {
    const DocumentPointer document = window.document();
    // A save under way wrote the file last; the one queued after it follows it.
    if (controller_.isSaving(document)) return false;
    return window.fileURL() && DocumentController::changedByStamp(*document, *window.fileURL());
}

void DocumentWindows::saveAs(MainWindow& window, Done done) {
    std::filesystem::path suggested;
    if (window.fileURL()) {
        suggested = *window.fileURL();
    } else {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        suggested = Text::toPath(documents) / Text::toPath(window.untitledName() + QStringLiteral(".wad"));
    }
    const QPointer<DocumentWindows> guard(this);
    const QPointer<MainWindow> target(&window);
    panels_.chooseSaveFile(
        window, suggested,
        [guard, target, done = std::move(done)](std::optional<std::filesystem::path> file) {
            if (guard && target && file) {
                const auto chosen = absolutePath(*file);
                // Over the window's own file, the same check as Save's: the person chose the name, not to
                // throw away what another program wrote there since.
                std::error_code error;
                const auto own = target->fileURL();
                const auto check = own && std::filesystem::equivalent(*own, chosen, error)
                                       ? DocumentController::SaveCheck::unchangedOnDisk
                                       : DocumentController::SaveCheck::none;
                return guard->saveTo(
                    *target, chosen,
                    [guard, chosen, done](bool saved) {
                        if (guard && saved) guard->recent_->add(chosen);
                        if (done) done(saved);
                    },
                    check);
            }
            if (done) done(false);
        });
}

void DocumentWindows::saveTo(MainWindow& window, const std::filesystem::path& file, Done done,
                             DocumentController::SaveCheck check) {
    const QPointer<DocumentWindows> guard(this);
    const QPointer<MainWindow> target(&window);
    controller_.saveInBackground(
        window.document(), file, WorkQueues::writes(),
        [guard, target, file, done = std::move(done)](std::exception_ptr failure) {
            if (target) target->refreshEditedState();
            if (failure && guard && target && failedWith<DocumentController::ChangedOnDisk>(failure))
                return guard->askAboutChangedFile(*target, file, done);
            // Stopped by the person, or by the window's closing: nothing to say.
            if (guard && failure && !failedWith<DocumentController::SaveStopped>(failure))
                guard->showError(target, failure, file, false);
            if (done) done(!failure);
        },
        check);
}

void DocumentWindows::saveWaits(const DocumentPointer& document, bool waiting) {
    if (!waiting) return endWaitNotice(document.get());
    MainWindow* window = windowFor(*document);
    if (!window || waitNotices_.contains(document.get())) return;
    auto& notice = waitNotices_[document.get()];
    notice.window = window;
    // Looked at again until no other question is up on the window and no other window is the active one.
    notice.timer = new QTimer(window);
    notice.timer->setInterval(waitNoticeDelay);
    connect(notice.timer, &QTimer::timeout, this, [this, key = document.get()] { showWaitNotice(key); });
    notice.timer->start();
}

void DocumentWindows::showWaitNotice(const WADDocument* key) {
    const auto found = waitNotices_.find(key);
    // No timer: it was up already.
    if (found == waitNotices_.end() || !found->second.window || !found->second.timer ||
        showsDialog(*found->second.window))
        return;
    SaveWaitNotice& notice = found->second;
    MainWindow& window = *notice.window;
    // Put up while the person types in another window, of ours or of another program, it would take the keys
    // meant there, and a Return or Escape would stop the save unseen: it waits for the save's own window.
    if (QApplication::activeWindow() != &window) {
        if (!notice.keptBack && window.windowHandle()) {
            notice.keptBack = true;
            connect(window.windowHandle(), &QWindow::activeChanged, notice.timer,
                    [this, key] { showWaitNotice(key); });
        }
        return;
    }
    dropTimer(notice.timer);
    const QPointer<DocumentWindows> guard(this);
    const std::weak_ptr<WADDocument> document = window.document();
    notice.dismiss = panels_.showSaveWaiting(window, window.displayName(), [guard, key, document] {
        if (!guard) return;
        // The notice is gone; the save ends a moment later.
        if (const auto stopped = guard->waitNotices_.find(key); stopped != guard->waitNotices_.end())
            stopped->second.dismiss = nullptr;
        if (const auto open = document.lock()) guard->controller_.stopSaves(open);
    });
}

void DocumentWindows::endWaitNotice(const WADDocument* key) {
    const auto found = waitNotices_.find(key);
    if (found == waitNotices_.end()) return;
    SaveWaitNotice notice = std::move(found->second);
    waitNotices_.erase(found);
    dropTimer(notice.timer);
    if (notice.dismiss) notice.dismiss();
}

// Revert

void DocumentWindows::revert(MainWindow& window) {
    if (!window.fileURL() || !window.hasUnsavedChanges() || isBusy(window)) return;
    const QPointer<DocumentWindows> guard(this);
    const QPointer<MainWindow> target(&window);
    const MainWindow* key = &window;
    busy_.insert(key);
    panels_.askToRevert(window, window.displayName(), [guard, target, key](bool revert) {
        if (!guard) return;
        guard->busy_.erase(key);
        if (target && revert) guard->revertNow(*target);
    });
}

void DocumentWindows::revertNow(MainWindow& window) {
    const QPointer<DocumentWindows> guard(this);
    const QPointer<MainWindow> target(&window);
    const MainWindow* key = &window;
    const DocumentPointer document = window.document();
    const auto file = controller_.fileURL(document);
    if (!file) return;
    busy_.insert(key);
    readInBackground(guard, *file, controller_.temporaryFolder(), true,
                     [guard, target, key, document,
                      file = *file](const DocumentPointer& read, const std::exception_ptr& failure,
                                    const std::vector<InPlaceCopies::Outcome>& recovered) {
                         guard->busy_.erase(key);
                         for (const QString& message : InPlaceCopies::said(recovered))
                             guard->panels_.showError(target, message, QString());
                         // Closed or saved elsewhere meanwhile: nothing to revert any more.
                         if (!target || guard->controller_.fileURL(document) != file) return;
                         if (failure) return guard->showError(target, failure, file, true);
                         guard->controller_.replace(document, read);
                     });
}

// Close and quit

bool DocumentWindows::closeRequested(MainWindow& window) {
    if (!window.hasUnsavedChanges() && !isBusy(window)) return true;
    close(window);
    return false;
}

void DocumentWindows::close(MainWindow& window) {
    if (isBusy(window)) return raise(window);
    if (!window.hasUnsavedChanges()) return window.closeWithoutAsking();
    const QPointer<MainWindow> target(&window);
    reviewUnsavedChanges(window, [target](Review review) {
        if (target && review != Review::cancelled) target->closeWithoutAsking();
    });
}

void DocumentWindows::reviewUnsavedChanges(MainWindow& window, std::function<void(Review)> done) {
    const QPointer<DocumentWindows> guard(this);
    const QPointer<MainWindow> target(&window);
    const MainWindow* key = &window;
    busy_.insert(key);
    raise(window);
    panels_.askToSaveChanges(
        window, window.displayName(),
        [guard, target, key, done = std::move(done)](Panels::UnsavedChangesAnswer answer) {
            if (!guard) return;
            const auto finish = [guard, key, done](Review review) {
                if (guard) guard->busy_.erase(key);
                done(review);
            };
            if (!target) return finish(Review::cancelled);
            switch (answer) {
            case Panels::UnsavedChangesAnswer::save:
                return guard->save(
                    *target, [finish](bool saved) { finish(saved ? Review::saved : Review::cancelled); });
            case Panels::UnsavedChangesAnswer::dontSave:
                return finish(Review::discarded);
            case Panels::UnsavedChangesAnswer::cancel:
                return finish(Review::cancelled);
            }
        });
}

void DocumentWindows::quit() {
    if (quitting_) return;
    quitting_ = true;
    continueQuit(std::make_shared<QuitReview>());
}

void DocumentWindows::continueQuit(const std::shared_ptr<QuitReview>& review) {
    // Windows are looked at afresh each time, so one edited or opened meanwhile is asked about too.
    for (MainWindow* window : windows()) {
        const bool discarded =
            std::find(review->discarded.begin(), review->discarded.end(), window) != review->discarded.end();
        if (discarded || !window->hasUnsavedChanges()) continue;
        if (isBusy(*window)) {
            // A question of its own is up: that one is answered first.
            quitting_ = false;
            return raise(*window);
        }
        const QPointer<DocumentWindows> guard(this);
        const QPointer<MainWindow> target(window);
        reviewUnsavedChanges(*window, [guard, target, review](Review answer) {
            if (!guard) return;
            if (answer == Review::cancelled) {
                guard->quitting_ = false;
                return;
            }
            if (answer == Review::discarded) review->discarded.push_back(target);
            guard->continueQuit(review);
        });
        return;
    }
    quitting_ = false;
    for (MainWindow* window : windows())
        window->closeWithoutAsking();
    QCoreApplication::quit();
}

// Errors

void DocumentWindows::showError(QWidget* parent, std::exception_ptr failure,
                                const std::filesystem::path& file, bool reading) {
    const auto texts = describe(failure, file, reading ? FileError::Kind::read : FileError::Kind::write);
    panels_.showError(parent, texts.text, texts.informativeText);
    TestHooks::stopAt("error-shown");
}

} // namespace texelforge
