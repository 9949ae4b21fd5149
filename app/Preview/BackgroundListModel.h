#pragma once
// The flat list of the Background popover's texture chooser: a header row per WAD (only when two or more
// WADs have entries) followed by its textures, filtered by a search text (names containing it, ignoring
// case). Header rows cannot be selected. A texture's thumbnail is drawn the first time the view asks for
// it, that is, when its row comes into view; the drawing not yet done is called off when the list goes.
// Main thread only; throws nothing.

#include "Preview/QuickLookController.h"
#include "Support/CancelToken.h"

#include <QAbstractListModel>
#include <QImage>

#include <unordered_map>
#include <vector>

namespace texelforge {

class BackgroundListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { isHeaderRole = Qt::UserRole + 1, sizeTextRole, thumbnailRole };

    explicit BackgroundListModel(QObject* parent = nullptr);
    ~BackgroundListModel() override;

    void setGroups(std::vector<QuickLookController::BackgroundGroup> groups);
    void setSearch(const QString& search);
    const QString& search() const { return search_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    bool isHeader(int row) const;
    // The entry of a texture row; none for a header.
    const QuickLookController::BackgroundEntry* entry(int row) const;
    // How many thumbnails were asked to be drawn.
    int thumbnailsRequested() const { return requested_; }
    // Calls off the thumbnails being drawn; those not drawn are asked for again when shown again.
    void cancelThumbnails();
    // What the thumbnails being drawn now look at.
    const CancelToken& thumbnailWork() const { return work_; }

private:
    struct Row {
        QString title;
        std::size_t group = 0;
        std::optional<std::size_t> entry;
    };
    void rebuild();
    void requestThumbnail(const QuickLookController::BackgroundEntry& entry) const;

    std::vector<QuickLookController::BackgroundGroup> groups_;
    QString search_;
    std::vector<Row> rows_;
    mutable std::unordered_map<radidu::UUID, std::optional<QImage>> thumbnails_;
    mutable int requested_ = 0;
    CancelToken work_;
};

} // namespace texelforge
