#pragma once
// Writes textures of a window as PNG files into a folder the user picks: each texture as name.png and, on
// request, each of its mip levels as name_mip1.png and so on. A name already taken moves on to "name 2.png"
// and onward, and every file is created exclusively, so nothing is ever replaced, not even a file that
// appears between the search for a free name and the write. The export runs under the window's
// ExportProgress; textures that fail are reported in one alert at the end. Rendering and PNG encoding run
// ahead on the thread pool a few textures at a time, while names are chosen, files written and progress
// reported one texture after another in the given order, as a serial export would. Main thread, but for
// write(); throws nothing (failures are counted, not thrown).

#include "Document/DocumentError.h"
#include "Platform/FileError.h"

#include "TexelforgeKit/Rendering/TextureRendering.h"

#include "RADIdu/Model/Lump.h"
#include "RADIdu/Model/UUID.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

class QFileDialog;
class QThreadPool;
class QWidget;

namespace texelforge {

class DocumentModel;

namespace ExportController {

// A texture that could not be exported, and why.
struct Failure {
    std::string name;
    std::variant<DocumentError, FileError> error;

    QString description() const;
};
using Failures = std::vector<Failure>;

// The settings key of the mip-level checkbox.
inline const QString exportAllMipsKey = QStringLiteral("exportAllMips");

// The panel's title and its checkbox's text.
QString panelTitle(const std::vector<radidu::Lump>& textures);
QString mipLevelsTitle(std::int64_t mipLevels);

// Exports the window's mip textures of these ids, in their order: beeps when none is left or an export
// runs, else asks for a folder in a panel (window-modal on `window`, application-modal without one) and
// starts the export when one is chosen.
void run(const std::vector<radidu::UUID>& ids, DocumentModel& model, QWidget* window);

// Starts the background export into the folder under a new progress in the model, unless an export runs
// (a beep); the model's rendering is taken now. Once done the progress is dropped and failures, if any,
// are shown in an alert.
void start(std::vector<radidu::Lump> lumps, const std::filesystem::path& folder, bool includeMips,
           DocumentModel& model, QWidget* window);

// The background work: writes the PNG files, reports after each texture and stops after the texture in
// hand once cancelled. Encodes ahead on `pool` (on this thread alone without one). Any thread.
Failures write(const std::vector<radidu::Lump>& lumps, const std::filesystem::path& folder, bool includeMips,
               const texelforgekit::TextureRendering& rendering,
               const std::function<bool(std::int64_t done, std::int64_t total)>& report, QThreadPool* pool);

// For tests: called with the panel once it is open; with each path just before the file is created there;
// and before each write, with an errno to fail it (0 to go on). Empty to remove.
struct Hooks {
    std::function<void(QFileDialog&)> panelOpened;
    std::function<void(const std::filesystem::path&)> beforeCreate;
    std::function<int(const std::filesystem::path&)> writeFault;
};
void setHooksForTesting(Hooks hooks);

} // namespace ExportController

} // namespace texelforge
