#pragma once
// The rows of the import sheet's list: one per picture of the session, in the session's order, kept in
// step with its items. An edit that keeps the pictures changes the rows' data; removing one picture
// removes its row; anything else resets the model. Main thread only; throws nothing.

#include "Import/ImportSession.h"

#include "RADIdu/Model/UUID.h"

#include <QAbstractListModel>

#include <optional>
#include <vector>

namespace texelforge {

class ImportItemListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        // The item's id, as text.
        idRole = Qt::UserRole + 1,
        // The folder the picture was found in; no value for a picture given directly.
        folderRole,
        // ImportSheet::sizeLine of the item.
        sizeLineRole,
        hasAlphaRole,
    };

    explicit ImportItemListModel(ImportSession& session, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    std::optional<int> row(const radidu::UUID& id) const;
    std::optional<radidu::UUID> id(int row) const;
    const ImportSession::Item* item(int row) const;

private:
    void sync();

    ImportSession& session_;
    std::vector<radidu::UUID> ids_;
};

} // namespace texelforge
