#include "Transfer/ExportController.h"

#include "Document/DocumentModel.h"
#include "Platform/Text.h"
#include "Style/Beep.h"
#include "Style/WindowModal.h"
#include "Support/AppSettings.h"
#include "Support/HookSlot.h"
#include "Support/WorkQueues.h"
#include "Transfer/ExportNaming.h"
#include "Transfer/ExportProgress.h"

#include "TexelforgeKit/Imaging/ImageBridge.h"

#include "RADIdu/Formats/WADError.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <unordered_map>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace texelforge::ExportController {

namespace fs = std::filesystem;
using radidu::Lump;

namespace {

// The context lupdate gives the texts of this namespace.
QString tr(const char* text, const char* comment = nullptr, int n = -1) {
    return QCoreApplication::translate("texelforge::ExportController", text, comment, n);
}

HookSlot<Hooks>& hookSlot() {
    static HookSlot<Hooks> slot;
    return slot;
}

Hooks hooks() {
    return hookSlot().get();
}

// What encoding gave for one level: its PNG, or why not.
struct Level {
    enum class Outcome { png, unreadable, noImage };
    Outcome outcome = Outcome::png;
    QByteArray png;
};

// The levels of one texture up to and including the first that failed.
using Encoded = std::vector<Level>;

std::int64_t levelCount(const radidu::MipTexture& texture, bool includeMips) {
    return includeMips ? static_cast<std::int64_t>(texture.mips.size()) : 1;
}

Encoded encode(const Lump& lump, const texelforgekit::TextureRendering& rendering, bool includeMips) {
    Encoded levels;
    const auto* texture = lump.mipTexture();
    if (!texture) return levels;
    const auto kind = rendering.profile().classify(lump.facts());
    // The palette may be read from the file too: a texture whose file changed draws black, so it fails.
    const bool intact = lump.isReadable();
    const auto count = levelCount(*texture, includeMips);
    for (std::int64_t level = 0; level < count; ++level) {
        const auto& stored = texture->mips[static_cast<std::size_t>(level)];
        auto pixels = intact ? stored.pixelArray() : std::nullopt;
        if (!pixels) {
            levels.push_back({Level::Outcome::unreadable, {}});
            break;
        }
        // The pixels just read, so that drawing reads nothing again and never draws zeros in their place.
        radidu::MipTexture read = *texture;
        read.mips[static_cast<std::size_t>(level)] =
            radidu::IndexedImage(stored.width(), stored.height(), std::move(*pixels));
        const auto rgba = rendering.rgba(read, kind, level);
        auto image = texelforgekit::ImageBridge::qImage(rgba);
        // An opaque picture goes without its alpha channel: a quarter less to compress, the same pixels.
        if (image && !rgba.hasTransparency()) image = image->convertToFormat(QImage::Format_RGB888);
        auto png = image && !image->isNull() ? texelforgekit::ImageBridge::pngData(*image) : std::nullopt;
        if (!png) {
            levels.push_back({Level::Outcome::noImage, {}});
            break;
        }
        levels.push_back({Level::Outcome::png, std::move(*png)});
    }
    return levels;
}

// Encodes textures ahead of the writer on a pool. The writer takes them in order; one not started yet it
// encodes itself, so that a busy pool (or a pool of one thread, the writer's own) never stalls it.
class Pipeline : public std::enable_shared_from_this<Pipeline> {
public:
    Pipeline(std::vector<Lump> lumps, texelforgekit::TextureRendering rendering, bool includeMips)
        : lumps_(std::move(lumps)), rendering_(std::move(rendering)), includeMips_(includeMips),
          states_(lumps_.size(), State::waiting), results_(lumps_.size()) {}

    void submit(QThreadPool& pool, std::size_t index) {
        if (index >= lumps_.size() || !lumps_[index].mipTexture()) return;
        pool.start([self = shared_from_this(), index] { self->encodeIfWaiting(index); });
    }

    // The encoded levels of the texture at `index`, once; encoding them here when no thread has started.
    // While another thread encodes them, the writer encodes one still waiting before `end` rather than
    // wait idle.
    Encoded take(std::size_t index, std::size_t end) {
        if (claim(index)) return encode(lumps_[index], rendering_, includeMips_);
        end = std::min(end, lumps_.size());
        for (;;) {
            std::size_t other = end;
            {
                std::unique_lock lock(mutex_);
                if (states_[index] == State::done) return std::move(results_[index]);
                for (std::size_t later = index + 1; later < end && other == end; ++later)
                    if (states_[later] == State::waiting && lumps_[later].mipTexture()) other = later;
                if (other == end) {
                    ready_.wait(lock, [&] { return states_[index] == State::done; });
                    return std::move(results_[index]);
                }
                states_[other] = State::encoding;
            }
            store(other, encode(lumps_[other], rendering_, includeMips_));
        }
    }

