#pragma once
// The sheet in which an import is reviewed before it happens, shown window-modal on its document window for
// as long as the window's model holds the session: the reading progress; then the pictures read, the
// selected one's detail pane (ItemDetail), the files that could not be read or were skipped; and the
// buttons that cancel or run the import. It serves both purposes of a session: adding pictures as new
// textures, and replacing one texture's image (no list, no toggle, "Replace"). It keeps no state of its own
// beyond its widgets, which follow the session's signals. Cancel (also Escape and the window's close
// button) cancels the session and clears the model's session; the import button hands the session to
// DocumentModel::completeImport. The sheet closes itself once the model no longer holds its session.
// Main thread only; throws nothing.

#include "Import/ImportSession.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace texelforge {

class ContentUnavailableView;
class DocumentModel;
class ImportItemList;
class ItemDetail;

class ImportSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr int minimumSheetWidth = 860;
    static constexpr int maximumSheetWidth = 1000;
    static constexpr int minimumSheetHeight = 560;
    static constexpr int idealSheetHeight = 660;

    // What the middle of the sheet shows.
    enum class Middle { loading, items, empty };

    ImportSheet(DocumentModel& model, std::shared_ptr<ImportSession> session, QWidget* parent = nullptr);
    ~ImportSheet() override;

    const std::shared_ptr<ImportSession>& session() const { return session_; }

    static QString title(const ImportSession& session);
    static QString importButtonTitle(std::int64_t count);
    // "W × H → W × H", or "Has alpha · W × H → W × H"; the target is "—" when the picture can't be imported
    // at its settings.
    static QString sizeLine(const ImportSession& session, const ImportSession::Item& item);

    Middle middle() const;
    QLabel& titleLabel() const { return *title_; }
    QLabel& descriptionLabel() const { return *description_; }
    QLabel& skippedLabel() const { return *skipped_; }
    QLabel& failedLabel() const { return *failed_; }
    QLabel& tooLargeLabel() const { return *tooLarge_; }
    QProgressBar& loadingBar() const { return *loadingBar_; }
    QLabel& loadingLabel() const { return *loadingLabel_; }
    // Shown only for adding or several pictures.
    ImportItemList& itemList() const { return *list_; }
    // None while no picture is selected.
    ItemDetail* detail() const { return detail_; }
    // Made when the sheet first shows that no picture could be read.
    ContentUnavailableView* emptyState() const { return empty_; }
    QCheckBox& sameSettingsToggle() const { return *sameSettings_; }
    QProgressBar& convertingSpinner() const { return *convertingSpinner_; }
    QLabel& convertingLabel() const { return *convertingLabel_; }
    QPushButton& cancelButton() const { return *cancel_; }
    QPushButton& importButton() const { return *import_; }

    // Cancel.
    void reject() override;

private:
    QWidget* makeHeader();
    QWidget* makeMiddle();
    QWidget* makeFooter();
    void refresh();
    void updateHeader();
    void updateMiddle();
    void updateDetail();
    void updateFooter();
    void runImport();
    void cancelImport();
    // Closes the sheet once, with the result.
    void finish(int result);

    DocumentModel& model_;
    std::shared_ptr<ImportSession> session_;
    bool finished_ = false;
    // The review has been shown: the keyboard focus moved there once.
    bool reviewed_ = false;

    QLabel* title_;
    QLabel* description_;
    QLabel* skipped_;
    QLabel* failed_;
    QLabel* tooLarge_;
    QStackedWidget* middle_;
    QWidget* loadingPage_;
    QWidget* itemsPage_;
    QLabel* loadingLabel_;
    QProgressBar* loadingBar_;
    ImportItemList* list_;
    QWidget* listDivider_;
    QScrollArea* detailScroll_;
    QWidget* noDetail_;
    ItemDetail* detail_ = nullptr;
    ContentUnavailableView* empty_ = nullptr;
    QCheckBox* sameSettings_;
    QProgressBar* convertingSpinner_;
    QLabel* convertingLabel_;
    QPushButton* cancel_;
    QPushButton* import_;
};

} // namespace texelforge
