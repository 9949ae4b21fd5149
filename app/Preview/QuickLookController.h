#pragma once
// The model of the one preview panel of the process: which document and texture it shows (the first
// selected visible texture of the active document window, followed even while the panel is hidden), how
// it is opened, closed and browsed, its view toggles and the rules that allow them, the mip level, the
// zoom, the preview gamma and light, the liquid opacity, the background behind the texture and animation
// playback at the game's frame rate. Every observed field has one signal, emitted only when an assigned
// value differs; `changed` follows every one of them and every change of the followed document that the
// preview shows. A command that does not apply to the shown texture beeps (Beep) and changes nothing.
// The application's controller is installed at start as the browsers' preview connection; tests make
// their own over a settings store of their own. Main thread only; throws nothing.

#include "Browser/PreviewConnection.h"
#include "Document/DocumentModel.h"
#include "Document/OpenDocuments.h"
#include "Document/PerWADMemory.h"
#include "Preview/BackgroundReference.h"
#include "Preview/DecalLayout.h"
#include "Preview/MissingBackground.h"
#include "Preview/ResolvedBackground.h"
#include "Preview/QuickLookPanel.h"

#include "TexelforgeKit/Rendering/Lighting.h"
#include "TexelforgeKit/Rendering/TextureRendering.h"

#include "RADIdu/Games/AnimationFrame.h"
#include "RADIdu/Games/AnimationIndex.h"
#include "RADIdu/Games/SurfaceKind.h"
#include "RADIdu/Model/Lump.h"
#include "RADIdu/Model/UUID.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QTimer;

namespace texelforge {

class SettingsStore;

class QuickLookController : public QObject, public PreviewConnection {
    Q_OBJECT

public:
    using Variant = radidu::AnimationFrame::Variant;
    using Sequence = radidu::AnimationIndex::Sequence;
    using Lighting = texelforgekit::Lighting;

    // The light a preview image is made with: no lighting while the light preview is off.
    struct LightKey {
        std::optional<Lighting> lighting;
        double gamma = 1.0;
        bool operator==(const LightKey&) const = default;
    };

    // A candidate background: a wall of the shown WAD or of another open one.
    struct BackgroundEntry {
        BackgroundReference reference;
        radidu::Lump lump;
        QPointer<DocumentModel> model;
    };
    struct BackgroundGroup {
        QString title;
        std::vector<BackgroundEntry> references;
    };
    // Reads a background texture from a WAD file on disk, on a worker thread (BackgroundFinder::read).
    using BackgroundReader =
        std::function<std::optional<ResolvedBackground>(const QString& name, const std::filesystem::path& url)>;

    static constexpr double zoomStep = 1.25;
    static constexpr double minimumZoom = 0.05;
    static constexpr double maximumZoom = 64;
    static constexpr int panelWidth = 820;
    static constexpr int panelHeight = 680;
    static constexpr int minimumPanelWidth = 680;
    static constexpr int minimumPanelHeight = 420;
    static constexpr std::int64_t backgroundMemoryLimit = 300;
    static constexpr std::size_t recentBackgroundLimit = 5;
    static constexpr std::size_t loadedBackgroundLimit = 6;

    // Settings keys.
    static const QString lightingKey;        // "quickLookLighting"
    static const QString liquidAlphaKey;     // "quickLookLiquidAlpha"
    static const QString panelGeometryKey;   // "QuickLookPanel"
    static const QString backgroundsKey;     // "quickLookBackgrounds"
    static const QString alphaBackgroundsKey; // "quickLookAlphaBackgrounds"

    // Reads the stored light and opacities from `store`, which it keeps using.
    explicit QuickLookController(SettingsStore& store, QObject* parent = nullptr);
    ~QuickLookController() override;

    // The application's, over AppSettings::store(): made on first use, never released.
    static QuickLookController& shared();
    // Hands the registry to the shared controller and makes it the browsers' preview connection; the
    // opposite when the application goes.
    static void install(OpenDocuments& openDocuments, QAction* quickLook = nullptr);
    static void uninstall();

