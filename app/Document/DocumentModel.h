#pragma once
// The main-thread model of one document window: the working container, the game and rendering settings,
// the selection, the sidebar filter, the search text and sort order, the derived lists and counts, the
// findings, the per-texture statistics, the per-file memories, the thumbnail cache, the command channels
// to the window's views, and the requests that open sheets and alerts. Views read it and call its
// setters; each observed property has one signal, emitted only when an assigned value differs (where a
// value has no equality, on every assignment) unless its setter says otherwise. Background work takes
// copies and hands its results back here, where a stale result is dropped. Main thread only; only
// rename() throws (RenameError).

#include "Browser/ThumbnailCache.h"
#include "ContactSheet/ContactSheetController.h"
#include "ContactSheet/ContactSheetRequest.h"
#include "Document/CommandChannel.h"
#include "Document/FileWatcher.h"
#include "Document/GridCommand.h"
#include "Document/GridSortOrder.h"
#include "Document/InspectorCommand.h"
#include "Document/PendingInsertion.h"
#include "Document/PerWADMemory.h"
#include "Document/RenameError.h"
#include "Document/SidebarCategory.h"
#include "Document/WADDocument.h"
#include "Document/WindowCommand.h"
#include "Import/ImportSource.h"
#include "Import/MapImport.h"
#include "Import/MapNote.h"
#include "Maps/ConnectedMap.h"
#include "Maps/ListedWADs.h"
#include "Transfer/LumpPromiseProvider.h"

#include "TexelforgeKit/Ordering/NameRanks.h"
#include "TexelforgeKit/Ordering/TextureCategory.h"
#include "TexelforgeKit/Rendering/TextureRendering.h"

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Formats/MapUsage.h"
#include "RADIdu/Games/AnimationIndex.h"
#include "RADIdu/Games/GameProfileRegistry.h"
#include "RADIdu/Model/TextureContainer.h"
#include "RADIdu/Validation/Issue.h"
#include "RADIdu/Validation/Validator.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUndoStack>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class QClipboard;
class QMimeData;

namespace texelforge {

class ContainerReplacement;
class ExportProgress;
class ImportSession;
class MapWatcher;

class DocumentModel : public QObject {
    Q_OBJECT

public:
    using ProfilePointer = radidu::GameProfileRegistry::ProfilePointer;
    using FormatPointer = radidu::FormatRegistry::FormatPointer;
    using Selection = std::set<radidu::UUID>;
    using IssueMap = radidu::Validator::IssueMap;
    using FullbrightIssues = std::unordered_map<radidu::UUID, radidu::Issue>;
    using Counts = std::map<SidebarCategory, std::int64_t>;

    // What drawn textures depend on besides the textures: views draw again when it changes.
    struct DisplayKey {
        std::string profileID;
        double gamma = 1.0;
        bool decalWAD = false;
        bool operator==(const DisplayKey&) const = default;
    };

    // A texture of another game converted for a missing texture, reused while its source is unchanged.
    struct MissingConversion {
        radidu::Lump source;
        std::string fromGame;
        std::string toGame;
        radidu::Lump converted;
    };

    static constexpr std::int64_t thumbnailByteLimit = 134'217'728;
    static constexpr std::int64_t memoryLimit = filesRemembered;
    // Up to this many textures are counted or validated at once on the main thread; more go to the
    // background.
    static constexpr std::size_t synchronousCountLimit = 8;

    explicit DocumentModel(std::shared_ptr<WADDocument> document, QObject* parent = nullptr);
    ~DocumentModel() override;
    DocumentModel(const DocumentModel&) = delete;
    DocumentModel& operator=(const DocumentModel&) = delete;

    // Per-file memories every window shares, made on first use.
    static PerWADMemory<double>& viewGammaMemory();
    static PerWADMemory<QStringList>& mapsMemory();
    // The contact-sheet gamma of each file, for paper and for the screen.
    static PerWADMemory<double>& contactSheetGammaMemory();
    static PerWADMemory<double>& contactSheetScreenGammaMemory();

    const std::shared_ptr<WADDocument>& document() const { return document_; }

    // Held weakly: the window owns it.
    QUndoStack* undoManager() const { return undoManager_; }
    void setUndoManager(QUndoStack* undoManager) { undoManager_ = undoManager; }

    const radidu::GameProfile& profile() const { return *profile_; }
    const ProfilePointer& profilePointer() const { return profile_; }
    const radidu::TextureContainerFormat& format() const { return *format_; }
    const FormatPointer& formatPointer() const { return format_; }

    const texelforgekit::TextureRendering& rendering() const { return rendering_; }
    void setRendering(texelforgekit::TextureRendering rendering);

