#pragma once
// The document machinery of the windows: a window for each document the document controller holds (its
// own opens and new documents, and the hand-offs that ask it for a new document), and the File menu's
// work on them: new, open (reading off the main thread; a file already open raises its window), save and
// save as (off the main thread), revert (a new window in the old one's place), close and quit, with the
// unsaved-changes prompts and the error alerts put through Panels. Main thread only; throws nothing: every
// failure is shown to the user.

#include "Document/DocumentController.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QTimer;

namespace texelforge {

class MainWindow;
class OpenDocuments;
class Panels;
class RecentDocuments;

class DocumentWindows : public QObject {
    Q_OBJECT

public:
    using DocumentPointer = DocumentController::DocumentPointer;
    // Whether the window's document was saved (or, for a review, may go unsaved).
    using Done = std::function<void(bool)>;

    DocumentWindows(DocumentController& controller, OpenDocuments& openDocuments, Panels& panels,
                    QObject* parent = nullptr);
    // Deletes the windows left, without asking, and closes their documents.
    ~DocumentWindows() override;

    DocumentController& controller() const { return controller_; }
    // The registry of the windows' models.
    OpenDocuments& openDocuments() const { return openDocuments_; }
    Panels& panels() const { return panels_; }
    // File ▸ Open Recent's list, which each open and each save as puts the file at the top of
    // (RecentDocuments::shared() unless set).
    RecentDocuments& recentDocuments() const { return *recent_; }
    void setRecentDocuments(RecentDocuments& recent) { recent_ = &recent; }

    // The open windows, in the order they came (a reverted window keeps its place).
    std::vector<MainWindow*> windows() const;
    MainWindow* windowFor(const WADDocument& document) const;

    // A new untitled window, of the default game or with the content handed over.
    void newDocument();
    // Whether open() first finishes the saves of the files that were cut short, or that was just done (the
    // start's recovery, whose notes it shows): looked at again, what can't be finished now would be said
    // twice.
    enum class CutShortSaves { finishFirst, finishedJustNow };
    // Opens the files, in their order, each in a window of its own; a file already open raises its window.
    // Reading happens on the user-initiated pool, after a save of the file that was cut short is finished
    // from its copy (of an open file too, whose window then takes the change as another program's); each
    // failure is shown, and leaves no window. The notes are shown first, once every file was handled.
    void open(const std::vector<std::filesystem::path>& files, std::vector<QString> notes = {},
              CutShortSaves cutShort = CutShortSaves::finishFirst);
    void showOpenPanel(QWidget* parent);
    // Saves to the window's file; an untitled window asks where, as saveAs() does. When another program
    // changed the file since the window read or wrote it, asks first: save anyway, revert, or cancel; when
    // a write of another program was cut short there, says that the file isn't whole: save anyway, or
    // cancel. A save that waits for another program's lock of the file says so after a moment, in a notice
    // on the window that can stop it; stopped, the file is left as it is and the window keeps its changes.
    void save(MainWindow& window, Done done = {});
    void saveAs(MainWindow& window, Done done = {});
    // After asking, reads the file again into a new window that takes this one's place.
    void revert(MainWindow& window);
    // Closes the window, asking first when it has unsaved changes. Don't Save drops its saves that have
    // not begun to place the file.
    void close(MainWindow& window);
    // Asks about each window with unsaved changes in turn; Cancel, or a save that fails, stops the quit and
    // keeps every window. Then closes them all and quits.
    void quit();

    // Whether a question or a save of the window is under way, or the notice of a waiting save is up.
    bool isBusy(const MainWindow& window) const;

signals:
    void windowAdded(texelforge::MainWindow* window);
    // Every file of an open() was handled.
    void openFinished();

private:
    struct OpenBatch;
    struct QuitReview;
    // A save of the window's document that waits for another program: said once the wait has lasted, no
    // other question is up and no other window of ours is the active one.
    struct SaveWaitNotice {
        QPointer<MainWindow> window;
        QPointer<QTimer> timer;
        // Kept back while the person works in another window, it comes up once they are back in this one.
        bool keptBack = false;
        // Takes the notice away; unset while it isn't up.
        std::function<void()> dismiss;
    };

    MainWindow* makeWindow(const DocumentPointer& document);
    void show(MainWindow& window);
    static void raise(MainWindow& window);
    QString nextUntitledName() const;
    bool closeRequested(MainWindow& window);
    void windowClosed(MainWindow* window);
    void documentAdded(const DocumentPointer& document);
    void documentReplaced(const DocumentPointer& old, const DocumentPointer& replacement);
    void documentRemoved(const DocumentPointer& document);
    void fileURLChanged(const DocumentPointer& document);

    void startRead(const std::shared_ptr<OpenBatch>& batch, std::size_t index);
    // For a file open already: finishes a save of it that was cut short.
    void startRecovery(const std::shared_ptr<OpenBatch>& batch, std::size_t index);
    void finishOpens(const std::shared_ptr<OpenBatch>& batch);
    // Saves to the file; with `check`, only while the file is still what the document last read or wrote,
    // and else asks as Save does.
    void saveTo(MainWindow& window, const std::filesystem::path& file, Done done,
                DocumentController::SaveCheck check = DocumentController::SaveCheck::none);
    // Whether the window's file is no longer the one its document last read or wrote, as its stamp tells.
    bool changedOnDisk(const MainWindow& window) const;
    // Asks what to do about the window's file, which another program changed: save anyway, revert, or not;
    // or, where that program's write was cut short, save anyway or not.
    void askAboutChangedFile(MainWindow& window, const std::filesystem::path& file, Done done);
    void saveWaits(const DocumentPointer& document, bool waiting);
    void showWaitNotice(const WADDocument* document);
    void endWaitNotice(const WADDocument* document);
    // Reads the file again into a new document that takes the window's, without asking.
    void revertNow(MainWindow& window);
    // How a window's unsaved changes were dealt with.
    enum class Review { cancelled, saved, discarded };
    // Asks whether to save the window's changes and saves when told to. A save that fails counts as
    // cancelled.
    void reviewUnsavedChanges(MainWindow& window, std::function<void(Review)> done);
    void continueQuit(const std::shared_ptr<QuitReview>& review);
    void showError(QWidget* parent, std::exception_ptr failure, const std::filesystem::path& file,
                   bool reading);

    DocumentController& controller_;
    OpenDocuments& openDocuments_;
    Panels& panels_;
    RecentDocuments* recent_;
    std::vector<QPointer<MainWindow>> windows_;
    std::set<const MainWindow*> busy_;
    std::map<const WADDocument*, SaveWaitNotice> waitNotices_;
    bool quitting_ = false;
};

} // namespace texelforge
