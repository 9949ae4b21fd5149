// Map connections and comparison: reading maps off the main thread, connecting, re-reading and
// reconnecting them, their watcher, and the textures they use or lack.

#include "Document/DocumentController.h"
#include "Document/DocumentModel.h"

#include "Document/BackgroundWork.h"
#include "Maps/ListedWADs.h"
#include "Maps/MapWatcher.h"
#include "Platform/Text.h"
#include "Support/WorkQueues.h"

#include <QMetaObject>
#include <QPromise>

#include <algorithm>
#include <chrono>

namespace texelforge {

namespace fs = std::filesystem;

namespace {

constexpr std::chrono::milliseconds mapWatchDelay{300};

using Promise = std::shared_ptr<QPromise<void>>;

Promise startedPromise() {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    return promise;
}

std::vector<fs::path> urlsOf(const std::vector<ConnectedMap>& maps) {
    std::vector<fs::path> urls;
    urls.reserve(maps.size());
    for (const auto& map : maps)
        urls.push_back(map.url);
    return urls;
}

} // namespace

QFuture<void> DocumentModel::compareWithMaps(std::vector<fs::path> urls) {
    for (auto& url : urls) {
        std::error_code ignored;
        const fs::path absolute = fs::absolute(url, ignored);
        url = (absolute.empty() ? url : absolute).lexically_normal();
    }
    const Promise promise = startedPromise();
    runInBackground(
        WorkQueues::userInitiated(), QPointer<DocumentModel>(this),
        [urls = std::move(urls)] { return ConnectedMap::read(urls); },
        [this, promise](std::vector<ConnectedMap> read) {
            // Into the list as it is now: a map chosen again keeps its place.
            std::vector<ConnectedMap> maps = *connectedMaps_;
            for (auto& record : read) {
                const auto found = std::ranges::find(maps, record.url, &ConnectedMap::url);
                if (found != maps.end())
                    *found = std::move(record);
                else
                    maps.push_back(std::move(record));
            }
            setConnectedMaps(std::move(maps));
            setCategory(SidebarCategory::usedByMaps);
            promise->finish();
        },
        [promise] { promise->finish(); });
    return promise->future();
}

void DocumentModel::chooseMapsToCompare() {
    if (auto urls = ListedWADs::chooseMaps()) compareWithMaps(std::move(*urls));
}

void DocumentModel::disconnectMap(const fs::path& url) {
    std::vector<ConnectedMap> maps = *connectedMaps_;
    std::erase_if(maps, [&url](const ConnectedMap& map) { return map.url == url; });
    setConnectedMaps(std::move(maps));
}

QFuture<void> DocumentModel::reloadChangedMaps() {
    const Promise promise = startedPromise();
    if (connectedMaps_->empty()) {
        promise->finish();
        return promise->future();
    }
    runInBackground(
        WorkQueues::utility(), QPointer<DocumentModel>(this),
        [maps = connectedMaps_] {
            // Only a changed date is read again; two absent dates are equal.
            std::vector<ConnectedMap> reread;
            for (const auto& map : *maps) {
                if (ConnectedMap::modificationDate(map.url) != map.modified)
                    reread.push_back(ConnectedMap::read(map.url));
            }
            return reread;
        },
        [this, promise](std::vector<ConnectedMap> reread) {
            if (!reread.empty()) {
                // The maps connected now, in their order: one disconnected meanwhile does not come back.
                std::vector<ConnectedMap> maps = *connectedMaps_;
                for (auto& map : maps) {
                    const auto found = std::ranges::find(reread, map.url, &ConnectedMap::url);
                    if (found != reread.end()) map = *found;
                }
                setConnectedMaps(std::move(maps));
            }
            promise->finish();
        },
        [promise] { promise->finish(); });
    return promise->future();
}

void DocumentModel::watchMaps() {
    if (connectedMaps_->empty()) {
        mapWatcher_.reset();
        return;
    }
    const QPointer<DocumentModel> guard(this);
    // Made before the old watcher goes, so that no change between the two is missed.
    auto watcher = std::make_shared<MapWatcher>(urlsOf(*connectedMaps_), mapWatchDelay, [guard] {
        // Not from inside the watcher's own event: re-reading may end up replacing it.
        QMetaObject::invokeMethod(
            guard, [guard] {
                if (guard) guard->reloadChangedMaps();
            },
            Qt::QueuedConnection);
    });
    mapWatcher_ = std::move(watcher);
}

void DocumentModel::fileURLChangedForMaps() {
    if (!fileURL_) return;
    const auto remembered = mapsMemory().value(fileURL_);
    if (!remembered || remembered->isEmpty()) {
        // A WAD saved under a new name keeps its maps.
        if (connectedMaps_->empty()) return;
        QStringList paths;
        for (const auto& map : *connectedMaps_)
            paths.push_back(Text::fromPath(map.url));
        mapsMemory().set(paths, fileURL_);
        return;
    }
    std::vector<fs::path> urls;
    for (const QString& path : *remembered)
        urls.push_back(Text::toPath(path));
    const std::int64_t reconnection = ++mapsReconnections_;
    const Promise promise = startedPromise();
    mapsReconnection_ = promise->future();
    runInBackground(
        WorkQueues::utility(), QPointer<DocumentModel>(this),
        [urls = std::move(urls)] { return ConnectedMap::read(urls); },
        [this, promise, reconnection](std::vector<ConnectedMap> read) {
            // A later file's maps win over this one's.
            if (reconnection == mapsReconnections_) setConnectedMaps(std::move(read));
            promise->finish();
        },
        [promise] { promise->finish(); });
}

std::vector<radidu::Lump> DocumentModel::usedTextureLumps() const {
    std::vector<radidu::Lump> used;
    if (!mapUsage_) return used;
    for (const auto& lump : container_->lumps) {
        if (lump.payload().isMipTexture() && mapUsage_->isUsed(lump.name())) used.push_back(lump);
    }
    return used;
}

bool DocumentModel::hasUsedTextures() const {
    return mapUsage_ && std::ranges::any_of(container_->lumps, [this](const radidu::Lump& lump) {
               return lump.payload().isMipTexture() && mapUsage_->isUsed(lump.name());
           });
}

void DocumentModel::newWADWithUsedTextures() {
    std::vector<radidu::Lump> lumps = usedTextureLumps();
    if (lumps.empty()) return;
    const auto count = static_cast<int>(lumps.size());
    //: Undo action name: a new WAD made with the textures the maps use
    QString actionName = tr("Add %n Used Textures", nullptr, count);
    DocumentController::shared().newDocument(
        {WADDocument::InitialContent::Lumps{std::move(lumps), profile_, std::move(actionName)}});
}

void DocumentModel::addMissingTextures(const std::vector<LumpFromGame>& items) {
    if (items.empty()) return;
    std::vector<radidu::Lump> lumps = converted(items);
    const auto count = static_cast<int>(lumps.size());
    //: Undo action name: textures the maps use, copied from other WADs
    insert(std::move(lumps), tr("Add %n Missing Textures", nullptr, count));
}

} // namespace texelforge
