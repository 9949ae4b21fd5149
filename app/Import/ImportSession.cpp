/*
 * Runs one image import from the main thread, while the reading, converting and drawing run on
 * worker pools. load reads every source in parallel through ParallelRunner into Summary values,
 * then finishLoad builds named Items from them with makeItems and selects the first. The sheet
 * then edits names and options, and syncTransparentName keeps each see-through name in step with
 * its option. loadFullImage feeds a shared full-resolution read of one item into renderPreview's
 * conversion and drawing. convertAll turns all items into lumps, and loadAndConvertAll fuses
 * reading and converting, converting again only the items whose final name differs from the
 * guessed one.
 */
#include "Import/ImportSession.h"

#include "Import/ParallelRunner.h"
#include "Platform/Text.h"
#include "Platform/TreeRemoval.h"
#include "Support/Continuation.h"
#include "Support/WorkQueues.h"

#include "TexelforgeKit/Imaging/ImageBridge.h"
#include "TexelforgeKit/Text/LumpDescription.h"

#include "RADIdu/Games/NameMarkedTransparency.h"
#include "RADIdu/Validation/Issue.h"

#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>

namespace texelforge {

using radidu::UUID;
using texelforgekit::ImageBridge;

// The result of reading one source, produced on a worker and turned into an Item by makeItems.
struct ImportSession::Summary {
    // Unreadable for its size alone; nothing else is set then.
    bool tooLarge = false;
    std::optional<QImage> thumbnail;
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool hasAlpha = false;
    bool hasTransparentPixels = false;
};

namespace {

// Thumbnails are made at most this many pixels on a side.
constexpr std::int64_t thumbnailSide = 96;

// A source that is not Data is taken to be a File.
std::optional<QImage> loadPicture(const ImportSource& source, std::int64_t limit) {
    if (const auto* data = source.as<ImportSource::Data>()) return ImageBridge::loadImage(data->bytes, limit);
    return ImageBridge::loadImage(Text::fromPath(source.as<ImportSource::File>()->url), limit);
}

// The size the source declares; it flags pictures refused for their size and is reported in
// preference to the decoded size.
std::optional<texelforgekit::PixelSize> storedSize(const ImportSource& source) {
    if (const auto* data = source.as<ImportSource::Data>()) return ImageBridge::pixelSize(data->bytes);
    return ImageBridge::pixelSize(Text::fromPath(source.as<ImportSource::File>()->url));
}

QString sourceName(const ImportSource& source) {
    if (const auto* data = source.as<ImportSource::Data>()) return data->name;
    return Text::fromPath(source.as<ImportSource::File>()->url.filename());
}

// The name without its last extension: a file's, or a data source's own.
QString baseName(const ImportSource& source) {
    // For example, "wall.png" gives "wall" and "a.b.png" gives "a.b", since only the last
    // extension is removed.
    if (const auto* data = source.as<ImportSource::Data>())
        return Text::fromPath(Text::toPath(data->name).stem());
    return Text::fromPath(source.as<ImportSource::File>()->url.stem());
}

// A summary's size (the stored one, even when the decoded picture was reduced to the limit) and alpha.
template <typename Summary>
void describe(Summary& summary, const ImportSource& source, const radidu::RGBAImage& rgba) {
    // A picture stored at 8000×4000 but decoded smaller to fit the limit still reports 8000×4000.
    if (const auto size = storedSize(source)) {
        summary.width = size->width;
        summary.height = size->height;
    } else {
        summary.width = rgba.width;
        summary.height = rgba.height;
    }
    summary.hasAlpha = rgba.hasTransparency();
    summary.hasTransparentPixels = rgba.hasTransparentPixels();
}

std::string lowercased(const std::string& name) {
    // Lower-casing goes through QString for Unicode case rules; names are compared
    // case-insensitively throughout.
    return Text::toUTF8(Text::toQString(name).toLower());
}

} // namespace

ImportSession::ImportSession(Purpose purpose, ProfilePointer profile,
                             std::unordered_set<std::string> existingNames, radidu::ImportOptions defaults,
                             std::optional<std::filesystem::path> temporaryFolder, QObject* parent)
    : QObject(parent), purpose_(std::move(purpose)), profile_(std::move(profile)), converter_(profile_),
      rendering_(profile_), rules_(profile_->nameRules()), existingNames_(std::move(existingNames)),
      defaults_(std::move(defaults)), temporaryFolder_(std::move(temporaryFolder)),
      parallelWidth_(ParallelRunner::defaultWidth()) {}

ImportSession::~ImportSession() {
    // The temporary folder, if any, is removed only when the session is destroyed.
    if (temporaryFolder_) TreeRemoval::removePath(*temporaryFolder_);
}

std::int64_t ImportSession::decodeLimit() const {
    // For example, a game whose largest imported side is 1024 gives a decode limit of 4096.
    return 4 * profile_->maxImportDimension();
}

void ImportSession::setSelectedID(std::optional<UUID> id) {
    // An unchanged selection emits nothing.
    if (selectedID_ == id) return;
    selectedID_ = std::move(id);
    emit selectedIDChanged();
}

std::optional<std::size_t> ImportSession::indexOf(const UUID& id) const {
    // A linear search by id; gives none when no item has the id.
    const auto found =
        std::find_if(items_.begin(), items_.end(), [&](const Item& item) { return item.id == id; });
    if (found == items_.end()) return std::nullopt;
    return static_cast<std::size_t>(found - items_.begin());
}

std::optional<std::size_t> ImportSession::selectedIndex() const {
    return selectedID_ ? indexOf(*selectedID_) : std::nullopt;
}

void ImportSession::setUseSameSettingsForAll(bool same) {
    if (useSameSettingsForAll_ == same) return;
    useSameSettingsForAll_ = same;
    emit useSameSettingsForAllChanged();
}

void ImportSession::setSkippedCount(std::int64_t count) {
    if (skippedCount_ == count) return;
    skippedCount_ = count;
    emit loadingChanged();
}

void ImportSession::startLoading(std::vector<ImportSource> sources, std::optional<std::string> fixedName) {
    // The future is kept so that cancel() can reach this loading.
    loadTask_ = load(std::move(sources), std::move(fixedName));
}

QFuture<void> ImportSession::load(std::vector<ImportSource> sources, std::optional<std::string> fixedName) {
    // A separate promise is used, so waiters see completion only after finishLoad has built the
    // items.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto future = promise->future();
    // The sources are shared between the worker lambda and done, which keeps them alive until both
    // have finished.
    const auto shared = std::make_shared<const std::vector<ImportSource>>(std::move(sources));
    // The total is set before the first emission, so counters shown during loading have their
    // denominator.
    totalCount_ = static_cast<std::int64_t>(shared->size());
    emit loadingChanged();

    ParallelRunner::Pieces<std::optional<Summary>> pieces;
    pieces.work = [shared, limit = decodeLimit()](std::int64_t index) -> std::optional<Summary> {
        const ImportSource& source = (*shared)[static_cast<std::size_t>(index)];
        const auto picture = loadPicture(source, limit);
        // A failed decode counts as plain failure (none) unless the declared size exceeds the
        // decode bound; then a Summary marked tooLarge, with nothing else set, is returned.
        if (!picture) {
            const auto size = storedSize(source);
            if (!size || !ImageBridge::exceedsDecodeBound(*size)) return std::nullopt;
            Summary refused;
            refused.tooLarge = true;
            return refused;
        }
        const auto rgba = ImageBridge::rgbaImage(*picture);
        if (!rgba) return std::nullopt;
        Summary summary;
        describe(summary, source, *rgba);
        summary.thumbnail = ImageBridge::thumbnail(*picture, thumbnailSide);
        return summary;
    };
    pieces.progress = [this] {
        ++loadedCount_;
        emit loadingChanged();
    };
    // Cancelling the future returned by load stops further pieces.
    pieces.isCancelled = [promise] { return promise->isCanceled(); };
    pieces.done = [this, promise, shared, fixedName = std::move(fixedName)](
                      std::optional<std::vector<std::optional<Summary>>> results) {
        // Without results, or once cancelled, no items are made and isLoading stays true. The
        // promise is still finished, so waiters return.
        if (results && !promise->isCanceled()) finishLoad(*shared, std::move(*results), fixedName);
        promise->finish();
    };
    ParallelRunner::run(this, totalCount_, parallelWidth_, std::move(pieces));
    return future;
}

void ImportSession::finishLoad(const std::vector<ImportSource>& sources,
                               std::vector<std::optional<Summary>> results,
                               const std::optional<std::string>& fixedName) {
    auto made = makeItems(sources, std::move(results), fixedName);
    items_ = std::move(made.items);
    failedSources_ = std::move(made.failed);
    tooLargeSources_ = std::move(made.tooLarge);
    emit itemsChanged();
    // Selects the first item, or clears the selection when no source was readable.
    setSelectedID(items_.empty() ? std::nullopt : std::optional<UUID>(items_.front().id));
    // Loading ends only after the items and selection are set, so observers of loadingChanged
    // already see them.
    isLoading_ = false;
    emit loadingChanged();
}

ImportSession::MadeItems ImportSession::makeItems(const std::vector<ImportSource>& sources, std::vector<std::optional<Summary>> results,
                         const std::optional<std::string>& fixedName) const {
    // taken starts from the WAD's names and grows with each name given here, so no two items can
    // share a name. For example, two sources both called "wall.png" get two different names from
    // uniqueName.
    auto taken = existingNames_;
    const auto* transparency = profile_->transparencyByName();
    std::vector<Item> made;
    QStringList failed;
    QStringList tooLarge;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const ImportSource& source = sources[i];
        auto& summary = results[i];
        // A tooLarge source goes into both lists, so tooLarge is always a subset of failed.
        if (!summary || summary->tooLarge) {
            failed.push_back(sourceName(source));
            if (summary) tooLarge.push_back(sourceName(source));
            continue;
        }
        std::string name;
        std::optional<std::string> before;
        if (fixedName) {
            // A fixed name is used as given, neither sanitised nor made unique.
            name = *fixedName;
        } else {
            const std::string cleaned = rules_.sanitize(Text::toUTF8(baseName(source)));
            std::string candidate = cleaned;
            // The see-through name is tried only when the default options ask for transparency,
            // the picture has transparent pixels and the profile has a naming rule. before keeps
            // the plain name so that turning transparency off can restore it.
            if (defaults_.transparency && summary->hasTransparentPixels && transparency) {
                if (auto seeThrough = transparency->transparentName(cleaned);
                    seeThrough && *seeThrough != cleaned) {
                    candidate = *seeThrough;
                    before = cleaned;
                }
            }
            name = rules_.uniqueName(candidate, taken);
        }
        // The chosen name is reserved in lower case before before is made unique, so the
        // restorable name can't equal this item's own name.
        taken.insert(lowercased(name));
        if (before) before = rules_.uniqueName(*before, taken);

        Item item;
        item.source = source;
        item.sourceName = sourceName(source);
        if (const auto* file = source.as<ImportSource::File>()) item.folder = file->folder;
        // The thumbnail is moved out of the results, which are not used afterwards.
        item.thumbnail = std::move(summary->thumbnail);
        item.width = summary->width;
        item.height = summary->height;
        item.hasAlpha = summary->hasAlpha;
        item.hasTransparentPixels = summary->hasTransparentPixels;
        item.name = std::move(name);
        // Every item starts with the session's default options.
        item.options = defaults_;
        item.nameBeforeTransparency = std::move(before);
        made.push_back(std::move(item));
    }
    return {std::move(made), std::move(failed), std::move(tooLarge)};
}