    SettingsStore& store() const { return *store_; }

    // Fields

    DocumentModel* model() const { return model_; }
    void setModel(DocumentModel* model);
    int mipLevel() const { return mipLevel_; }
    void setMipLevel(int level);
    bool isTiled() const { return isTiled_; }
    void setTiled(bool tiled);
    bool isOffset() const { return isOffset_; }
    void setOffset(bool offset);
    bool showsFullbrights() const { return showsFullbrights_; }
    void setShowsFullbrights(bool shows);
    bool showsLight() const { return showsLight_; }
    void setShowsLight(bool shows);
    const Lighting& lighting() const { return lighting_; }
    // Written to the store on every assignment, also of an equal value.
    void setLighting(Lighting lighting);
    const std::optional<double>& previewGammaOverride() const { return previewGammaOverride_; }
    void setPreviewGammaOverride(std::optional<double> gamma);
    bool showsLiquidAlpha() const { return showsLiquidAlpha_; }
    void setShowsLiquidAlpha(bool shows);
    bool showsTranslucentAlpha() const { return showsTranslucentAlpha_; }
    void setShowsTranslucentAlpha(bool shows);
    const std::map<std::string, double>& liquidAlphas() const { return liquidAlphas_; }
    // Written to the store on every assignment, also of an equal value.
    void setLiquidAlphas(std::map<std::string, double> alphas);
    const std::optional<BackgroundReference>& background() const { return background_; }
    const std::vector<BackgroundReference>& recentBackgrounds() const { return recentBackgrounds_; }
    bool showsSeeThroughBackground() const { return showsSeeThroughBackground_; }
    void setShowsSeeThroughBackground(bool shows);
    const std::unordered_map<BackgroundReference, ResolvedBackground>& loadedBackgrounds() const {
        return loadedBackgrounds_;
    }
    const std::unordered_map<BackgroundReference, MissingBackground>& missingBackgrounds() const {
        return missingBackgrounds_;
    }
    OpenDocuments* openDocuments() const { return openDocuments_; }
    // The other windows are watched, for backgrounds of their WADs.
    void setOpenDocuments(OpenDocuments* documents);
    const std::optional<double>& zoom() const { return zoom_; }
    void setZoom(std::optional<double> zoom);
    double effectiveScale() const { return effectiveScale_; }
    void setEffectiveScale(double scale);
    bool isPlaying() const { return isPlaying_; }
    Variant variant() const { return variant_; }
    const std::optional<radidu::UUID>& pinnedFrame() const { return pinnedFrame_; }
    std::int64_t tick() const { return tick_; }
    bool isShown() const { return isShown_; }
    // Made by the first show() that finds a selection, then kept.
    QuickLookPanel* panel() const { return panel_; }
    QWidget* documentWindow() const { return documentWindow_; }
    const std::optional<double>& pinchStart() const { return pinchStart_; }
    void setPinchStart(std::optional<double> start) { pinchStart_ = start; }

    // Which texture is shown

    // The first selected visible lump of the model; none without one.
    const std::optional<radidu::Lump>& lump() const { return lump_; }
    bool showsTexture() const;
    // The shown lump's surface kind in the model's game; other without one.
    radidu::SurfaceKind kind() const;
    bool isLiquid() const;
    bool isSky() const;
    bool canShowFullbrights() const;
    bool isDecal() const;

    // Showing and closing (the browsers' connection)

    // What the Texture menu reads.
    PreviewState state() const override;
    bool isPanelVisible() const override;
    void closePanel() override { close(); }
    void show(DocumentModel& model) override;
    void documentWindowBecameKey(DocumentModel& model, QWidget& window) override;
    void documentWindowWillClose(DocumentModel& model) override;
    void close();
    void closeShowingInspector();

    // View toggles: beep unless allowed.
    void toggleTiled() override;
    void toggleOffset() override;
    void toggleFullbrights() override;
    void toggleLight() override;
    // Beeps without a mip texture or such a level.
    void showMipLevel(int level) override;
    // Moves the model's selection through its visible lumps, clamped; reveals every time.
    void browse(int step);