    ThumbnailCache& thumbnails() { return *thumbnails_; }
    // The last hand-over of thumbnails to lumps that came back from disk; replaced, never cancelled.
    QFuture<void> thumbnailMove() const { return thumbnailMove_; }

    const radidu::TextureContainer& container() const { return *container_; }
    // The same value, shared.
    const WADDocument::ContainerPointer& sharedContainer() const { return container_; }
    // Stores the container only; the edit and reload operations rebuild what follows from it.
    void setContainer(radidu::TextureContainer container);

    // The one step every edit goes through: installs `container` here and in the document object, notes
    // converted textures, rebuilds the derived state with validation and, while the window's undo stack
    // exists, records the step under `actionName` (already translated). Undoing it installs `previous`
    // again and reveals what came back; redoing reinstalls `container` and reveals that. An equal container
    // is a step too. The step holds the window's own values, never copies: `previous`, when it is the
    // container shown, is the one the step before installed.
    void replaceContainer(radidu::TextureContainer container, radidu::TextureContainer previous,
                          const QString& actionName);
    // A container that came from disk (a reload, or the lumps moved onto the file just saved), not
    // undoable. What was computed for a lump that kept its identity and value is carried over to the new
    // value, thumbnails included.
    void replaceContainerOutsideUndo(radidu::TextureContainer container);
    // Selects the textures of `to` that are new or changed against `from` and shown, and asks the browser
    // to reveal the first of them; nothing when none shows.
    void revealChanges(const radidu::TextureContainer& from, const radidu::TextureContainer& to);

    // Switches the window to another game's rules: every per-texture result goes, and everything is
    // validated again. The same game does nothing at all.
    void setProfile(ProfilePointer profile);

    const Selection& selection() const { return selection_; }
    // A different selection also recounts fullbright pixels.
    void setSelection(Selection selection);

    SidebarCategory category() const { return category_; }
    // Refilters on every assignment, also of the same category.
    void setCategory(SidebarCategory category);
    const QString& searchText() const { return searchText_; }
    // Refilters on every assignment, also of the same text.
    void setSearchText(QString text);
    GridSortOrder sortOrder() const { return sortOrder_; }
    // Re-sorts on every assignment, also of the same order.
    void setSortOrder(GridSortOrder order);
    bool sortAscending() const { return sortAscending_; }
    // Re-sorts only on a change.
    void setSortAscending(bool ascending);
    bool groupsAnimations() const { return groupsAnimations_; }
    // Re-sorts only on a change.
    void setGroupsAnimations(bool groups);

    bool isInspectorPresented() const { return isInspectorPresented_; }
    void setInspectorPresented(bool presented);
    // Whether the window shows its sidebar; a window state like the inspector's, never saved.
    bool isSidebarPresented() const { return isSidebarPresented_; }
    void setSidebarPresented(bool presented);

    const std::optional<PendingInsertion>& pendingInsertion() const { return pendingInsertion_; }
    // Notifies on every assignment: an insertion has no equality.
    void setPendingInsertion(std::optional<PendingInsertion> insertion);

    CommandChannel<GridCommand>& gridCommands() { return *gridCommands_; }
    CommandChannel<InspectorCommand>& inspectorCommands() { return *inspectorCommands_; }
    CommandChannel<WindowCommand>& windowCommands() { return *windowCommands_; }

    const std::shared_ptr<ImportSession>& importSession() const { return importSession_; }
    // Compared by identity.
    void setImportSession(std::shared_ptr<ImportSession> session);
    const std::optional<QString>& importAlert() const { return importAlert_; }
    void setImportAlert(std::optional<QString> alert);
    const std::optional<MapNote>& mapNote() const { return mapNote_; }
    // Notifies on every assignment: a note has no equality.
    void setMapNote(std::optional<MapNote> note);
    bool isImportPanelPresented() const { return isImportPanelPresented_; }
    void setImportPanelPresented(bool presented);
    const std::optional<radidu::UUID>& replaceImageRequest() const { return replaceImageRequest_; }
    void setReplaceImageRequest(std::optional<radidu::UUID> id);
    const std::optional<radidu::UUID>& replaceImageTarget() const { return replaceImageTarget_; }
    void setReplaceImageTarget(std::optional<radidu::UUID> id) { replaceImageTarget_ = id; }

    const std::optional<ContactSheetRequest>& contactSheetRequest() const { return contactSheetRequest_; }
    void setContactSheetRequest(std::optional<ContactSheetRequest> request);
    const std::optional<ContactSheetController::GammaChoice>& contactSheetGamma() const {
        return contactSheetGamma_;
    }
    void setContactSheetGamma(std::optional<ContactSheetController::GammaChoice> choice) {
        contactSheetGamma_ = choice;
    }
    const std::optional<ContactSheetController::GammaChoice>& contactSheetScreenGamma() const {
        return contactSheetScreenGamma_;
    }
    void setContactSheetScreenGamma(std::optional<ContactSheetController::GammaChoice> choice) {
        contactSheetScreenGamma_ = choice;
    }