void ImportSession::remove(const UUID& id) {
    // The last remaining item is never removed.
    if (items_.size() < 2) return;
    const auto index = indexOf(id);
    if (!index) return;
    const bool wasSelected = selectedID_ == id;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(*index));
    emit itemsChanged();
    // The selection moves to the item now at the removed index, or to the last one. For example,
    // removing index 2 of 3 items selects index min(2, 1) = 1.
    if (wasSelected) setSelectedID(items_[std::min(*index, items_.size() - 1)].id);
}

void ImportSession::setName(std::string name, const UUID& id) {
    const auto index = indexOf(id);
    if (!index) return;
    Item& item = items_[*index];
    item.name = std::move(name);
    // Forgetting the earlier name keeps a later transparency toggle from overwriting the name the
    // user typed.
    item.nameBeforeTransparency.reset();
    emit itemsChanged();
}

bool ImportSession::canBeTransparent(const Item& item) const {
    if (!item.hasTransparentPixels) return false;
    // A replacement keeps its name, so it can be transparent only when that name already
    // classifies as transparent. Adding needs a see-through name from the profile's rule.
    if (!purpose_.isAdd()) return profile_->classify(item.name) == radidu::SurfaceKind::transparent;
    const auto* transparency = profile_->transparencyByName();
    return transparency && transparency->transparentName(item.name).has_value();
}