    // Zoom
    void zoomIn();
    void zoomOut();
    // A pinch's magnification relative to its start.
    void pinch(double magnification);
    // The magnification as a whole percentage in the current locale.
    static QString percentText(double scale);

    // Gamma and rendering settings
    double previewGamma() const;
    void setPreviewGamma(double gamma);
    texelforgekit::TextureRendering rendering(const DocumentModel& model) const;
    LightKey lightKey() const;

    // Animation playback

    // The sequence of the selected texture; none without a model, frame duration or lump.
    std::optional<Sequence> sequence() const;
    Variant shownVariant() const;
    std::vector<radidu::UUID> playableFrames() const;
    // The lump on screen: the frame playing, the pinned frame, or the selected texture.
    std::optional<radidu::Lump> displayedLump() const;
    std::optional<QString> stillFrameNote() const;
    void togglePlaying() override;
    void setPlaying(bool playing);
    void stepFrame(int step) override;
    void showFrame(const radidu::UUID& frame);
    void selectVariant(Variant variant);
    // Follows a change of the selected texture; called whenever the id of lump() changes.
    void selectionChanged();
    void stopPlayback();
    bool isClockRunning() const;
    // Fires the clock at once, as if its frame duration had passed; false when it is not running.
    bool fireClockForTesting();

    // Light and liquid opacity
    static Lighting savedLighting(const SettingsStore& store);
    static void save(const Lighting& lighting, const QString& key, SettingsStore& store);
    void resetLight();
    double liquidAlpha() const;
    void setLiquidAlpha(double alpha);
    static double liquidAlpha(const radidu::GameProfile& profile, const std::map<std::string, double>& saved);
    static std::map<std::string, double> savedLiquidAlphas(const SettingsStore& store);
    bool isTranslucentLiquid() const;
    bool showsAlpha() const;
    void toggleAlpha() override;

    // Backgrounds

    // The background to draw now: of the shown WAD, of an open one, or read from disk; none while none.
    std::optional<ResolvedBackground> currentBackground() const;
    bool isBackgroundMissing() const;
    std::optional<MissingBackground> missingBackgroundReason() const;
    // Chooses a background (none: the checkerboard), remembers it for the shown WAD's file and looks it up.
    void setBackground(std::optional<BackgroundReference> reference);
    // Looks the chosen background of another WAD up, reading its file when it is not loaded or changed.
    void findBackground();
    // Takes the background remembered for the shown WAD's file.
    void loadBackground();
    // The walls that can be chosen: of the shown WAD, then of each other open WAD with a file.
    std::vector<BackgroundGroup> possibleBackgrounds() const;
    // The open document (other than the shown one) of the reference's WAD file.
    DocumentModel* openModel(const BackgroundReference& reference) const;
    bool showsBackground() const;
    bool canShowSeeThroughBackground() const;
    bool canTile() const;
    bool canOffset() const;
    void toggleSeeThroughBackground() override;
    texelforgekit::TextureRendering backgroundRendering(const DocumentModel& model,
                                                        const std::optional<ResolvedBackground>& background) const;
    // For a decal shown over its wall: the wall tiles around it.
    std::optional<DecalLayout> decalLayout() const;
    PerWADMemory<QByteArray>& backgroundMemory() { return backgroundMemory_; }
    PerWADMemory<QStringList>& alphaBackgroundMemory() { return alphaBackgroundMemory_; }
    // Whether a read of the reference's WAD file is running.
    bool isReading(const BackgroundReference& reference) const { return reading_.contains(reference); }
    void setBackgroundReaderForTesting(BackgroundReader reader) { backgroundReader_ = std::move(reader); }

signals:
    void modelChanged();
    void mipLevelChanged();
    void tiledChanged();
    void offsetChanged();
    void showsFullbrightsChanged();
    void showsLightChanged();
    void lightingChanged();
    void previewGammaOverrideChanged();
    void showsLiquidAlphaChanged();
    void showsTranslucentAlphaChanged();
    void liquidAlphasChanged();
    void backgroundChanged();
    void recentBackgroundsChanged();
    void showsSeeThroughBackgroundChanged();
    void loadedBackgroundsChanged();
    void missingBackgroundsChanged();
    void zoomChanged();
    void effectiveScaleChanged();
    void playingChanged();
    void variantChanged();
    void pinnedFrameChanged();
    void tickChanged();
    void shownChanged();
    // The shown lump changed: another id, or the same one edited.
    void lumpChanged();
    // The followed model changed something the preview shows (its game, gamma, file, textures).
    void modelContentChanged();
    // After every signal above.
    void changed();

private:
    // Stores the value and emits `signal` and `changed` when it differs; tells whether it did.
    template <typename T> bool assign(T& field, T value, void (QuickLookController::*signal)()) {
        if (field == value) return false;
        field = std::move(value);
        emit(this->*signal)();
        emit changed();
        return true;
    }
    // Whether the shown lump changed, and whether to another id.
    struct LumpMove {
        bool changed = false;
        bool otherID = false;
    };
    void followModel(DocumentModel* model);
    void modelDidChange();
    LumpMove takeLump();
    void tellLump(LumpMove move);
    void refreshLump();
    QuickLookPanel& makePanel();
    void tellStateIfChanged();

