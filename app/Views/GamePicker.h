#pragma once
// The games a WAD can be for, as checkable items of a menu: the sidebar footer's game menu and the View
// menu's "Game" submenu. With a model it offers the games of the model's container format and checks the
// model's game, following it however it changes; a pick goes through DocumentModel::chooseGame(). Without
// a model (no document window has the focus) it lists every game, none checked, and a pick changes
// nothing. The picker's items sit directly in the menu it fills, where its first item was. Main thread
// only; throws nothing.

#include "RADIdu/Games/GameProfileRegistry.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QAction;
class QActionGroup;
class QMenu;

namespace texelforge {

class DocumentModel;

class GamePicker : public QObject {
    Q_OBJECT

public:
    // The picker belongs to the menu.
    GamePicker(QMenu& menu, DocumentModel* model);

    DocumentModel* model() const { return model_; }
    void setModel(DocumentModel* model);

    // The items, in menu order; each carries its game's id as data.
    const QList<QAction*>& items() const { return items_; }

    // The games offered: those of the model's format, else every game, in registry order.
    static std::vector<radidu::GameProfileRegistry::ProfilePointer> games(const DocumentModel* model);

private:
    void rebuild();
    void updateChecks();
    void choose(const QString& id);

    QMenu& menu_;
    QPointer<DocumentModel> model_;
    QActionGroup* group_;
    QList<QAction*> items_;
    // The format the items were made for; empty for all games.
    QString itemsFormat_;
    bool built_ = false;
};

} // namespace texelforge