    const std::shared_ptr<ExportProgress>& exportProgress() const { return exportProgress_; }
    // Compared by identity.
    void setExportProgress(std::shared_ptr<ExportProgress> progress);

    const std::optional<std::filesystem::path>& fileURL() const { return fileURL_; }
    // A different file brings, in this order, its remembered gamma, its game, the decal flag, its maps and
    // the watching of the file.
    void setFileURL(std::optional<std::filesystem::path> url);

    const std::vector<ConnectedMap>& connectedMaps() const { return *connectedMaps_; }
    // The WADs the connected maps list (see ListedWADs::listed), made once for each list of maps: the
    // menus and the sidebar ask on every refresh.
    const std::vector<ListedWADs::Listed>& listedWADs() const;
    // A different list recomputes the map usage and refilters; when maps were added, removed or reordered
    // (not only read again) it also remembers their files for the WAD's file and watches them again.
    void setConnectedMaps(std::vector<ConnectedMap> maps);
    const std::shared_ptr<MapWatcher>& mapWatcher() const { return mapWatcher_; }
    void setMapWatcher(std::shared_ptr<MapWatcher> watcher) { mapWatcher_ = std::move(watcher); }
    const std::optional<radidu::MapUsage>& mapUsage() const { return mapUsage_; }

    // Map connections and comparison. Maps are read off the main thread (user-initiated to compare, utility
    // to re-read and reconnect); each result is merged here into the list as it is then, unless the model
    // has gone. The futures finish after that step (cancelled when the model went first).

    // Reads the maps and connects them: a map connected already is replaced in place, a new one appended;
    // then the window shows the textures the maps use.
    QFuture<void> compareWithMaps(std::vector<std::filesystem::path> urls);
    // The map panel, then a comparison with what was chosen; nothing when cancelled.
    void chooseMapsToCompare();
    // Removes every connected map of that file.
    void disconnectMap(const std::filesystem::path& url);
    // Reads again the connected maps whose modification dates changed; a map disconnected meanwhile stays
    // gone. Nothing is assigned when no date changed.
    QFuture<void> reloadChangedMaps();
    // The last reconnection of the maps remembered for the window's file.
    QFuture<void> mapsReconnection() const { return mapsReconnection_; }
    // The mip textures, in container order, that a connected map uses (every frame of a used animation).
    std::vector<radidu::Lump> usedTextureLumps() const;
    // Whether there is one, without copying them.
    bool hasUsedTextures() const;
    // A new window holding the used textures, in this window's game; nothing when none is used.
    void newWADWithUsedTextures();

    double viewGamma() const { return viewGamma_; }
    // The gamma is held to 0.5…1 first (a value that is not a number counts as 1), whoever gives it: a
    // file's memory or a carried gamma may hold anything. A different gamma goes to the document object,
    // for the next save, and to the file's memory (1.0 forgets the file).
    void setViewGamma(double gamma);
    static constexpr double lowestViewGamma = 0.5;
    static constexpr double highestViewGamma = 1.0;
    static double heldViewGamma(double gamma);

    std::set<radidu::UUID>& pendingConversion() { return pendingConversion_; }
    PerWADMemory<QString>& gameMemory() { return gameMemory_; }
    const std::optional<QString>& conversionNote() const { return conversionNote_; }
    void setConversionNote(std::optional<QString> note);
    std::unordered_map<radidu::UUID, MissingConversion>& missingConversions() { return missingConversions_; }

    // The other games the container's format can hold, in registry order.
    std::vector<ProfilePointer> otherGames() const;
    // Opens a new window holding this WAD's textures converted to `target`, through the new-window
    // hand-off; nothing for the window's own game or an empty WAD.
    void newWAD(const ProfilePointer& target);
    // The user's choice of game: kept by the document (for saves), remembered for the file and written to
    // its game tag, then applied.
    void chooseGame(const ProfilePointer& game);
    // Writes the chosen game to the file's tag again (an own save replaced the file).
    void tagFileWithChosenGame();
    // Writes the document's chosen game onto the file's tag, as a save writes, off the main thread
    // (DocumentController::writeGameTag).
    void writeGameTag();
    // Settles the game when the window's file changes from `old`: a game chosen for the document stays and
    // is recorded for the file; a first file follows its tag, else the game remembered for it; a moved
    // file keeps everything. Tags or memories naming a game the format cannot hold are ignored.
    void fileURLChangedForGame(const std::optional<std::filesystem::path>& old);
    // A lump of another game as this window's game would show it (the missing textures of a map
    // comparison, found in other open WADs); converted once while the lump and both games stay.
    radidu::Lump inThisGame(const radidu::Lump& lump, const ProfilePointer& from);
    // After an edit: tells how many of the textures converted from another game came in or changed.
    void noteConversion(const radidu::TextureContainer& old, const radidu::TextureContainer& current);