    // Playback
    void restartPlayback(const std::optional<radidu::UUID>& from);
    void startClock();
    void clockFired();
    void setTick(std::int64_t tick);

    // Backgrounds
    void replace(const BackgroundReference& old, const BackgroundReference& with);
    void saveBackground();
    void setBackgroundValue(std::optional<BackgroundReference> reference);
    void setRecentBackgrounds(std::vector<BackgroundReference> recent);
    void setLoadedBackgrounds(std::unordered_map<BackgroundReference, ResolvedBackground> loaded);
    void setMissingBackgrounds(std::unordered_map<BackgroundReference, MissingBackground> missing);
    void startReading(const BackgroundReference& reference, const std::filesystem::path& url);
    void finishReading(const BackgroundReference& reference, std::optional<ResolvedBackground> read);
    void watchOpenDocuments();


    SettingsStore* store_;
    QPointer<DocumentModel> model_;
    std::vector<QMetaObject::Connection> modelConnections_;
    std::optional<radidu::Lump> lump_;
    int mipLevel_ = 0;
    bool isTiled_ = false;
    bool isOffset_ = false;
    bool showsFullbrights_ = false;
    bool showsLight_ = false;
    Lighting lighting_;
    std::optional<double> previewGammaOverride_;
    bool showsLiquidAlpha_ = false;
    bool showsTranslucentAlpha_ = true;
    std::map<std::string, double> liquidAlphas_;
    std::optional<BackgroundReference> background_;
    std::vector<BackgroundReference> recentBackgrounds_;
    bool showsSeeThroughBackground_ = false;
    std::unordered_map<BackgroundReference, ResolvedBackground> loadedBackgrounds_;
    std::unordered_map<BackgroundReference, MissingBackground> missingBackgrounds_;
    QPointer<OpenDocuments> openDocuments_;
    std::optional<double> zoom_;
    double effectiveScale_ = 1;
    bool isPlaying_ = false;
    Variant variant_ = Variant::normal;
    std::optional<radidu::UUID> pinnedFrame_;
    std::int64_t tick_ = 0;
    std::int64_t playbackStart_ = 0;
    std::optional<Sequence::ID> playbackBase_;
    QTimer* clock_;
    bool isShown_ = false;
    QPointer<QuickLookPanel> panel_;
    QPointer<QWidget> documentWindow_;
    std::optional<double> pinchStart_;
    QPointer<QAction> quickLookAction_;
    PerWADMemory<QByteArray> backgroundMemory_;
    PerWADMemory<QStringList> alphaBackgroundMemory_;
    BackgroundReader backgroundReader_;
    // The references whose WAD file is being read: one read each at a time.
    std::unordered_set<BackgroundReference> reading_;
    std::vector<QMetaObject::Connection> openDocumentConnections_;
    PreviewState toldState_;
};

} // namespace texelforge
