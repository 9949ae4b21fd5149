#pragma once
// The WADs the connected maps list: each once (by its key, the lower-cased file name), whether a window
// has it open, opening them (found by the locator, or asked for with an open panel), and where the user
// pointed to one, remembered under "listedWADLocations" so that the locator finds it next time. Also the
// game folder setting and the open panel that chooses maps to compare. The panels go through FilePanel;
// opening goes through one function, which the application points at its document windows. Main thread
// only; throws nothing.

#include "Maps/ConnectedMap.h"
#include "Maps/WADLocator.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace texelforge {

class DocumentModel;
class OpenDocuments;

namespace ListedWADs {

// The settings kept here: lower-cased WAD file name to the path the user picked for it, and the game folder.
inline const QString locationsKey = QStringLiteral("listedWADLocations");
inline const QString gameFolderKey = QStringLiteral("mapsGameFolder");

// A WAD path as a map writes it, with the map that lists it: shared with the model's list of maps, since
// a map may list thousands of WADs.
struct Listed {
    std::string path;
    std::shared_ptr<const ConnectedMap> map;
    bool operator==(const Listed& other) const {
        return path == other.path && (map == other.map || (map && other.map && *map == *other.map));
    }
};

// Opens a WAD in a window, or raises the window that has it open.
using Opener = std::function<void(const std::filesystem::path&)>;

// Null puts back the shared document controller, whose failures go unreported.
void setOpener(Opener opener);

// The path stored under "mapsGameFolder"; none when no text is stored.
std::optional<std::filesystem::path> gameFolder();
// The dictionary stored under "listedWADLocations"; empty when absent or not a dictionary of texts.
std::map<std::string, std::string> rememberedLocations();
// A locator over the remembered locations and the game folder, 4 parent levels, a game-folder depth of 3.
WADLocator locator();

// The WADs the maps list, in map order and then each map's order; the first path of a key wins, with its
// map. Maps that could not be read list nothing.
std::vector<Listed> listed(const std::shared_ptr<const std::vector<ConnectedMap>>& maps);
// The same for the model's connected maps, made once for each list of maps and kept by the model.
const std::vector<Listed>& listed(const DocumentModel& model);
// Whether any open window (the asking one included) has a file of that WAD's name.
bool isOpen(const std::string& path, const OpenDocuments& openDocuments);
// Opens every listed WAD no window has open: found ones at once, the others asked for one after the other.
void open(const DocumentModel& model, const OpenDocuments& openDocuments);
// Opens the WAD at `url`, or asks where it is when there is none; a picked file of the WAD's name is
// remembered for it.
void open(const std::string& path, const ConnectedMap& map, const std::optional<std::filesystem::path>& url);
// Remembers the file picked for the WAD named `name` (stored lower-cased). Never removes an entry.
void remember(const std::filesystem::path& file, const std::string& name);

// The panel choosing the maps to compare (several, of the three kinds); none when cancelled.
std::optional<std::vector<std::filesystem::path>> chooseMaps();

} // namespace ListedWADs

} // namespace texelforge
