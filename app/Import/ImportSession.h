#pragma once
// One running image import: the pictures read so far with the texture name and conversion settings of
// each, the selected one, the counters shown while reading and converting, and the full picture and
// converted preview of the selected picture. A main-thread object held by std::shared_ptr; it needs no
// window (the command-line actions run it under a plain QCoreApplication). Decoding, converting and
// drawing run on the user-initiated pool on copies of what they need; their results come back to the main
// thread, and nothing comes back to a session that is gone. Each group of fields has one signal, emitted
// on every change of the group. When the session goes, it removes its temporary folder, never following a
// link. Throws nothing.

#include "Import/ImportSource.h"

#include "TexelforgeKit/Rendering/TextureRendering.h"

#include "RADIdu/Games/GameProfileRegistry.h"
#include "RADIdu/Games/NameRules.h"
#include "RADIdu/Imaging/ImportOptions.h"
#include "RADIdu/Imaging/TextureConverter.h"
#include "RADIdu/Model/Lump.h"
#include "RADIdu/Model/RGBAImage.h"
#include "RADIdu/Model/UUID.h"

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace texelforge {

class ImportSession : public QObject {
    Q_OBJECT

public:
    using ProfilePointer = radidu::GameProfileRegistry::ProfilePointer;

    // New textures, or the image of one texture replaced.
    struct Purpose {
        // The texture whose image is replaced; none for adding.
        std::optional<radidu::UUID> replacing;

        static Purpose add() { return {}; }
        static Purpose replace(radidu::UUID id) { return {id}; }
        bool isAdd() const { return !replacing; }
        bool operator==(const Purpose&) const = default;
    };

    // One readable picture.
    struct Item {
        radidu::UUID id;
        ImportSource source;
        // A file's name with its extension; a data source's name.
        QString sourceName;
        // The folder path the file collection found a file under; none for files given directly and data.
        std::optional<QString> folder;
        // At most 96 pixels on its longer side.
        std::optional<QImage> thumbnail;
        // As stored, its orientation applied; the decoded size when the picture states none.
        std::int64_t width = 0;
        std::int64_t height = 0;
        // Some alpha below 255; some below 128.
        bool hasAlpha = false;
        bool hasTransparentPixels = false;
        // UTF-8, as the name rules take it.
        std::string name;
        radidu::ImportOptions options;
        // The picture as converted and drawn for the game, and the palette indices its level 0 uses; none
        // until rendered.
        std::optional<QImage> preview;
        std::optional<std::int64_t> previewColors;
        // The name before the game's see-through name was given; none otherwise.
        std::optional<std::string> nameBeforeTransparency;
    };

    // The selected item's picture, read at the decode limit. Shares its pixels when copied.
    struct FullImage {
        radidu::UUID id;
        QImage original;
        std::shared_ptr<const radidu::RGBAImage> rgba;
    };

    ImportSession(Purpose purpose, ProfilePointer profile, std::unordered_set<std::string> existingNames,
                  radidu::ImportOptions defaults,
                  std::optional<std::filesystem::path> temporaryFolder = std::nullopt,
                  QObject* parent = nullptr);
    ~ImportSession() override;
    ImportSession(const ImportSession&) = delete;
    ImportSession& operator=(const ImportSession&) = delete;

    const radidu::UUID& id() const { return id_; }
    const Purpose& purpose() const { return purpose_; }
    const radidu::GameProfile& profile() const { return *profile_; }
    const ProfilePointer& profilePointer() const { return profile_; }
    const radidu::TextureConverter& converter() const { return converter_; }
    // The game's rendering at gamma 1, without light, outside a decal WAD.
    const texelforgekit::TextureRendering& rendering() const { return rendering_; }
    const radidu::NameRules& rules() const { return rules_; }
    // Lower-cased, as the WAD had them when the session was made.
    const std::unordered_set<std::string>& existingNames() const { return existingNames_; }
    const radidu::ImportOptions& defaults() const { return defaults_; }
    const std::optional<std::filesystem::path>& temporaryFolder() const { return temporaryFolder_; }

    // Every read of a picture asks for at most this many pixels on its longer side: 4 × the game's
    // largest imported side.
    std::int64_t decodeLimit() const;

    const std::vector<Item>& items() const { return items_; }
    const std::optional<radidu::UUID>& selectedID() const { return selectedID_; }
    void setSelectedID(std::optional<radidu::UUID> id);
    // The position of the selected item; none when no item has the selected id.
    std::optional<std::size_t> selectedIndex() const;
    bool useSameSettingsForAll() const { return useSameSettingsForAll_; }
    void setUseSameSettingsForAll(bool same);

    // Reading: the group of `loadingChanged`.
    bool isLoading() const { return isLoading_; }
    std::int64_t totalCount() const { return totalCount_; }
    std::int64_t loadedCount() const { return loadedCount_; }
    // The names of the sources that could not be read, in source order.
    const QStringList& failedSources() const { return failedSources_; }
    // Those of them that declare more pixels than any picture is decoded with (ImageBridge::maxDecodedBytes).
    const QStringList& tooLargeSources() const { return tooLargeSources_; }
    // Files the file collection left out as no importable picture.
    std::int64_t skippedCount() const { return skippedCount_; }
    void setSkippedCount(std::int64_t count);

    // Converting: the group of `convertingChanged`.
    bool isConverting() const { return isConverting_; }
    std::int64_t convertedCount() const { return convertedCount_; }

    const std::optional<FullImage>& fullImage() const { return fullImage_; }
    bool isCancelled() const { return isCancelled_; }

    // At most this many pictures are read or converted at once; ParallelRunner::defaultWidth() unless set
    // (one at a time, for comparing).
    int parallelWidth() const { return parallelWidth_; }
    void setParallelWidth(int width) { parallelWidth_ = width; }

    // Starts `load` as the session's own loading task, which cancel() reaches.
    void startLoading(std::vector<ImportSource> sources, std::optional<std::string> fixedName = std::nullopt);
    // Reads every source in parallel, then makes the items in source order, names them (the fixed name as
    // it is, for a replacement) and selects the first. Finishes on the main thread; cancelling the returned
    // future (or cancel() for the loading task) ends the reading after the next picture and changes
    // nothing. A session is loaded once.
    QFuture<void> load(std::vector<ImportSource> sources,
                       std::optional<std::string> fixedName = std::nullopt);

    // Removes the item unless it is the last one; a removed selection moves to the item now at its place,
    // or to the last.
    void remove(const radidu::UUID& id);
    // Takes the name as given and forgets the name before transparency; nameProblem() judges it.
    void setName(std::string name, const radidu::UUID& id);
    // Whether the see-through option can apply to the item.
    bool canBeTransparent(const Item& item) const;
    // Applies the change to the selected item, or, with the same settings for all, gives every item the
    // selected item's whole changed options; then each changed item's see-through name follows its option.
    void updateOptions(const std::function<void(radidu::ImportOptions&)>& change);
    // What is wrong with the item's name; none when nothing is, and always none for a replacement.
    std::optional<QString> nameProblem(const Item& item) const;
    // Items, none of them converting, each with a good name and a size its options can import.
    bool canImport() const;

    // The item's picture read again at the decode limit; one shared read per item. Stored as fullImage()
    // while the item is still selected. Finishes on the main thread, with none when the item is gone or its
    // picture can't be read.
    QFuture<std::optional<FullImage>> loadFullImage(const radidu::UUID& id);
    // Converts the full picture with the item's current name and options and draws level 0 as the preview,
    // with the number of palette indices it uses. Cancelling the returned future drops the result.
    QFuture<void> renderPreview(const radidu::UUID& id);

    // Marks the session cancelled and cancels the loading and the conversion; the full-picture reads go on.
    void cancel();
    // Converts every item, in parallel, with the name and options it has now, into new lumps of the
    // session's game: the lumps in item order, items that give none left out; none once cancelled.
    // Finishes on the main thread. Cancelling the returned future doesn't stop the conversion.
    QFuture<std::optional<std::vector<radidu::Lump>>> convertAll();
    // load() and then convertAll() in one, for a caller that shows no sheet and changes nothing between
    // them: the same items (without thumbnails), failures and lumps, with every picture read once.
    // Pictures are converted as they are read, under the names they get when none fails and none is
    // see-through; the few whose name turns out otherwise are converted again.
    QFuture<std::optional<std::vector<radidu::Lump>>> loadAndConvertAll(std::vector<ImportSource> sources);

signals:
    void itemsChanged();
    void selectedIDChanged();
    void useSameSettingsForAllChanged();
    // isLoading, totalCount, loadedCount, failedSources, tooLargeSources, skippedCount.
    void loadingChanged();
    // isConverting, convertedCount.
    void convertingChanged();
    void fullImageChanged();

private:
    struct Summary;

    std::optional<std::size_t> indexOf(const radidu::UUID& id) const;
    void finishLoad(const std::vector<ImportSource>& sources, std::vector<std::optional<Summary>> results,
                    const std::optional<std::string>& fixedName);
    // The items of the sources that were read (in order, named), the names of those that were not, and of
    // those among them that were too large to read.
    struct MadeItems {
        std::vector<Item> items;
        QStringList failed;
        QStringList tooLarge;
    };
    MadeItems makeItems(const std::vector<ImportSource>& sources, std::vector<std::optional<Summary>> results,
                        const std::optional<std::string>& fixedName) const;
    // The see-through name of the item at `index` follows its transparency option.
    void syncTransparentName(std::size_t index);

    radidu::UUID id_;
    Purpose purpose_;
    ProfilePointer profile_;
    radidu::TextureConverter converter_;
    texelforgekit::TextureRendering rendering_;
    radidu::NameRules rules_;
    std::unordered_set<std::string> existingNames_;
    radidu::ImportOptions defaults_;
    std::optional<std::filesystem::path> temporaryFolder_;
    std::vector<Item> items_;
    std::optional<radidu::UUID> selectedID_;
    bool useSameSettingsForAll_ = true;
    QStringList failedSources_;
    QStringList tooLargeSources_;
    std::int64_t skippedCount_ = 0;
    bool isLoading_ = true;
    bool isConverting_ = false;
    std::int64_t totalCount_ = 0;
    std::int64_t loadedCount_ = 0;
    std::int64_t convertedCount_ = 0;
    std::optional<FullImage> fullImage_;
    struct FullImageTask {
        radidu::UUID id;
        QFuture<std::optional<FullImage>> future;
    };
    std::optional<FullImageTask> fullImageTask_;
    std::optional<QFuture<void>> loadTask_;
    std::optional<QFuture<void>> convertTask_;
    bool isCancelled_ = false;
    int parallelWidth_;
};

} // namespace texelforge