void ImportSession::updateOptions(const std::function<void(radidu::ImportOptions&)>& change) {
    const auto selected = selectedIndex();
    if (!selected) return;
    // With the same settings for all, the change is applied to a copy of the selected item's
    // options, and that copy replaces every item's options, not just the changed field.
    if (useSameSettingsForAll_) {
        radidu::ImportOptions options = items_[*selected].options;
        change(options);
        for (std::size_t i = 0; i < items_.size(); ++i) {
            items_[i].options = options;
            syncTransparentName(i);
        }
    } else {
        change(items_[*selected].options);
        syncTransparentName(*selected);
    }
    emit itemsChanged();
}

void ImportSession::syncTransparentName(std::size_t index) {
    Item& item = items_[index];
    // Names follow transparency only when adding, and only for items with transparent pixels.
    if (!purpose_.isAdd() || !item.hasTransparentPixels) return;
    if (item.options.transparency) {
        const auto* transparency = profile_->transparencyByName();
        if (!transparency) return;
        const auto seeThrough = transparency->transparentName(item.name);
        // A name that is already the see-through form is left alone.
        if (!seeThrough || *seeThrough == item.name) return;
        // Taken names are the WAD's plus every other item's, so the new name clashes with neither.
        auto taken = existingNames_;
        for (const Item& other : items_) {
            if (other.id != item.id) taken.insert(lowercased(other.name));
        }
        item.nameBeforeTransparency = item.name;
        item.name = rules_.uniqueName(*seeThrough, taken);
    } else if (item.nameBeforeTransparency) {
        // Restores the earlier name and clears it in one step, so a second toggle off does
        // nothing.
        item.name = *std::exchange(item.nameBeforeTransparency, std::nullopt);
    }
}

