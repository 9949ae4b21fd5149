#pragma once
// The questions the document machinery puts to the user: the open and save panels, the unsaved-changes
// and revert prompts, and error alerts. Each answer comes exactly once, on the main thread, at once or
// later; a panel on a window is window-modal, so other windows stay usable. The desktop's panels are
// DesktopPanels; tests answer in their place. Main thread only; throws nothing.

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace texelforge {

class Panels {
public:
    enum class UnsavedChangesAnswer { save, dontSave, cancel };
    enum class ChangedFileAnswer { saveAnyway, revert, cancel };

    virtual ~Panels() = default;

    // The WADs to open; none when the user cancels. `parent` may be null.
    virtual void chooseFilesToOpen(QWidget* parent,
                                   std::function<void(std::vector<std::filesystem::path>)> done) = 0;
    // The compiled maps whose textures make up a new WAD (File ▸ New from BSP…), several at once, in the
    // order chosen; none when the user cancels. Application-modal: no window owns it.
    virtual void chooseMapsForNewWAD(std::function<void(std::vector<std::filesystem::path>)> done) = 0;
    // Where to save the window's document, starting at `suggested` (a folder and a file name); none when
    // the user cancels.
    virtual void chooseSaveFile(QWidget& window, const std::filesystem::path& suggested,
                                std::function<void(std::optional<std::filesystem::path>)> done) = 0;
    virtual void askToSaveChanges(QWidget& window, const QString& documentName,
                                  std::function<void(UnsavedChangesAnswer)> done) = 0;
    // Before a save over a file that another program changed since the window read or wrote it.
    virtual void askAboutChangedFile(QWidget& window, const QString& documentName,
                                     std::function<void(ChangedFileAnswer)> done) = 0;
    // Before a save over a file that a write of another program left unfinished; `text` says so. True: save
    // anyway.
    virtual void askAboutUnfinishedFile(QWidget& window, const QString& text,
                                        std::function<void(bool)> done) = 0;
    // Says on the window that its save waits while another program writes the file, with a button that
    // stops waiting: `stop` runs when the person presses it. The function that comes back takes the notice
    // away, when the wait is over; `stop` never runs after it.
    virtual std::function<void()> showSaveWaiting(QWidget& window, const QString& documentName,
                                                  std::function<void()> stop) = 0;
    // True: revert.
    virtual void askToRevert(QWidget& window, const QString& documentName,
                             std::function<void(bool)> done) = 0;
    // An alert with the error's description and, when there is one, its recovery suggestion. `parent` may
    // be null.
    virtual void showError(QWidget* parent, const QString& text, const QString& informativeText) = 0;
};

} // namespace texelforge
