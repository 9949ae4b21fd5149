#include "Views/GamePicker.h"

#include "Document/DocumentModel.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include <algorithm>

namespace texelforge {

using radidu::GameProfileRegistry;

GamePicker::GamePicker(QMenu& menu, DocumentModel* model)
    : QObject(&menu), menu_(menu), group_(new QActionGroup(this)) {
    group_->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    setModel(model);
}

std::vector<GameProfileRegistry::ProfilePointer> GamePicker::games(const DocumentModel* model) {
    const auto& registry = GameProfileRegistry::standard();
    if (!model) return registry.profiles();
    return registry.games(model->format().id());
}

void GamePicker::setModel(DocumentModel* model) {
    if (built_ && model_ == model) return;
    if (model_) disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (model_) {
        connect(model_, &DocumentModel::profileChanged, this, &GamePicker::updateChecks);
        // A reload may bring another format.
        connect(model_, &DocumentModel::containerChanged, this, &GamePicker::rebuild);
        // The window goes before a menu of the menu bar that showed its model.
        connect(model_, &QObject::destroyed, this, [this] {
            model_ = nullptr;
            built_ = false;
            rebuild();
        });
    }
    rebuild();
}

void GamePicker::rebuild() {
    const QString format = model_ ? QString::fromStdString(model_->format().id()) : QString();
    if (built_ && format == itemsFormat_) return updateChecks();
    built_ = true;
    itemsFormat_ = format;

    // The new items take the old ones' place in the menu.
    QAction* before = nullptr;
    if (!items_.isEmpty()) {
        const QList<QAction*> actions = menu_.actions();
        const auto after = std::find(actions.begin(), actions.end(), items_.back());
        if (after != actions.end() && after + 1 != actions.end()) before = *(after + 1);
    }
    for (QAction* item : std::as_const(items_))
        delete item;
    items_.clear();

    for (const auto& game : games(model_)) {
        auto* item = new QAction(QString::fromStdString(game->displayName()), group_);
        const QString id = QString::fromStdString(game->id());
        item->setData(id);
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, id] { choose(id); });
        menu_.insertAction(before, item);
        items_.push_back(item);
    }
    updateChecks();
}

void GamePicker::updateChecks() {
    const QString current = model_ ? QString::fromStdString(model_->profile().id()) : QString();
    // An exclusive group keeps its checked item; unchecking them all needs the policy off for a moment.
    group_->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    for (QAction* item : std::as_const(items_))
        item->setChecked(item->data().toString() == current);
    group_->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
}

void GamePicker::choose(const QString& id) {
    if (model_) {
        for (const auto& game : games(model_)) {
            if (QString::fromStdString(game->id()) != id) continue;
            model_->chooseGame(game);
            break;
        }
    }
    // The check shows the model's game, not the click: without a model, none.
    updateChecks();
}

} // namespace texelforge