std::optional<QString> ImportSession::nameProblem(const Item& item) const {
    if (!purpose_.isAdd()) return std::nullopt;
    // Only the first rule problem is reported.
    if (const auto problems = rules_.problems(item.name); !problems.empty())
        return texelforgekit::LumpDescription::message(
            radidu::Issue::Kind{radidu::Issue::Kind::Name{problems.front()}});
    const std::string lower = lowercased(item.name);
    // The name is in use if it matches, case-insensitively, a WAD name or another item's name.
    const bool used =
        existingNames_.contains(lower) || std::any_of(items_.begin(), items_.end(), [&](const Item& other) {
            return other.id != item.id && lowercased(other.name) == lower;
        });
    if (used) return tr("This name is already used.");
    return std::nullopt;
}

bool ImportSession::canImport() const {
    if (items_.empty() || isConverting_) return false;
    // nameProblem() for every item, with the names counted once: the sheet asks on every keystroke, and
    // comparing each name with all the others grows with the square of a large folder.
    std::unordered_map<std::string, std::int64_t> uses;
    if (purpose_.isAdd()) {
        for (const Item& item : items_)
            ++uses[lowercased(item.name)];
    }
    return std::all_of(items_.begin(), items_.end(), [&](const Item& item) {
        if (purpose_.isAdd()) {
            if (!rules_.problems(item.name).empty()) return false;
            const std::string lower = lowercased(item.name);
            // A count above 1 means another item has the same lower-cased name.
            if (existingNames_.contains(lower) || uses[lower] > 1) return false;
        }
        // Both purposes need a target size that the item's options accept.
        return converter_.targetSize(item.width, item.height, item.options).has_value();
    });
}