    // The filtered and sorted lumps the browsers show; written only by refreshVisible().
    const std::vector<radidu::Lump>& visibleLumps() const { return visibleLumps_; }
    // Raised on every assignment of the visible list, also of an equal one; not observed.
    std::int64_t visibleLumpsVersion() const { return visibleLumpsVersion_; }

    const IssueMap& issues() const { return issues_; }
    // Raised on every assignment of the findings, also of equal ones.
    std::int64_t issuesVersion() const { return issuesVersion_; }
    const radidu::AnimationIndex& animations() const { return animations_; }
    const Counts& counts() const { return counts_; }
    bool isValidated() const { return isValidated_; }
    const FullbrightIssues& fullbrightIssues() const { return fullbrightIssues_; }
    // The findings the inspector lists for a lump: its validation findings and its fullbright finding,
    // errors first.
    std::vector<radidu::Issue> issuesShown(const radidu::UUID& id) const;
    // Whether a background validation batch is still registered.
    bool isValidating() const { return !validationTasks_.empty(); }
    // Runs `then` on the main thread once no background validation is registered: at once when none is,
    // else after the last one ends (batches started meanwhile are waited for too). Dropped with the model.
    void validationFinished(std::function<void()> then);

    // Background results made under an earlier game are dropped by this.
    std::int64_t profileGeneration() const { return profileGeneration_; }

    DisplayKey displayKey() const;
    // The rendering for the screen: the view gamma and no preview light when the gamma is not 1.
    texelforgekit::TextureRendering displayRendering() const;

    // The visible lumps that are selected, in display order.
    std::vector<radidu::Lump> selectedLumps() const;
    // Exactly one lump selected, and it is a mip texture.
    bool singleSelectedTexture() const;
    std::int64_t textureCount() const;
    // The lower-cased names of the container's lumps.
    std::unordered_set<std::string> existingNames() const;

    // Rebuilds, in this order, the animation index, the findings (once validation has been asked for),
    // the counts, the map usage, the visible list and the selection's fullbright findings.
    void refreshDerived(bool validate);
    // Filters the container by category and search text, sorts, and narrows the selection to what shows.
    void refreshVisible();
    // The lumps in the window's sort order and direction.
    std::vector<radidu::Lump> sorted(std::vector<radidu::Lump> lumps);
    // Ranks of every lump's name and animation group, kept while the ids, names and game stay.
    const texelforgekit::NameRanks& nameRanks();
    // Brings the fullbright findings up to date for the selection: at once for up to 8 uncounted lumps,
    // else in the background, dropping a result that a newer count, another game or the model's end made
    // stale.
    void countFullbrights();

    // The number of palette indices the texture's level 0 uses; none for a lump without a texture.
    std::optional<std::int64_t> colorCount(const radidu::Lump& lump);
    // Whether the texture is drawn as a decal: only see-through textures of a decal WAD can be.
    bool isDecal(const radidu::Lump& lump);

    // Editing, clipboard and repairs. Every edit is one undoable step under a translated action name.

    // A lump with the game it comes from; no game counts as the window's own.
    struct LumpFromGame {
        radidu::Lump lump;
        ProfilePointer game;
    };
    // Takes the sources of beginImport() in place of the import itself: a hook for tests of its callers.
    using ImportEntry = std::function<void(std::vector<ImportSource>, std::optional<std::filesystem::path>)>;

