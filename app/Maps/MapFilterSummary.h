#pragma once
// The summary bar over the browser while the window shows the textures its maps use, or those they don't:
// how many of the WAD's textures that is, against which maps, and what is missing or may still be needed.
// Its texts follow the model's counts, category and connected maps. Main thread only; throws nothing.

#include "Document/DocumentModel.h"
#include "Maps/MapSummaryBar.h"

#include <optional>
#include <vector>

namespace texelforge {

class MapFilterSummary : public MapSummaryBar {
    Q_OBJECT

public:
    struct Texts {
        QString title;
        std::optional<QString> subtitle;
        bool operator==(const Texts&) const = default;
    };

    explicit MapFilterSummary(DocumentModel& model, QWidget* parent = nullptr);

    // The used bar in usedByMaps, the unused bar in any other category, of the maps that could be read;
    // when none could, the failures.
    static Texts texts(const DocumentModel::Counts& counts, SidebarCategory category,
                       const std::vector<ConnectedMap>& maps);

private:
    void refresh();

    DocumentModel& model_;
};

} // namespace texelforge