QFuture<std::optional<ImportSession::FullImage>> ImportSession::loadFullImage(const UUID& id) {
    // The stored full image is returned at once when it is for this id.
    if (fullImage_ && fullImage_->id == id)
        return QtFuture::makeReadyFuture(std::optional<FullImage>(*fullImage_));
    const auto index = indexOf(id);
    if (!index) return QtFuture::makeReadyFuture(std::optional<FullImage>());
    // A running read for the same id is reused. Asking for another id replaces the task, so at
    // most one read is tracked.
    if (!fullImageTask_ || fullImageTask_->id != id) {
        // The previous read goes on; its result is simply not for the selection any more.
        auto read = QtConcurrent::run(
            &WorkQueues::userInitiated(),
            [source = items_[*index].source, limit = decodeLimit(), id]() -> std::optional<FullImage> {
                auto picture = loadPicture(source, limit);
                if (!picture) return std::nullopt;
                auto rgba = ImageBridge::rgbaImage(*picture);
                if (!rgba) return std::nullopt;
                return FullImage{id, std::move(*picture),
                                 std::make_shared<const radidu::RGBAImage>(std::move(*rgba))};
            });
        fullImageTask_ = FullImageTask{id, read};
    }
    auto promise = std::make_shared<QPromise<std::optional<FullImage>>>();
    promise->start();
    // Each caller gets its own promise, chained onto the shared read.
    Continuation::whenFinished(fullImageTask_->future, this,
                               [this, id, promise](const QFuture<std::optional<FullImage>>& read) {
                                   std::optional<FullImage> full;
                                   // A read that finished without a result counts as none.
                                   if (read.resultCount() > 0) full = read.result();
                                   // The result is stored only if the item is still selected when
                                   // the read finishes.
                                   if (full && selectedID_ == id) {
                                       fullImage_ = full;
                                       emit fullImageChanged();
                                   }
                                   promise->addResult(std::move(full));
                                   promise->finish();
                               });
    return promise->future();
}

QFuture<void> ImportSession::renderPreview(const UUID& id) {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto future = promise->future();
    Continuation::whenFinished(
        loadFullImage(id), this, [this, id, promise](const QFuture<std::optional<FullImage>>& read) {
            const auto index = indexOf(id);
            // With no picture, or when the item was removed meanwhile, the preview is left as it
            // is.
            if (read.resultCount() == 0 || !read.result() || !index) {
                promise->finish();
                return;
            }
            struct Rendered {
                std::optional<QImage> image;
                std::int64_t colors = 0;
            };
            auto render = QtConcurrent::run(
                &WorkQueues::userInitiated(),
                [rgba = read.result()->rgba, name = items_[*index].name, options = items_[*index].options,
                 converter = converter_, rendering = rendering_]() -> Rendered {
                    const auto texture = converter.convert(*rgba, name, options);
                    if (!texture || texture->mips.empty()) return {};
                    Rendered rendered;
                    // Only level 0 is drawn, in the surface kind the profile gives for the name.
                    rendered.image = rendering.image(*texture, converter.profile().classify(name), 0);
                    if (!rendered.image) return {};
                    if (const auto pixels = texture->mips.front().pixelArray()) {
                        // Counts the distinct palette indices used in level 0. For example, pixels
                        // 0, 5, 5 and 255 give 3.
                        std::array<bool, 256> used{};
                        for (const std::uint8_t pixel : *pixels)
                            used[pixel] = true;
                        rendered.colors = std::count(used.begin(), used.end(), true);
                    }
                    return rendered;
                });
            Continuation::whenFinished(render, this, [this, id, promise](const QFuture<Rendered>& drawn) {
                // A newer render was asked for meanwhile.
                if (promise->isCanceled()) {
                    promise->finish();
                    return;
                }
                // The item may have been removed while drawing.
                if (const auto at = indexOf(id)) {
                    Item& item = items_[*at];
                    const Rendered rendered = drawn.resultCount() > 0 ? drawn.result() : Rendered{};
                    item.preview = rendered.image;
                    // A count is kept only alongside an image, so a failed render clears both.
                    item.previewColors =
                        rendered.image ? std::optional<std::int64_t>(rendered.colors) : std::nullopt;
                    emit itemsChanged();
                }
                promise->finish();
            });
        });
    return future;
}