    // Inserts copies of the lumps (new ids) as one step. Names that clash, ignoring case, with the WAD or
    // with an earlier lump of the list wait in `pendingInsertion` for the user's answers; an insertion
    // that was still waiting is cancelled then. The completion gets the number inserted or replaced, or
    // none when cancelled.
    void insert(std::vector<radidu::Lump> lumps, const QString& actionName,
                PendingInsertion::Completion completion = nullptr);
    // The answer to the first unanswered conflict, or to all remaining ones; the last answer finishes.
    void resolveConflict(ConflictChoice choice, bool applyToAll);
    // Drops the waiting insertion and tells its completion so; nothing while none waits.
    void cancelInsertion();
    // What a new window was made with: its game is chosen, then its lumps are added.
    void add(WADDocument::InitialContent content);
    // The lumps as this window's game holds them, marked as converted; unchanged for no game or the own.
    std::vector<radidu::Lump> converted(const std::vector<radidu::Lump>& lumps, const ProfilePointer& game);
    // The same for lumps each of their own game, one conversion per game; in the items' order.
    std::vector<radidu::Lump> converted(const std::vector<LumpFromGame>& items);
    // Textures the maps use, found in other WADs, converted from their games and added as one step (name
    // conflicts go to the conflict sheet); nothing for none.
    void addMissingTextures(const std::vector<LumpFromGame>& items);
    // What would refuse the name for that lump; none when it is fine.
    std::optional<RenameError> renameProblem(const radidu::UUID& id, const std::string& name) const;
    // Throws RenameError and changes nothing when the name is refused; an unknown id or the same name
    // does nothing.
    void rename(const radidu::UUID& id, const std::string& name);
    void deleteLumps(const std::set<radidu::UUID>& ids);
    // Copies the selected and shown lumps among `ids` under new unique names, at the end, and selects them.
    void duplicate(const std::set<radidu::UUID>& ids);

    // Copy: the selected lumps shown, in display order, captured now and encoded only when asked for.
    // False (and the clipboard untouched) when none is selected or one can no longer be read, which
    // raises the alert naming it.
    bool writeSelection(QClipboard& clipboard);
    // Copy, then removes the lumps copied, as one step.
    void cutSelection(QClipboard& clipboard);
    // Texture records first; else picture files and folders; else picture data, which go to the import.
    void paste(const QMimeData* data);
    bool canPaste(const QMimeData* data) const;
    LumpPromiseProvider::Payload transferPayload(const radidu::Lump& lump) const;
    // Copies of more mip textures than this offer no picture.
    static constexpr std::int64_t pngTextureLimit = 64;

    // Adds the textures read from maps, converted to this game; the map note, or else `then`, follows a
    // finished insertion, nothing a cancelled one.
    void addTextures(const MapImport& import, std::function<void()> then);
    // The local files and folders on the clipboard that an import takes.
    static std::vector<ImportSource> imageFiles(const QMimeData* data);
    // Its PNG data, else its TIFF data, as one source named "pasted image".
    static std::vector<ImportSource> imageData(const QMimeData* data);
    // Starts an import of the sources: the compiled maps among the files (extension "bsp" in any case) are
    // read off the main thread and their textures added as one step, with the map note after it; once the
    // note is dismissed (at once without one) the rest is collected off the main thread (folders become
    // their pictures) and opens in an import session. The temporary folder then belongs to the import: it
    // is removed when nothing is left to import, the conflict sheet of the map textures is cancelled, or the
    // model goes; else the session removes it. A folder without pictures gives the import alert.
    void beginImport(std::vector<ImportSource> sources,
                     std::optional<std::filesystem::path> temporaryFolder = std::nullopt);
    void setImportEntry(ImportEntry entry) { importEntry_ = std::move(entry); }
    // Opens an import session that replaces the image of the texture with the id, keeping its name; nothing
    // for an id that is gone or a lump that is no texture.
    void beginReplace(const radidu::UUID& id, ImportSource source);
    // Clears the map note and runs its follow-up.
    void dismissMapNote();
    // What the import sheet's Import button runs: converts the session's items, then, while the session is
    // still this window's (by identity), closes it and adds the textures as one step, or puts the new
    // image into the replaced texture. Items that gave no texture are named in the import alert; a
    // cancelled session changes nothing. Finishes on the main thread.
    QFuture<void> completeImport(std::shared_ptr<ImportSession> session);
    // The picture types an import reads, by MIME type: PNG, JPEG, TIFF, BMP, GIF, HEIC and TGA.
    static const QStringList& importableTypes();
    // Those, the compiled maps' types and folders: what an import's open panel and the clipboard take.
    static const QStringList& importableTypesAndFolders();

    // Rewrites the selected textures known to have fullbright pixels without them; liquids and skies stay.
    void removeFullbrightsFromSelection();
    // Gives mistyped textures the format's texture type again: the selected ones, or all.
    void repairSelectedTextureTypes();
    void repairTextureTypes();
    std::int64_t selectedMistypedTextureCount() const;
    std::int64_t mistypedTextureCount() const;
    // Asks the browser to export the selected textures, unless an export runs.
    void exportSelection();
    // File changes and binding

    // What one check of the window's file found.
    enum class FileCheckResult {
        unreadable,      // no file to read at the place (deleted, unreadable): the window keeps its content
        stale,           // the window's file moved meanwhile: the result was dropped
        unchanged,       // the content the lumps already match, at the same place
        placeRemembered, // the same content at a new place
        movedOntoSave,   // one of the document's own saves: its unchanged lumps now read from the file
        notMoved,        // an own save that could not be read again or no longer lines up
        reloaded,        // someone else's content, taken since the window had no unsaved edits
        readFailed,      // someone else's content that no longer reads as a WAD: the window keeps its own
        keptEdits,       // someone else's content, ignored for the window's unsaved edits
    };
    Q_ENUM(FileCheckResult)