    // The writer stopped: what is still waiting is never encoded, and what is in flight is dropped.
    void abandon() {
        const std::lock_guard lock(mutex_);
        abandoned_ = true;
    }

private:
    enum class State { waiting, encoding, done };

    bool claim(std::size_t index) {
        const std::lock_guard lock(mutex_);
        if (abandoned_ || states_[index] != State::waiting) return false;
        states_[index] = State::encoding;
        return true;
    }

    void encodeIfWaiting(std::size_t index) {
        if (claim(index)) store(index, encode(lumps_[index], rendering_, includeMips_));
    }

    void store(std::size_t index, Encoded encoded) {
        const std::lock_guard lock(mutex_);
        if (!abandoned_) results_[index] = std::move(encoded);
        states_[index] = State::done;
        ready_.notify_all();
    }

    const std::vector<Lump> lumps_;
    const texelforgekit::TextureRendering rendering_;
    const bool includeMips_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<State> states_;
    std::vector<Encoded> results_;
    bool abandoned_ = false;
};

std::error_code lastError() {
    return {errno, std::generic_category()};
}

// Writes all of `data` to a new file at `path`; removes it again when the write fails.
std::error_code writeNew(int descriptor, const fs::path& path, const QByteArray& data, const Hooks& hooks) {
    std::error_code error;
    if (hooks.writeFault)
        if (const int fault = hooks.writeFault(path)) error = {fault, std::generic_category()};
    const char* bytes = data.constData();
    auto left = static_cast<std::size_t>(data.size());
    while (!error && left > 0) {
        const ssize_t written = ::write(descriptor, bytes, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            error = lastError();
        } else {
            bytes += written;
            left -= static_cast<std::size_t>(written);
        }
    }
    if (::close(descriptor) != 0 && !error && errno != EINTR) error = lastError();
    // No truncated picture stays behind.
    if (error) ::unlink(path.c_str());
    return error;
}

// Creates the file under the first free name for `fileName` and writes the PNG into it. A name taken
// between the search and the creation moves on to the next free one. `path` ends as the name tried last.
std::error_code createPNG(const fs::path& folder, const std::string& fileName, const QByteArray& data,
                          fs::path& path, const Hooks& hooks) {
    for (;;) {
        if (hooks.beforeCreate) hooks.beforeCreate(path);
        const int descriptor =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor >= 0) return writeNew(descriptor, path, data, hooks);
        const auto error = lastError();
        if (error.value() == EINTR) continue;
        if (error.value() != EEXIST) return error;
        const auto next = ExportNaming::available(folder / fileName);
        // The search sees the name as free while creating says it is taken: give up rather than loop.
        if (next == path) return error;
        path = next;
    }
}

} // namespace

QString Failure::description() const {
    return std::visit([](const auto& e) { return e.errorDescription(); }, error);
}

QString panelTitle(const std::vector<Lump>& textures) {
    if (textures.size() == 1)
        return tr("Choose a folder for “%1.png”.").arg(Text::toQString(textures.front().name()));
    return tr("Choose a folder for %n PNG files.", nullptr, static_cast<int>(textures.size()));
}

QString mipLevelsTitle(std::int64_t mipLevels) {
    //: Export panel; the number is the smallest mip level
    return tr("Also export mip levels 1–%1 (name_mip1.png …)").arg(mipLevels - 1);
}

Failures write(const std::vector<Lump>& lumps, const fs::path& folder, bool includeMips,
               const texelforgekit::TextureRendering& rendering,
               const std::function<bool(std::int64_t, std::int64_t)>& report, QThreadPool* pool) {
    const Hooks installed = hooks();
    const auto pipeline = std::make_shared<Pipeline>(lumps, rendering, includeMips);
    // Enough in flight to keep every thread busy, few enough to hold little memory.
    const std::size_t ahead =
        pool ? static_cast<std::size_t>(std::max(2, 2 * std::max(1, pool->maxThreadCount()))) : 0;
    for (std::size_t i = 0; pool && i < std::min(ahead, lumps.size()); ++i)
        pipeline->submit(*pool, i);

    Failures failures;
    const auto count = static_cast<std::int64_t>(lumps.size());
    for (std::size_t index = 0; index < lumps.size(); ++index) {
        if (pool) pipeline->submit(*pool, index + ahead);
        const Lump& lump = lumps[index];
        const auto* texture = lump.mipTexture();
        if (!texture) continue;
        const Encoded encoded = pipeline->take(index, index + ahead + 1);
        const auto levels = levelCount(*texture, includeMips);
        for (std::int64_t level = 0; level < levels; ++level) {
            const std::string fileName = ExportNaming::fileName(lump.name(), level);
            fs::path path = ExportNaming::available(folder / fileName);
            const Level& made = encoded[static_cast<std::size_t>(level)];
            std::optional<std::variant<DocumentError, FileError>> error;
            if (made.outcome == Level::Outcome::unreadable) {
                error.emplace(DocumentError(radidu::WADError::unreadable(lump.name())));
            } else if (made.outcome == Level::Outcome::noImage) {
                error.emplace(FileError(FileError::Kind::write, path));
            } else if (const auto code = createPNG(folder, fileName, made.png, path, installed)) {
                error.emplace(FileError(FileError::Kind::write, path, code));
            }
            if (error) {
                failures.push_back({lump.name(), std::move(*error)});
                break;
            }
        }
        if (report && report(static_cast<std::int64_t>(index) + 1, count)) break;
    }
    pipeline->abandon();
    return failures;
}