void ImportSession::cancel() {
    // The flag is also checked when convertAll finishes, so a cancel drops its lumps.
    isCancelled_ = true;
    if (loadTask_) loadTask_->cancel();
    if (convertTask_) convertTask_->cancel();
}

QFuture<std::optional<std::vector<radidu::Lump>>> ImportSession::convertAll() {
    using Lumps = std::optional<std::vector<radidu::Lump>>;
    auto promise = std::make_shared<QPromise<Lumps>>();
    promise->start();
    auto future = promise->future();
    isConverting_ = true;
    convertedCount_ = 0;
    emit convertingChanged();

    struct Job {
        ImportSource source;
        std::string name;
        radidu::ImportOptions options;
    };
    // The jobs are a snapshot of the items, so edits made during conversion don't change it.
    auto jobs = std::make_shared<std::vector<Job>>();
    jobs->reserve(items_.size());
    for (const Item& item : items_)
        jobs->push_back({item.source, item.name, item.options});

    // The runner watches this inner task, which cancel() reaches through convertTask_; cancelling
    // the returned future does not reach it.
    auto task = std::make_shared<QPromise<void>>();
    task->start();
    convertTask_ = task->future();

    ParallelRunner::Pieces<std::optional<radidu::Lump>> pieces;
    pieces.work = [jobs = std::shared_ptr<const std::vector<Job>>(jobs), converter = converter_,
                   limit = decodeLimit()](std::int64_t index) -> std::optional<radidu::Lump> {
        const Job& job = (*jobs)[static_cast<std::size_t>(index)];
        const auto picture = loadPicture(job.source, limit);
        if (!picture) return std::nullopt;
        const auto rgba = ImageBridge::rgbaImage(*picture);
        if (!rgba) return std::nullopt;
        auto texture = converter.convert(*rgba, job.name, job.options);
        if (!texture) return std::nullopt;
        return radidu::Lump(job.name, std::move(*texture));
    };
    pieces.progress = [this] {
        ++convertedCount_;
        emit convertingChanged();
    };
    pieces.isCancelled = [task] { return task->isCanceled(); };
    pieces.done = [this, promise, task](std::optional<std::vector<std::optional<radidu::Lump>>> results) {
        // The task is finished and isConverting cleared before the lumps are delivered, whether or
        // not the conversion was cancelled.
        task->finish();
        isConverting_ = false;
        emit convertingChanged();
        Lumps lumps;
        // Items that gave no lump are skipped; without results, or once cancelled, the result is
        // none.
        if (results && !isCancelled_) {
            lumps.emplace();
            for (auto& lump : *results) {
                if (lump) lumps->push_back(std::move(*lump));
            }
        }
        promise->addResult(std::move(lumps));
        promise->finish();
    };
    ParallelRunner::run(this, static_cast<std::int64_t>(jobs->size()), parallelWidth_, std::move(pieces));
    return future;
}