    // Starts or stops watching the file after the URL changed from `old`; checks it when it may not be the
    // content the lumps were read from.
    void fileURLChangedForSource(const std::optional<std::filesystem::path>& old);
    // Keeps the connected maps remembered for the window's new file.
    void fileURLChangedForMaps();
    // Queues a check of the file at the current URL. Checks run one after another: the content key off the
    // main thread at utility priority, then, for an own save or someone else's change, the whole file read
    // into memory of our own; every decision and change of state happens here on the main thread.
    void fileMayHaveChanged();
    // Whether the container differs from what was last read or saved (always, for a document never read or
    // saved).
    bool hasUnsavedChanges() const;
    // A check is running or waiting.
    bool isCheckingFile() const { return fileCheckRunning_ || !fileChecks_.empty(); }

signals:
    void profileChanged();
    void renderingChanged();
    void containerChanged();
    void selectionChanged();
    void categoryChanged();
    void searchTextChanged();
    void sortOrderChanged();
    void sortAscendingChanged();
    void groupsAnimationsChanged();
    void inspectorPresentedChanged();
    void sidebarPresentedChanged();
    void pendingInsertionChanged();
    void importSessionChanged();
    void importAlertChanged();
    void mapNoteChanged();
    void importPanelPresentedChanged();
    void replaceImageRequestChanged();
    void contactSheetRequestChanged();
    void exportProgressChanged();
    void fileURLChanged();
    void connectedMapsChanged();
    void mapUsageChanged();
    void viewGammaChanged();
    void conversionNoteChanged();
    void visibleLumpsChanged();
    void issuesChanged();
    void issuesVersionChanged();
    // On every assignment, equal or not.
    void animationsChanged();
    void countsChanged();
    void validatedChanged();
    void fullbrightIssuesChanged();
    // File changes and binding: the end of each check, with what it found.
    void fileChecked(texelforge::DocumentModel::FileCheckResult result);

private:
    friend class ContainerReplacement;

    struct IssueCacheEntry {
        radidu::Lump lump;
        std::vector<radidu::Issue> issues;
    };
    struct FullbrightEntry {
        radidu::Lump lump;
        std::optional<radidu::Issue> issue;
    };
    struct ColorCountEntry {
        radidu::IndexedImage mip;
        std::int64_t count;
    };
    struct DecalEntry {
        radidu::Lump lump;
        bool isDecal;
    };
    struct NameOrder {
        std::vector<std::pair<radidu::UUID, std::string>> source;
        std::string profileID;
        std::optional<texelforgekit::NameRanks> ranks;
        // By container index: the rank of the lump's name, and the first position of its id.
        std::vector<std::int64_t> lumpRanks;
        std::vector<std::int64_t> positions;
    };
    using FullbrightResult = std::vector<FullbrightEntry>;
    // The findings of each validated lump, which is shared with the container it was taken from.
    struct ValidatedLump {
        std::shared_ptr<const radidu::Lump> lump;
        std::vector<radidu::Issue> issues;
    };
    using ValidationResult = std::vector<ValidatedLump>;

    // Stores the value and emits `changed` when it differs; tells whether it did.
    template <typename T> bool assign(T& field, T value, void (DocumentModel::*changed)()) {
        if (field == value) return false;
        field = std::move(value);
        emit(this->*changed)();
        return true;
    }

    void assignVisibleLumps(std::vector<radidu::Lump> lumps);
    void assignIssues(IssueMap issues);
    void assignCounts(Counts counts);
    void assignFullbrightIssues(FullbrightIssues issues);

    // Recomputes the findings from the container and the game, validating what changed: up to 8 lumps at
    // once, more in one background batch.
    void refreshIssues();
    // The findings of the container's animations, made once per container and game. Precondition: the
    // animation index is current.
    const IssueMap& animationFindings();
    // By container index: whether another lump has the same name ignoring letter case.
    const std::vector<bool>& duplicateNames();
    // Validates the lumps, each shared with its container, in one background batch.
    void validateInBackground(std::vector<std::shared_ptr<const radidu::Lump>> lumps,
                              const radidu::Validator& validator);
    void finishValidationBatch(std::int64_t token, std::int64_t generation, ValidationResult result);
    // A batch whose work threw: its lumps stop waiting for findings.
    void failValidationBatch(std::int64_t token, std::int64_t generation,
                             const std::vector<std::shared_ptr<const radidu::Lump>>& batch);
    void endValidationTask(std::int64_t token);
    void applyValidationResult(ValidationResult result);
    void assignValidated(bool validated);
    // Recomputes the map usage and the three map counts from the connected maps.
    void refreshMapUsage();
    // Replaces the watcher of the connected maps' files.
    void watchMaps();
    // Steps 1 to 4 of an edit, shared by the edit itself, its undo and its redo.
    void installContainer(WADDocument::ContainerPointer container, const radidu::TextureContainer& previous);
    void setContainer(WADDocument::ContainerPointer container);
    void replaceContainer(radidu::TextureContainer container, WADDocument::ContainerPointer previous,
                          const QString& actionName);

