#pragma once
// The left column of a document window: the texture categories the WAD's game offers ("Contents"), the
// textures that need attention ("Checks") and the maps the WAD is compared with ("Maps"), each category
// with its count; selecting a row sets the model's category, and the model's category is the row shown
// selected (a click on empty space or Ctrl-click on the selected row leaves it). A footer pinned under
// the list names the game, offering the game menu when the format holds more than one game, and the
// container format. Everything shown is read from the window's model and drawn again when the model
// changes. Main thread only; throws nothing.

#include "Document/SidebarCategory.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QMenu;
class QStandardItem;
class QStandardItemModel;
class QToolButton;
class QTreeView;

namespace texelforge {

class DocumentModel;
class GameMenuButton;
class GamePicker;

class SidebarView : public QWidget {
    Q_OBJECT

public:
    // What a row of the list is.
    enum class RowKind { header, category, map, compareButton };
    enum Role {
        kindRole = Qt::UserRole + 1,
        // The row's SidebarCategory, as its value.
        categoryRole,
        // The count from the model, 0 when it has none.
        countRole,
        // A map row's file.
        mapRole,
    };

    explicit SidebarView(DocumentModel& model, QWidget* parent = nullptr);
    ~SidebarView() override;

    // The Contents section's categories: none for a WAD without lumps, else those of the game.
    std::vector<SidebarCategory> categories() const;

    // What starts a comparison with maps (choosing the maps' files); the maps buttons are disabled while
    // there is none.
    void setCompareWithMaps(std::function<void()> action);

    // The count as the badge writes it.
    static QString badgeText(std::int64_t count);

    QTreeView& list() const { return *list_; }
    QStandardItemModel& rows() const { return *rows_; }
    // The row of the category, when it is in the list.
    std::optional<QModelIndex> indexOf(SidebarCategory category) const;
    // The button in the Maps header, and the one in the section while no map is connected (null then).
    QToolButton& addMapsButton() const { return *addMapsButton_; }
    QAbstractButton* compareButton() const { return compareButton_; }
    GameMenuButton& gameMenuButton() const { return *gameMenuButton_; }
    QMenu& gameMenu() const { return *gameMenu_; }
    GamePicker& gamePicker() const { return *gamePicker_; }
    QLabel& formatLabel() const { return *formatLabel_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    // The rows, each as what it is and what it shows, to tell whether the list must be built anew.
    struct RowKey {
        RowKind kind;
        int value;
        QString text;
        bool operator==(const RowKey&) const = default;
    };

    void makeList();
    QWidget* makeFooter();
    void connectModel();

    // Everything shown, from the model.
    void refresh();
    std::vector<RowKey> rowKeys() const;
    void rebuildRows(const std::vector<RowKey>& keys);
    QWidget* makeMapsHeader();
    QWidget* makeCompareButton();
    void updateMapsIcon();
    void updateCounts();
    void updateSelection();
    void updateFooter();
    void selectionChanged();
    void compareWithMaps();

    DocumentModel& model_;
    QTreeView* list_ = nullptr;
    QStandardItemModel* rows_ = nullptr;
    std::vector<RowKey> keys_;
    QToolButton* addMapsButton_ = nullptr;
    // Index widgets go later than their rows.
    QPointer<QAbstractButton> compareButton_;
    GameMenuButton* gameMenuButton_ = nullptr;
    QMenu* gameMenu_ = nullptr;
    GamePicker* gamePicker_ = nullptr;
    QLabel* formatLabel_ = nullptr;
    std::function<void()> compareWithMaps_;
    // Set while the selection is being made to show the model's category.
    bool showingCategory_ = false;
};

} // namespace texelforge