QFuture<std::optional<std::vector<radidu::Lump>>> ImportSession::loadAndConvertAll(std::vector<ImportSource> sources) {
    using Lumps = std::optional<std::vector<radidu::Lump>>;
    auto promise = std::make_shared<QPromise<Lumps>>();
    promise->start();
    auto future = promise->future();
    const auto shared = std::make_shared<const std::vector<ImportSource>>(std::move(sources));
    totalCount_ = static_cast<std::int64_t>(shared->size());
    isConverting_ = true;
    emit loadingChanged();
    emit convertingChanged();

    // The names when every picture is read and none is see-through.
    std::vector<std::optional<Summary>> plain(shared->size(), Summary{});
    auto guessed = std::make_shared<std::vector<std::string>>();
    // No summary is empty, so guessed has one name per source in source order.
    for (const auto& item : makeItems(*shared, std::move(plain), std::nullopt).items)
        guessed->push_back(item.name);

    struct Read {
        Summary summary;
        std::optional<radidu::Lump> lump;
    };
    ParallelRunner::Pieces<std::optional<Read>> pieces;
    // Each picture is converted at once under its guessed name with the default options.
    pieces.work = [shared, guessed, converter = converter_, options = defaults_,
                   limit = decodeLimit()](std::int64_t index) -> std::optional<Read> {
        const auto i = static_cast<std::size_t>(index);
        const ImportSource& source = (*shared)[i];
        const auto picture = loadPicture(source, limit);
        if (!picture) return std::nullopt;
        const auto rgba = ImageBridge::rgbaImage(*picture);
        if (!rgba) return std::nullopt;
        Read read;
        describe(read.summary, source, *rgba);
        if (auto texture = converter.convert(*rgba, (*guessed)[i], options))
            read.lump.emplace((*guessed)[i], std::move(*texture));
        return read;
    };
    // Each finished piece counts as both read and converted.
    pieces.progress = [this] {
        ++loadedCount_;
        ++convertedCount_;
        emit loadingChanged();
        emit convertingChanged();
    };
    pieces.isCancelled = [promise] { return promise->isCanceled(); };
    pieces.done = [this, promise, shared, guessed](std::optional<std::vector<std::optional<Read>>> results) {
        Lumps lumps;
        if (results && !promise->isCanceled()) {
            std::vector<std::optional<Summary>> summaries;
            summaries.reserve(results->size());
            for (const auto& read : *results)
                summaries.push_back(read ? std::optional(read->summary) : std::nullopt);
            // The real summaries replace the guess; failed sources and see-through names can
            // change the final names.
            finishLoad(*shared, std::move(summaries), std::nullopt);
            // The items are the sources read, in order.
            lumps.emplace();
            std::size_t next = 0;
            for (const Item& item : items_) {
                // Items are the successful reads in source order, so unread sources are skipped to
                // stay in step. For example, with sources A, B and C and B unreadable, item C
                // matches result 2.
                while (!(*results)[next])
                    ++next;
                auto& read = *(*results)[next++];
                // If the final name differs from the guessed one, the picture is read and
                // converted again here, with the item's name and options.
                if (item.name == (*guessed)[next - 1]) {
                    // Converted under this very name (or failing under it, as it would again).
                    if (read.lump) lumps->push_back(std::move(*read.lump));
                    continue;
                }
                const auto picture = loadPicture(item.source, decodeLimit());
                const auto rgba = picture ? ImageBridge::rgbaImage(*picture) : std::nullopt;
                auto texture = rgba ? converter_.convert(*rgba, item.name, item.options) : std::nullopt;
                if (texture) lumps->push_back(radidu::Lump(item.name, std::move(*texture)));
            }
        }
        // Converting ends before the lumps are delivered; isLoading was already cleared by
        // finishLoad.
        isConverting_ = false;
        emit convertingChanged();
        promise->addResult(std::move(lumps));
        promise->finish();
    };
    ParallelRunner::run(this, totalCount_, parallelWidth_, std::move(pieces));
    return future;
}

} // namespace texelforge