    bool isVisible(const radidu::Lump& lump, const std::string& query) const;
    void countColors(const std::vector<const radidu::Lump*>& lumps);
    // The ranks of the container's names, with each container lump's rank and position.
    const NameOrder& nameOrder();
    // Where each lump goes in the window's order and direction, given each one's name rank and position.
    std::vector<std::size_t> order(const std::vector<const radidu::Lump*>& lumps,
                                   const std::vector<std::int64_t>& ranks,
                                   const std::vector<std::int64_t>& positions);
    // Starts the background count of these lumps, replacing (and so cancelling) the running one.
    void countFullbrightsInBackground(std::vector<radidu::Lump> lumps, const radidu::Validator& validator);
    void applyFullbrightResult(std::uint64_t task, std::int64_t generation, FullbrightResult result);
    // Keeps the fullbright and decal entries whose lump is still the container's lump of that id.
    void pruneStatistics();
    void publishFullbrightIssues();

    // Editing, clipboard and repairs: every edit goes through applyEdit.
    void applyEdit(radidu::TextureContainer container, const QString& actionName);
    void finishInsertion(PendingInsertion insertion);
    // The temporary folder of an import, removed when the last holder lets go of it unclaimed.
    struct FolderClaim;
    // Collects the pictures of the sources off the main thread, then opens the import session.
    void beginImageImport(std::vector<ImportSource> sources, std::shared_ptr<FolderClaim> folder);

