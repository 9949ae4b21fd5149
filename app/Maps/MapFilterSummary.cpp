/*
 * Builds the filter bar's headline and second line from the model's per-category counts, the
 * category shown and the connected maps, and pushes them into the inherited bar. The static texts
 * function does all the wording from its arguments alone, so it can be checked without a widget.
 * refresh only reads the model and hands the result to setTitle and setSubtitle.
 */
#include "Maps/MapFilterSummary.h"

#include "Maps/MapCommandTitles.h"
#include "Platform/Text.h"

#include <QStringList>

namespace texelforge {

MapFilterSummary::MapFilterSummary(DocumentModel& model, QWidget* parent) : MapSummaryBar(parent), model_(model) {
    setObjectName(QStringLiteral("mapFilterSummary"));
    // Any of the three model signals rewrites both lines; the call at the end fills the bar before
    // the first signal arrives.
    for (const auto changed :
         {&DocumentModel::countsChanged, &DocumentModel::categoryChanged, &DocumentModel::connectedMapsChanged})
        connect(&model_, changed, this, &MapFilterSummary::refresh);
    refresh();
}

MapFilterSummary::Texts MapFilterSummary::texts(const DocumentModel::Counts& counts, SidebarCategory category,
                                                const std::vector<ConnectedMap>& connected) {
    // A map that could not be read was compared with nothing: the bar says why instead.
    const auto maps = ConnectedMap::compared(connected);
    // Only when maps were connected yet none could be compared; with no maps at all the counts
    // path runs with n as zero and the several-maps wording.
    if (maps.empty() && !connected.empty()) {
        QStringList failures;
        for (const auto& map : connected)
            failures.push_back(*map.failure);
        return {failures.join(QLatin1Char('\n')), std::nullopt};
    }
    // A category absent from the counts counts as zero.
    const auto count = [&counts](SidebarCategory which) -> qlonglong {
        const auto found = counts.find(which);
        return found == counts.end() ? 0 : found->second;
    };
    const qlonglong used = count(SidebarCategory::usedByMaps);
    const qlonglong unused = count(SidebarCategory::unusedByMaps);
    const qlonglong missing = count(SidebarCategory::missingFromWAD);
    // Missing textures are not in the WAD, so the total is what the WAD holds. Used 120 and unused
    // 30 give "120 of 150 textures used by a.map", and with missing 5 the subline reads "5 more
    // that the map uses are missing."
    const qlonglong total = used + unused;
    const auto n = static_cast<qlonglong>(maps.size());
    // front() is read only when exactly one map was compared.
    const QString name = n == 1 ? Text::fromPath(maps.front().url.filename()) : QString();

    Texts made;
    if (category == SidebarCategory::usedByMaps) {
        if (n == 1) {
            //: Used: title, with the map's file name
            made.title = tr("%1 of %2 textures used by %3").arg(used).arg(total).arg(name);
            //: Used: subline
            if (missing > 0) made.subtitle = tr("%1 more that the map uses are missing.").arg(missing);
        } else {
            //: Used: title, with several maps
            made.title = tr("%1 of %2 textures used by %3 maps").arg(used).arg(total).arg(n);
            //: Used: subline, several maps
            if (missing > 0) made.subtitle = tr("%1 more that the maps use are missing.").arg(missing);
        }
        // With nothing missing, the subline comes from MapCommandTitles instead, given the count
        // of compared maps.
        if (missing == 0) made.subtitle = MapCommandTitles::nothingMissing(maps.size());
        return made;
    }
    if (n == 1)
        //: Unused: title, with the map's file name
        made.title = tr("%1 of %2 textures not used by %3").arg(unused).arg(total).arg(name);
    else
        //: Unused: title, with several maps
        made.title = tr("%1 of %2 textures not used by any of the %3 maps").arg(unused).arg(total).arg(n);
    //: Unused: subline
    if (unused > 0) made.subtitle = tr("Other maps that use this WAD may still need them.");
    return made;
}

void MapFilterSummary::refresh() {
    const Texts made = texts(model_.counts(), model_.category(), model_.connectedMaps());
    setTitle(made.title);
    setSubtitle(made.subtitle);
}

} // namespace texelforge
