#include "Maps/ListedWADs.h"

#include "Document/DocumentController.h"
#include "Document/DocumentModel.h"
#include "Document/OpenDocuments.h"
#include "Maps/FilePanel.h"
#include "Platform/Text.h"
#include "Support/AppSettings.h"

#include "RADIdu/Games/UnicodeText.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <unordered_set>

namespace texelforge::ListedWADs {

namespace fs = std::filesystem;

namespace {

QString translated(const char* text) {
    return QCoreApplication::translate("ListedWADs", text);
}

void sharedControllerOpener(const fs::path& file) {
    try {
        DocumentController::shared().openDocument(file);
    } catch (...) {
        // The application's own opener reports failures; this stand-in has nobody to tell.
    }
}

Opener& opener() {
    static Opener function;
    return function;
}

void openFile(const fs::path& file) {
    if (opener())
        opener()(file);
    else
        sharedControllerOpener(file);
}

std::string lowercased(std::string_view text) {
    return radidu::UnicodeText::lowercased(text);
}

// The panel asking where a listed WAD is; none when cancelled.
std::optional<fs::path> askFor(const std::string& name, const ConnectedMap& map) {
    FilePanel::Question question;
    //: Message of the panel that asks where a map's WAD is. First: the WAD's name; second: the map's file name
    question.message = translated("Where is “%1”? “%2” was built with it.")
                           .arg(Text::toQString(name), Text::fromPath(map.url.filename()));
    //: Button of the panel that asks where a map's WAD is
    question.acceptLabel = translated("Open");
    //: File type filter of the panel that asks where a map's WAD is
    question.nameFilters = {translated("WAD files (*.wad *.WAD)"), translated("All files (*)")};
    question.start = gameFolder();
    const auto files = FilePanel::ask(question);
    if (files.empty()) return std::nullopt;
    return files.front();
}

} // namespace

void setOpener(Opener function) {
    opener() = std::move(function);
}

std::optional<fs::path> gameFolder() {
    const QVariant stored = AppSettings::store().value(gameFolderKey);
    if (stored.typeId() != QMetaType::QString) return std::nullopt;
    return Text::toPath(stored.toString());
}

std::map<std::string, std::string> rememberedLocations() {
    const QVariant stored = AppSettings::store().value(locationsKey);
    if (stored.typeId() != QMetaType::QVariantMap) return {};
    std::map<std::string, std::string> locations;
    const QVariantMap entries = stored.toMap();
    for (auto entry = entries.constBegin(); entry != entries.constEnd(); ++entry) {
        if (entry->typeId() != QMetaType::QString) return {};
        locations.emplace(Text::toUTF8(entry.key()), Text::toUTF8(entry->toString()));
    }
    return locations;
}

WADLocator locator() {
    return WADLocator{rememberedLocations(), gameFolder(), 4, 3};
}

std::vector<Listed> listed(const std::shared_ptr<const std::vector<ConnectedMap>>& maps) {
    std::vector<Listed> result;
    if (!maps) return result;
    std::unordered_set<std::string> keys;
    for (const auto& connected : *maps) {
        if (!connected.map) continue;
        // Points into the shared list, keeping all of it alive.
        const std::shared_ptr<const ConnectedMap> map(maps, &connected);
        for (const auto& path : connected.map->wadPaths) {
            if (keys.insert(WADLocator::key(path)).second) result.push_back({path, map});
        }
    }
    return result;
}

const std::vector<Listed>& listed(const DocumentModel& model) {
    return model.listedWADs();
}

bool isOpen(const std::string& path, const OpenDocuments& openDocuments) {
    const std::string key = WADLocator::key(path);
    for (const DocumentModel* model : openDocuments.models()) {
        const auto& file = model->fileURL();
        if (file && lowercased(file->filename().string()) == key) return true;
    }
    return false;
}

void open(const DocumentModel& model, const OpenDocuments& openDocuments) {
    const WADLocator found = locator();
    // Taken before anything opens: opening runs on, and a panel lets the user change the maps.
    const std::vector<Listed> wads = listed(model);
    for (const auto& wad : wads) {
        if (isOpen(wad.path, openDocuments)) continue;
        open(wad.path, *wad.map, found.locate(wad.path, wad.map->url));
    }
}

void open(const std::string& path, const ConnectedMap& map, const std::optional<fs::path>& url) {
    const std::string name = WADLocator::fileName(path);
    if (url) return openFile(*url);
    const auto picked = askFor(name, map);
    if (!picked) return;
    if (lowercased(picked->filename().string()) == lowercased(name)) remember(*picked, name);
    openFile(*picked);
}

void remember(const fs::path& file, const std::string& name) {
    QVariantMap entries;
    for (const auto& [key, location] : rememberedLocations())
        entries.insert(Text::toQString(key), Text::toQString(location));
    entries.insert(Text::toQString(lowercased(name)), Text::fromPath(file));
    AppSettings::store().setValue(locationsKey, entries);
}

std::optional<std::vector<fs::path>> chooseMaps() {
    FilePanel::Question question;
    question.message = translated("Choose the maps that use this WAD’s textures.");
    //: Button of the open panel of File ▸ Compare with Maps…
    question.acceptLabel = translated("Compare");
    //: File type filter of the panel choosing maps to compare
    question.nameFilters = {translated("Maps (*.bsp *.BSP *.map *.MAP *.rmf *.RMF)"), translated("All files (*)")};
    question.multipleFiles = true;
    auto files = FilePanel::ask(question);
    if (files.empty()) return std::nullopt;
    return files;
}

} // namespace texelforge::ListedWADs
