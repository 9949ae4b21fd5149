#pragma once
// The import sheet's list of pictures: single selection kept in step with the session's selected id both
// ways (choosing a row selects its picture, clearing the selection selects none), a right-click menu with
// "Remove from Import" and Delete or Backspace removing the selected picture, both only when adding.
// The session never removes its last picture. Main thread only; throws nothing.

#include <QListView>

class QMenu;

namespace texelforge {

class ImportItemListModel;
class ImportSession;

class ImportItemList : public QListView {
    Q_OBJECT

public:
    // The width the list asks for beside the detail pane.
    static constexpr int idealWidth = 280;

    explicit ImportItemList(ImportSession& session, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    ImportItemListModel& listModel() const { return *model_; }
    // The menu of a row, owned by `parent`: "Remove from Import" when adding, enabled with two or more
    // pictures; nothing for a replacement.
    QMenu* makeMenu(const QModelIndex& index, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The session's selection shown in the list.
    void showSelection();
    // The list's selection written to the session.
    void takeSelection();

    ImportSession& session_;
    ImportItemListModel* model_;
    // While the list follows the session or its model changes, its own selection changes are not the user's.
    bool following_ = false;
};

} // namespace texelforge