    // Fields in the order of their meaning: the document, the game and its settings, the view state, the
    // requests, the file and maps, the derived state, and the caches.
    std::shared_ptr<WADDocument> document_;
    QPointer<QUndoStack> undoManager_;
    // Before the game and format, which are resolved from it. Never null; shared with the document object
    // and with background work, so never changed in place: a new value replaces it.
    WADDocument::ContainerPointer container_;
    ProfilePointer profile_;
    FormatPointer format_;
    texelforgekit::TextureRendering rendering_;
    // Shared with the hand-over task, which may outlive the model.
    std::shared_ptr<ThumbnailCache> thumbnails_;
    QFuture<void> thumbnailMove_;
    Selection selection_;
    SidebarCategory category_ = SidebarCategory::all;
    QString searchText_;
    GridSortOrder sortOrder_ = GridSortOrder::name;
    bool sortAscending_ = true;
    bool groupsAnimations_ = false;
    bool isInspectorPresented_ = true;
    bool isSidebarPresented_ = true;
    std::optional<PendingInsertion> pendingInsertion_;
    std::unique_ptr<CommandChannel<GridCommand>> gridCommands_;
    std::unique_ptr<CommandChannel<InspectorCommand>> inspectorCommands_;
    std::unique_ptr<CommandChannel<WindowCommand>> windowCommands_;
    std::shared_ptr<ImportSession> importSession_;
    std::optional<QString> importAlert_;
    std::optional<MapNote> mapNote_;
    bool isImportPanelPresented_ = false;
    std::optional<radidu::UUID> replaceImageRequest_;
    std::optional<radidu::UUID> replaceImageTarget_;
    std::optional<ContactSheetRequest> contactSheetRequest_;
    std::optional<ContactSheetController::GammaChoice> contactSheetGamma_;
    std::optional<ContactSheetController::GammaChoice> contactSheetScreenGamma_;
    std::shared_ptr<ExportProgress> exportProgress_;
    std::optional<std::filesystem::path> fileURL_;
    // Shared, so that what is made from the maps can point into them instead of copying them.
    std::shared_ptr<const std::vector<ConnectedMap>> connectedMaps_ =
        std::make_shared<const std::vector<ConnectedMap>>();
    mutable std::optional<std::vector<ListedWADs::Listed>> listedWADs_;
    std::shared_ptr<MapWatcher> mapWatcher_;
    std::optional<radidu::MapUsage> mapUsage_;
    // Only the latest reconnection of remembered maps is applied.
    std::int64_t mapsReconnections_ = 0;
    QFuture<void> mapsReconnection_;
    double viewGamma_ = 1.0;
    std::set<radidu::UUID> pendingConversion_;
    PerWADMemory<QString> gameMemory_;
    std::optional<QString> conversionNote_;
    std::unordered_map<radidu::UUID, MissingConversion> missingConversions_;
    std::vector<radidu::Lump> visibleLumps_;
    std::int64_t visibleLumpsVersion_ = 0;
    IssueMap issues_;
    std::int64_t issuesVersion_ = 0;
    radidu::AnimationIndex animations_;
    Counts counts_;
    bool isValidated_ = false;
    std::unordered_map<radidu::UUID, IssueCacheEntry> issueCache_;
    FullbrightIssues fullbrightIssues_;
    std::unordered_map<radidu::UUID, FullbrightEntry> fullbrightCache_;
    // The running background count (0: none); a count whose number is no longer here was cancelled.
    std::uint64_t fullbrightTask_ = 0;
    std::uint64_t fullbrightTasksStarted_ = 0;
    std::unique_ptr<FileWatcher> fileWatcher_;
    std::optional<WADDocument::ContentKey> rebasedKey_;
    std::optional<std::filesystem::path> rebasedURL_;
    std::unordered_map<radidu::UUID, std::shared_ptr<const radidu::Lump>> validating_;
    // The tokens of the registered background batches.
    std::set<std::int64_t> validationTasks_;
    std::int64_t validationTasksStarted_ = 0;
    std::vector<std::function<void()>> validationWaiters_;
    std::int64_t profileGeneration_ = 0;
    NameOrder nameOrder_;
    // Raised whenever container_ takes a different value: what was derived from an unchanged container
    // under the same game is reused instead of made again.
    std::uint64_t containerGeneration_ = 0;
    struct DerivedFrom {
        std::uint64_t generation = 0;
        // Held, not only pointed at, so that no later game can take the address of a released one.
        ProfilePointer profile;
        bool operator==(const DerivedFrom&) const = default;
    };
    std::optional<DerivedFrom> animationsFrom_;
    std::optional<DerivedFrom> categoryCountsFrom_;
    std::optional<DerivedFrom> nameOrderFrom_;
    IssueMap animationFindings_;
    std::optional<DerivedFrom> animationFindingsFrom_;
    std::vector<bool> duplicateNames_;
    std::optional<DerivedFrom> duplicateNamesFrom_;
    std::map<texelforgekit::TextureCategory, std::int64_t> categoryCounts_;
    // The container positions the visible lumps were copied from, and the container they were copied from.
    std::vector<std::size_t> visibleSources_;
    std::optional<std::uint64_t> visibleGeneration_;
    // Copies of the lumps of the container of that generation, made beside the name ranks for the next
    // visible list to take; emptied by it.
    std::vector<radidu::Lump> lumpCopies_;
    std::optional<std::uint64_t> lumpCopiesGeneration_;
    std::unordered_map<radidu::UUID, ColorCountEntry> colorCounts_;
    std::unordered_map<radidu::UUID, DecalEntry> decalCache_;
    // Editing, clipboard and repairs.
    ImportEntry importEntry_;

    // File changes and binding

    // The own save with the content key it was found under.
    struct OwnSaveFound {
        WADDocument::ContentKey key;
        std::optional<radidu::TextureContainer> container;
    };

    // The file URL's handler: gamma, game, decal flag, maps and file, in this order.
    void fileURLDidChange(const std::optional<std::filesystem::path>& old);
    void enqueueFileCheck(std::function<void()> check);
    void startNextFileCheck();
    void endFileCheck(FileCheckResult result);
    void checkFile(const std::filesystem::path& url);
    void decideFileCheck(const std::filesystem::path& url, const OwnSaveFound& found);
    void moveOntoOwnSave(const std::filesystem::path& url, WADDocument::ContentKey key,
                         radidu::TextureContainer ownSave);
    void reload(const std::filesystem::path& url, WADDocument::ContentKey key);
    // Switches the lumps unchanged since `saved` was written to their counterparts read back from the file.
    void moveLumps(const std::unordered_map<radidu::UUID, radidu::Lump>& moved,
                   const radidu::TextureContainer& saved);

    // Queued checks, each remembering the URL it was asked for.
    std::deque<std::function<void()>> fileChecks_;
    bool fileCheckRunning_ = false;
};

} // namespace texelforge

template <> struct std::hash<texelforge::DocumentModel::DisplayKey> {
    std::size_t operator()(const texelforge::DocumentModel::DisplayKey& key) const noexcept {
        std::size_t seed = std::hash<std::string>{}(key.profileID);
        seed ^= std::hash<double>{}(key.gamma) + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2);
        seed ^= std::hash<bool>{}(key.decalWAD) + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2);
        return seed;
    }
};
