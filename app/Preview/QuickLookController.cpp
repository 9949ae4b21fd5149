/*
 * Holds the Quick Look preview's state for one document model at a time: the selected lump, view
 * switches, mip level, zoom, lighting and liquid opacity. It publishes that state through changed
 * and its own signals. One controller per process comes from shared(), and install() links it to
 * the open-documents registry and the shortcut action. Selection and content signals of the
 * followed model arrive through followModel and update the lump via takeLump and tellLump. Every
 * changed signal leads to tellStateIfChanged, which passes a new PreviewState to the Texture menu
 * only when it differs. Lighting and per-game liquid alphas are kept in the settings store.
 */
#include "Preview/QuickLookController.h"

#include "Document/DocumentModel.h"
#include "Document/OpenDocuments.h"
#include "Preview/QuickLookPanel.h"
#include "Style/Beep.h"
#include "Support/AppSettings.h"
#include "Support/SettingsStore.h"

#include "TexelforgeKit/Ordering/TextureCategory.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QTimer>
#include <QWidget>

#include <unicode/unum.h>

#include <algorithm>
#include <cmath>

namespace texelforge {

using radidu::Lump;
using radidu::SurfaceKind;
using radidu::UUID;
using texelforgekit::TextureCategory;

// Settings keys. Lighting is kept as JSON bytes, and liquid alphas as a map from game profile id
// to number.
const QString QuickLookController::lightingKey = QStringLiteral("quickLookLighting");
const QString QuickLookController::liquidAlphaKey = QStringLiteral("quickLookLiquidAlpha");
const QString QuickLookController::panelGeometryKey = QStringLiteral("QuickLookPanel");

// Lighting and liquid alphas come from the store at construction. The clock is single-shot, so
// each firing has to be scheduled again.
QuickLookController::QuickLookController(SettingsStore& store, QObject* parent)
    : QObject(parent), store_(&store), lighting_(savedLighting(store)), liquidAlphas_(savedLiquidAlphas(store)),
      clock_(new QTimer(this)), backgroundMemory_(backgroundsKey, backgroundMemoryLimit, store),
      alphaBackgroundMemory_(alphaBackgroundsKey, backgroundMemoryLimit, store) {
    // The Texture menu reads the state whenever it tells it changed.
    connect(this, &QuickLookController::changed, this, &QuickLookController::tellStateIfChanged);
    clock_->setSingleShot(true);
    clock_->setTimerType(Qt::PreciseTimer);
    connect(clock_, &QTimer::timeout, this, &QuickLookController::clockFired);
}

// Unregisters itself first, so that the menu connection no longer points at a controller being
// destroyed. Then it deletes the panel that makePanel made.
QuickLookController::~QuickLookController() {
    if (&PreviewConnection::shared() == this) PreviewConnection::setShared(nullptr);
    delete panel_.data();
}

namespace {
// A function-local static pointer. It starts null, and shared() fills it on first use.
QuickLookController*& sharedController() {
    static QuickLookController* controller = nullptr;
    return controller;
}
} // namespace

QuickLookController& QuickLookController::shared() {
    // Never released: the panel and the clock live until the process ends.
    auto*& controller = sharedController();
    if (!controller) controller = new QuickLookController(AppSettings::store());
    return *controller;
}

void QuickLookController::install(OpenDocuments& openDocuments, QAction* quickLook) {
    QuickLookController& controller = shared();
    controller.setOpenDocuments(&openDocuments);
    controller.quickLookAction_ = quickLook;
    // makePanel adds the action only to a panel it creates. A panel made before install() gets the
    // action here.
    if (controller.panel_ && quickLook) controller.panel_->addAction(quickLook);
    // A connection put in place before the start (a test's) stays.
    if (!PreviewConnection::isInstalled()) PreviewConnection::setShared(&controller);
}

// The controller itself stays alive. It stops being the shared connection, hides, and lets go of
// the model and the registry, so neither sends it signals any more.
void QuickLookController::uninstall() {
    QuickLookController* controller = sharedController();
    if (!controller) return;
    if (&PreviewConnection::shared() == controller) PreviewConnection::setShared(nullptr);
    controller->close();
    controller->setModel(nullptr);
    controller->setOpenDocuments(nullptr);
}

// Fields

void QuickLookController::setModel(DocumentModel* model) {
    // Setting the same model again does nothing, so no signals fire and the background is not
    // reloaded.
    if (model_.data() == model) return;
    followModel(model);
    modelDidChange();
}

void QuickLookController::modelDidChange() {
    // The lump first, so that nobody told of the new model reads the old one's lump.
    const auto moved = takeLump();
    emit modelChanged();
    emit changed();
    tellLump(moved);
    // The background memory is per file, so it is reloaded only after everyone has heard of the
    // new model.
    loadBackground();
}

void QuickLookController::followModel(DocumentModel* model) {
    // Old connections go before the pointer changes, so signals from a previous model can no
    // longer reach this controller.
    for (const auto& connection : modelConnections_)
        disconnect(connection);
    modelConnections_.clear();
    model_ = model;
    if (!model) return;
    const auto lumpMayHaveChanged = [this] { refreshLump(); };
    const auto contentChanged = [this] {
        emit modelContentChanged();
        emit changed();
    };
    modelConnections_ = {
        connect(model, &DocumentModel::selectionChanged, this, lumpMayHaveChanged),
        connect(model, &DocumentModel::visibleLumpsChanged, this, lumpMayHaveChanged),
        connect(model, &DocumentModel::containerChanged, this, contentChanged),
        connect(model, &DocumentModel::profileChanged, this, contentChanged),
        connect(model, &DocumentModel::renderingChanged, this, contentChanged),
        connect(model, &DocumentModel::viewGammaChanged, this, contentChanged),
        connect(model, &DocumentModel::animationsChanged, this, contentChanged),
        connect(model, &DocumentModel::fileURLChanged, this, contentChanged),
        // A window that goes without saying so: the preview forgets it.
        connect(model, &QObject::destroyed, this,
                [this] {
                    followModel(nullptr);
                    modelDidChange();
                }),
    };
}

// Picks the first visible lump that is selected, in the grid's visible order rather than selection
// order. It reports whether the lump changed at all, and whether its id changed. The same id with
// changed contents counts as a change with no move, so selectionChanged is not called.
QuickLookController::LumpMove QuickLookController::takeLump() {
    std::optional<Lump> found;
    if (model_ && !model_->selection().empty()) {
        const auto& selection = model_->selection();
        for (const auto& lump : model_->visibleLumps()) {
            if (selection.contains(lump.id())) {
                found = lump;
                break;
            }
        }
    }
    if (found == lump_) return {};
    LumpMove move{true, !found || !lump_ || found->id() != lump_->id()};
    lump_ = std::move(found);
    return move;
}

void QuickLookController::tellLump(LumpMove move) {
    if (!move.changed) return;
    emit lumpChanged();
    emit changed();
    // selectionChanged is called only when a different lump, or none, replaced the old one.
    if (move.otherID) selectionChanged();
}

void QuickLookController::refreshLump() {
    tellLump(takeLump());
}

void QuickLookController::setMipLevel(int level) {
    assign(mipLevel_, level, &QuickLookController::mipLevelChanged);
}

void QuickLookController::setTiled(bool tiled) {
    assign(isTiled_, tiled, &QuickLookController::tiledChanged);
}

void QuickLookController::setOffset(bool offset) {
    assign(isOffset_, offset, &QuickLookController::offsetChanged);
}

void QuickLookController::setShowsFullbrights(bool shows) {
    assign(showsFullbrights_, shows, &QuickLookController::showsFullbrightsChanged);
}

void QuickLookController::setShowsLight(bool shows) {
    assign(showsLight_, shows, &QuickLookController::showsLightChanged);
}

void QuickLookController::setLighting(Lighting lighting) {
    // The store is written before assign, so the lighting is saved even when it equals the current
    // value and no signal fires.
    save(lighting, lightingKey, *store_);
    assign(lighting_, lighting, &QuickLookController::lightingChanged);
}

void QuickLookController::setPreviewGammaOverride(std::optional<double> gamma) {
    assign(previewGammaOverride_, gamma, &QuickLookController::previewGammaOverrideChanged);
}

void QuickLookController::setShowsLiquidAlpha(bool shows) {
    assign(showsLiquidAlpha_, shows, &QuickLookController::showsLiquidAlphaChanged);
}

void QuickLookController::setShowsTranslucentAlpha(bool shows) {
    assign(showsTranslucentAlpha_, shows, &QuickLookController::showsTranslucentAlphaChanged);
}

void QuickLookController::setLiquidAlphas(std::map<std::string, double> alphas) {
    // The whole map is written each time, keyed by game id, in the form savedLiquidAlphas reads
    // back.
    QVariantMap stored;
    for (const auto& [game, alpha] : alphas)
        stored.insert(QString::fromStdString(game), alpha);
    store_->setValue(liquidAlphaKey, stored);
    assign(liquidAlphas_, std::move(alphas), &QuickLookController::liquidAlphasChanged);
}

void QuickLookController::setShowsSeeThroughBackground(bool shows) {
    assign(showsSeeThroughBackground_, shows, &QuickLookController::showsSeeThroughBackgroundChanged);
}

void QuickLookController::setZoom(std::optional<double> zoom) {
    assign(zoom_, zoom, &QuickLookController::zoomChanged);
}

void QuickLookController::setEffectiveScale(double scale) {
    assign(effectiveScale_, scale, &QuickLookController::effectiveScaleChanged);
}

// Which texture is shown

bool QuickLookController::showsTexture() const {
    return lump_ && lump_->payload().isMipTexture();
}

SurfaceKind QuickLookController::kind() const {
    if (!model_ || !lump_) return SurfaceKind::other;
    return TextureCategory::kind(*lump_, model_->profile());
}

bool QuickLookController::isLiquid() const {
    // A liquid needs both a profile that warps liquids and a lump of the liquid kind; a
    // liquid-kind lump in a game without a warp is not one.
    return model_ && model_->profile().liquidWarp() && lump_ && kind() == SurfaceKind::liquid;
}

bool QuickLookController::isSky() const {
    return model_ && model_->profile().skyScroll() && lump_ && kind() == SurfaceKind::sky;
}

bool QuickLookController::canShowFullbrights() const {
    // Fullbrights are offered only for still textures in a profile with a fullbright range, never
    // for liquids or skies.
    return showsTexture() && model_ && !isLiquid() && !isSky() && model_->profile().fullbrightRange().has_value();
}

bool QuickLookController::isDecal() const {
    return model_ && lump_ && model_->isDecal(*lump_);
}

// Showing and closing

bool QuickLookController::isPanelVisible() const {
    return panel_ && panel_->isVisible();
}

void QuickLookController::show(DocumentModel& model) {
    // A different document drops the gamma override, so the preview starts from that document's
    // view gamma.
    if (model_.data() != &model) setPreviewGammaOverride(std::nullopt);
    setModel(&model);
    // Earlier failures are forgotten, so showing the panel always retries finding the background.
    setMissingBackgrounds({});
    findBackground();
    // With nothing selected it beeps. The model is still followed, but the panel does not open.
    if (model.selection().empty()) return Beep::sound();
    QuickLookPanel& panel = panel_ ? *panel_ : makePanel();
    QWidget* active = QApplication::activeWindow();
    // Remembers the window that was active, so close can give focus back to it.
    if (active && active != &panel) documentWindow_ = active;
    panel.present();
    assign(isShown_, true, &QuickLookController::shownChanged);
}

void QuickLookController::close() {
    stopPlayback();
    setPreviewGammaOverride(std::nullopt);
    // Closing stops playback and clears the gamma override and the pinned frame, so the next show
    // starts plain.
    assign(pinnedFrame_, std::optional<UUID>(), &QuickLookController::pinnedFrameChanged);
    assign(isShown_, false, &QuickLookController::shownChanged);
    if (panel_ && panel_->isVisible()) {
        const bool wasKey = panel_->isActiveWindow();
        panel_->hide();
        // Focus goes back to the document window only when the panel had it, so a close started
        // from elsewhere leaves the active window alone.
        if (wasKey && documentWindow_ && documentWindow_->isVisible()) {
            documentWindow_->raise();
            documentWindow_->activateWindow();
        }
    }
}

void QuickLookController::closeShowingInspector() {
    if (!model_) return;
    model_->setInspectorPresented(true);
    close();
    if (documentWindow_) {
        documentWindow_->raise();
        documentWindow_->activateWindow();
    }
}

void QuickLookController::documentWindowBecameKey(DocumentModel& model, QWidget& window) {
    // A document window that becomes key also becomes the preview's model and the window that
    // close() returns focus to.
    if (model_.data() != &model) setModel(&model);
    documentWindow_ = &window;
}

void QuickLookController::documentWindowWillClose(DocumentModel& model) {
    // Another document's window closing does nothing; only the followed one clears the model and
    // closes the panel.
    if (model_.data() != &model) return;
    setModel(nullptr);
    close();
}

QuickLookPanel& QuickLookController::makePanel() {
    panel_ = new QuickLookPanel(*this);
    // The menus live in the document windows: the panel takes the one shortcut that closes it.
    if (quickLookAction_) panel_->addAction(quickLookAction_);
    return *panel_;
}

PreviewState QuickLookController::state() const {
    PreviewState state;
    state.isShown = isShown_;
    state.isPlaying = isPlaying_;
    state.showsTexture = showsTexture();
    // levelCount comes from the lump's mip texture, and stays 0 when the lump has none.
    if (const auto* texture = lump_ ? lump_->mipTexture() : nullptr)
        state.levelCount = static_cast<std::int64_t>(texture->mips.size());
    state.mipLevel = mipLevel_;
    state.isLiquid = isLiquid();
    state.isSky = isSky();
    // Frame counts are filled in only when the lump belongs to a sequence; otherwise sequence
    // stays none with 0 frames.
    if (const auto shown = sequence()) {
        state.sequence = shown->cycle == radidu::AnimationFrame::Cycle::random ? PreviewState::Sequence::random
                                                                                : PreviewState::Sequence::timed;
        state.playableFrames = static_cast<std::int64_t>(playableFrames().size());
    }
    state.isTiled = isTiled_;
    state.canTile = canTile();
    state.isOffset = isOffset_;
    state.canOffset = canOffset();
    state.showsFullbrights = showsFullbrights_;
    state.canShowFullbrights = canShowFullbrights();
    state.showsLight = showsLight_;
    state.showsBackground = showsBackground();
    state.canShowSeeThroughBackground = canShowSeeThroughBackground();
    return state;
}

void QuickLookController::tellStateIfChanged() {
    // Only the registered controller reports. The state is compared with the last one told, so
    // repeated changed signals reach the menu once.
    if (&PreviewConnection::shared() != this) return;
    const PreviewState now = state();
    if (now == toldState_) return;
    toldState_ = now;
    PreviewConnection::stateChanged();
}

// View toggles

void QuickLookController::toggleTiled() {
    if (!canTile()) return Beep::sound();
    setTiled(!isTiled_);
}

void QuickLookController::toggleOffset() {
    if (!canOffset()) return Beep::sound();
    setOffset(!isOffset_);
}

void QuickLookController::toggleFullbrights() {
    if (!canShowFullbrights()) return Beep::sound();
    setShowsFullbrights(!showsFullbrights_);
}

void QuickLookController::toggleLight() {
    if (!showsTexture()) return Beep::sound();
    setShowsLight(!showsLight_);
}

void QuickLookController::showMipLevel(int level) {
    const auto* texture = lump_ ? lump_->mipTexture() : nullptr;
    // Out-of-range levels beep. For a texture with 4 mips, levels 0 to 3 are accepted and 4 is
    // not.
    if (!texture || level < 0 || static_cast<std::size_t>(level) >= texture->mips.size()) return Beep::sound();
    setMipLevel(level);
}

// Moves the selection by step through the visible lumps, stopping at the ends. An unknown lump
// counts as position 0. With 5 visible lumps at position 4, a step of +1 stays at 4.
void QuickLookController::browse(int step) {
    if (!model_ || model_->visibleLumps().empty()) return;
    const auto& visible = model_->visibleLumps();
    std::int64_t position = 0;
    if (lump_) {
        const auto found = std::find_if(visible.begin(), visible.end(),
                                        [this](const Lump& candidate) { return candidate.id() == lump_->id(); });
        if (found != visible.end()) position = found - visible.begin();
    }
    const auto last = static_cast<std::int64_t>(visible.size()) - 1;
    const UUID target = visible[static_cast<std::size_t>(std::clamp<std::int64_t>(position + step, 0, last))].id();
    // The model may answer by rebuilding what it shows: hold it while it does.
    QPointer<DocumentModel> model = model_;
    model->setSelection({target});
    // The reveal is sent only if the model survived the selection change.
    if (model) model->gridCommands().send(GridCommand::reveal(target));
}

// Zoom

namespace {
// Zoom is held within minimumZoom and maximumZoom.
double clampedZoom(double zoom) {
    if (zoom <= QuickLookController::minimumZoom) return QuickLookController::minimumZoom;
    if (zoom > QuickLookController::maximumZoom) return QuickLookController::maximumZoom;
    return zoom;
}
} // namespace

void QuickLookController::zoomIn() {
    // Starts from the explicit zoom, or from the fitted scale while none is set, so the first step
    // is relative to what is on screen.
    setZoom(clampedZoom(zoom_.value_or(effectiveScale_) * zoomStep));
}

void QuickLookController::zoomOut() {
    setZoom(clampedZoom(zoom_.value_or(effectiveScale_) / zoomStep));
}

void QuickLookController::pinch(double magnification) {
    // The scale at the first pinch event is the base, and each later magnification is applied to
    // that base rather than compounded.
    if (!pinchStart_) pinchStart_ = zoom_.value_or(effectiveScale_);
    setZoom(clampedZoom(magnification * *pinchStart_));
}

// Rounds to a whole percent, then lets ICU format it in the locale's percent style with no
// fraction digits. A scale of 1.234 becomes 123 percent. If ICU fails or the text does not fit the
// 64-character buffer, it falls back to the Qt locale's number plus its percent sign.
QString QuickLookController::percentText(double scale) {
    const double percent = std::round(scale * 100);
    const QByteArray localeName = QLocale().name().toLatin1();
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat* format = unum_open(UNUM_PERCENT, nullptr, 0, localeName.constData(), nullptr, &status);
    if (U_SUCCESS(status)) {
        unum_setAttribute(format, UNUM_MAX_FRACTION_DIGITS, 0);
        UChar buffer[64];
        const int32_t length = unum_formatDouble(format, percent / 100, buffer, 64, nullptr, &status);
        unum_close(format);
        if (U_SUCCESS(status) && length <= 64)
            return QString(reinterpret_cast<const QChar*>(buffer), length);
    } else if (format) {
        unum_close(format);
    }
    return QLocale().toString(static_cast<qlonglong>(percent)) + QLocale().percent();
}

// Gamma and rendering settings

double QuickLookController::previewGamma() const {
    if (previewGammaOverride_) return *previewGammaOverride_;
    return model_ ? model_->viewGamma() : 1.0;
}

void QuickLookController::setPreviewGamma(double gamma) {
    // A value equal to the document's view gamma clears the override, so the preview then follows
    // that gamma when it changes.
    if (model_ && gamma == model_->viewGamma())
        setPreviewGammaOverride(std::nullopt);
    else
        setPreviewGammaOverride(gamma);
}

texelforgekit::TextureRendering QuickLookController::rendering(const DocumentModel& model) const {
    // With light off, the preview uses the document's own display rendering unchanged.
    if (!showsLight_) return model.displayRendering();
    return model.rendering().with(previewGamma(), lighting_);
}

QuickLookController::LightKey QuickLookController::lightKey() const {
    // The key has no lighting while light is off, so changes to lighting then give an equal key.
    if (showsLight_) return {lighting_, previewGamma()};
    return {std::nullopt, model_ ? model_->viewGamma() : 1.0};
}

// Light and liquid opacity

QuickLookController::Lighting QuickLookController::savedLighting(const SettingsStore& store) {
    const QVariant stored = store.value(lightingKey);
    // Only byte arrays are decoded. Anything else, or JSON that fails to decode, gives the
    // standard lighting.
    if (stored.typeId() == QMetaType::QByteArray) {
        if (auto lighting = Lighting::fromJSON(stored.toByteArray())) return *lighting;
    }
    return Lighting::standard;
}

void QuickLookController::save(const Lighting& lighting, const QString& key, SettingsStore& store) {
    // When the lighting gives no JSON data, the key is removed, so savedLighting returns the
    // standard lighting next time.
    if (const auto data = lighting.jsonData())
        store.setValue(key, *data);
    else
        store.remove(key);
}

void QuickLookController::resetLight() {
    // Only the light part is reset; the look and other settings stay. The gamma override is also
    // cleared.
    Lighting reset = lighting_;
    reset.light = Lighting::standard.light;
    setLighting(reset);
    setPreviewGammaOverride(std::nullopt);
}

double QuickLookController::liquidAlpha() const {
    if (!model_) return 0.5;
    return liquidAlpha(model_->profile(), liquidAlphas_);
}

void QuickLookController::setLiquidAlpha(double alpha) {
    if (!model_) return;
    auto alphas = liquidAlphas_;
    // Stored per game profile id and rounded to two decimals: 0.456 becomes 0.46.
    alphas[model_->profile().id()] = std::round(alpha * 100) / 100;
    setLiquidAlphas(std::move(alphas));
}

double QuickLookController::liquidAlpha(const radidu::GameProfile& profile,
                                        const std::map<std::string, double>& saved) {
    // Lookup order: the saved value for this game, then the profile's translucent alpha, then 0.5.
    if (const auto found = saved.find(profile.id()); found != saved.end()) return found->second;
    return profile.translucentAlpha().value_or(0.5);
}

std::map<std::string, double> QuickLookController::savedLiquidAlphas(const SettingsStore& store) {
    const QVariant stored = store.value(liquidAlphaKey);
    // Anything but a map in the store is treated as nothing saved.
    if (stored.typeId() != QMetaType::QVariantMap) return {};
    std::map<std::string, double> result;
    const QVariantMap entries = stored.toMap();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        switch (it->typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            result[it.key().toStdString()] = it->toDouble();
            break;
        default:
            // One foreign value and nothing stored counts.
            return {};
        }
    }
    return result;
}

bool QuickLookController::isTranslucentLiquid() const {
    return model_ && lump_ && model_->profile().isTranslucent(lump_->facts());
}

bool QuickLookController::showsAlpha() const {
    // A liquid's alpha uses one of two switches: the translucent one for lumps the profile calls
    // translucent, the liquid one otherwise. showsBackground makes the same choice.
    if (!showsTexture() || !isLiquid()) return false;
    return isTranslucentLiquid() ? showsTranslucentAlpha_ : showsLiquidAlpha_;
}

void QuickLookController::toggleAlpha() {
    // toggleAlpha flips the same switch that showsAlpha reads.
    if (!showsTexture() || !isLiquid()) return Beep::sound();
    if (isTranslucentLiquid())
        setShowsTranslucentAlpha(!showsTranslucentAlpha_);
    else
        setShowsLiquidAlpha(!showsLiquidAlpha_);
}

} // namespace texelforge