void setHooksForTesting(Hooks hooks) {
    hookSlot().set(std::move(hooks));
}

// The window side

namespace {

std::vector<Lump> mipTextures(const std::vector<radidu::UUID>& ids, const DocumentModel& model) {
    std::unordered_map<radidu::UUID, const Lump*> byID;
    for (const auto& lump : model.container().lumps)
        byID.emplace(lump.id(), &lump);
    std::vector<Lump> textures;
    for (const auto& id : ids) {
        const auto found = byID.find(id);
        if (found != byID.end() && found->second->mipTexture()) textures.push_back(*found->second);
    }
    return textures;
}

void showFailures(const Failures& failures, QWidget* window) {
    QMessageBox* alert = WindowModal::makeAlert(
        window,
        //: Texture export: how many failed; the first one's reason follows
        tr("%n textures could not be exported.", nullptr, static_cast<int>(failures.size())),
        //: Texture export failure: the texture and the reason
        tr("“%1”: %2").arg(Text::toQString(failures.front().name), failures.front().description()));
    WindowModal::present(*alert, window);
}

} // namespace

void run(const std::vector<radidu::UUID>& ids, DocumentModel& model, QWidget* window) {
    std::vector<Lump> textures = mipTextures(ids, model);
    if (textures.empty() || model.exportProgress()) return Beep::sound();

    auto* panel = new QFileDialog(window);
    panel->setObjectName(QStringLiteral("exportPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's own panel, so that the checkbox can join its layout.
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setFileMode(QFileDialog::Directory);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setWindowTitle(panelTitle(textures));
    panel->setLabelText(QFileDialog::Accept, tr("Export"));

    auto* accessory = new QWidget(panel);
    auto* row = new QHBoxLayout(accessory);
    row->setContentsMargins(20, 0, 20, 10);
    auto* mips = new QCheckBox(mipLevelsTitle(model.profile().mipLevels()), accessory);
    mips->setObjectName(QStringLiteral("exportAllMips"));
    mips->setChecked(AppSettings::store().boolValue(exportAllMipsKey, false));
    row->addWidget(mips);
    row->addStretch(1);
    if (auto* grid = qobject_cast<QGridLayout*>(panel->layout()))
        grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
    else if (panel->layout())
        panel->layout()->addWidget(accessory);

    QObject::connect(panel, &QFileDialog::finished, panel,
                     [panel, mips, textures = std::move(textures), guard = QPointer<DocumentModel>(&model),
                      sheetWindow = QPointer<QWidget>(window)](int result) {
                         const QStringList chosen = panel->selectedFiles();
                         if (result != QDialog::Accepted || chosen.isEmpty() || !guard) return;
                         AppSettings::store().setValue(exportAllMipsKey, mips->isChecked());
                         start(textures, Text::toPath(chosen.front()), mips->isChecked(), *guard,
                               sheetWindow);
                     });
    WindowModal::present(*panel, window);
    if (const Hooks installed = hooks(); installed.panelOpened) installed.panelOpened(*panel);
}

void start(std::vector<Lump> lumps, const fs::path& folder, bool includeMips, DocumentModel& model,
           QWidget* window) {
    if (model.exportProgress()) return Beep::sound();
    std::erase_if(lumps, [](const Lump& lump) { return !lump.mipTexture(); });
    const texelforgekit::TextureRendering rendering = model.rendering();

    //: Texture export in progress
    auto progress =
        ExportProgress::make(tr("Exporting %n textures…", nullptr, static_cast<int>(lumps.size())));
    model.setExportProgress(progress);
    progress->run<Failures>(
        [lumps = std::move(lumps), folder, includeMips, rendering](ExportProgress::Reporter& reporter) {
            return write(
                lumps, folder, includeMips, rendering,
                [&reporter](std::int64_t done, std::int64_t total) { return reporter.report(done, total); },
                &WorkQueues::userInitiated());
        },
        [guard = QPointer<DocumentModel>(&model), window = QPointer<QWidget>(window),
         owner = progress.get()](ExportProgress::Result<Failures> result) {
            if (guard && guard->exportProgress().get() == owner) guard->setExportProgress(nullptr);
            if (!result.succeeded() || result.value().empty()) return;
            showFailures(result.value(), window);
        });
}

} // namespace texelforge::ExportController
