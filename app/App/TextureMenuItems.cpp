/*
 * Builds every Texture menu action once and then calls refresh(nullptr), so the items start in the
 * state they have when no window has the focus. Each trigger either calls the shared
 * PreviewConnection or asks the FocusedModel callback for the focused DocumentModel, and does
 * nothing when that returns null. fill adds these same action objects to whatever menu it is
 * given. refresh reads the preview's state and the model to set titles, checks and enabled states,
 * and it rebuilds the mip level items only when their count changes. The actions are children of
 * this object, while the mip level submenu has no parent and is deleted in the destructor.
 */
#include "App/TextureMenuItems.h"

#include "App/FileMenuItems.h"
#include "Browser/PreviewConnection.h"
#include "Document/DocumentModel.h"

#include "RADIdu/Games/GameProfileRegistry.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace texelforge {

namespace {

PreviewConnection& preview() {
    return PreviewConnection::shared();
}

// Returns the same action so that it can wrap a `new` expression at the point where the action is
// made.
QAction* checkable(QAction* action) {
    action->setCheckable(true);
    return action;
}

} // namespace

TextureMenuItems::TextureMenuItems(FocusedModel focused, QObject* parent)
    : QObject(parent), focused_(std::move(focused)) {
    makeItems();
    refresh(nullptr);
}

// The submenu was made without a parent, so nothing else deletes it. The mip level actions were
// made by its addAction, so the menu owns them and they go with it.
TextureMenuItems::~TextureMenuItems() {
    // Every window's Texture menu shows it.
    delete mipLevelMenu_;
}

void TextureMenuItems::makeItems() {
    //: Texture menu item: opens or closes the preview panel
    quickLook_ = new QAction(tr("Quick Look"), this);
    quickLook_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    // Works as a toggle: a visible panel is closed; otherwise the focused model is shown. With the
    // panel hidden and no focused window, it does nothing.
    connect(quickLook_, &QAction::triggered, this, [this] {
        if (preview().isPanelVisible()) return preview().closePanel();
        if (DocumentModel* model = focused_()) preview().show(*model);
    });

    // Has no title here; refresh names it Play Animation or Pause Animation from the preview's
    // playing state.
    playback_ = new QAction(this);
    connect(playback_, &QAction::triggered, this, [] { preview().togglePlaying(); });
    //: Texture menu item
    previousFrame_ = new QAction(tr("Previous Frame"), this);
    connect(previousFrame_, &QAction::triggered, this, [] { preview().stepFrame(-1); });
    //: Texture menu item
    nextFrame_ = new QAction(tr("Next Frame"), this);
    connect(nextFrame_, &QAction::triggered, this, [] { preview().stepFrame(1); });

    //: Texture menu: submenu of the preview's mip levels
    mipLevelMenu_ = new QMenu(tr("Mip Level"));
    mipLevelMenu_->setObjectName(QStringLiteral("mipLevelMenu"));

    //: Texture menu item: the preview repeats the texture
    tile_ = checkable(new QAction(tr("Tile"), this));
    connect(tile_, &QAction::triggered, this, [] { preview().toggleTiled(); });
    //: Texture menu item: the preview shifts the texture by half its size
    offset_ = checkable(new QAction(tr("Offset"), this));
    connect(offset_, &QAction::triggered, this, [] { preview().toggleOffset(); });
    //: Texture menu item: the preview marks the pixels that glow in the dark
    fullbrightPixels_ = checkable(new QAction(tr("Fullbright Pixels"), this));
    connect(fullbrightPixels_, &QAction::triggered, this, [] { preview().toggleFullbrights(); });
    //: Texture menu item: the preview shows the game's light
    lightPreview_ = checkable(new QAction(tr("Light Preview"), this));
    connect(lightPreview_, &QAction::triggered, this, [] { preview().toggleLight(); });
    //: Texture menu item: what the preview shows behind the texture
    background_ = checkable(new QAction(tr("Background"), this));
    // A shown liquid texture switches alpha instead of the see-through background. The enabled
    // rule in refresh uses the same two cases.
    connect(background_, &QAction::triggered, this, [] {
        const PreviewState state = preview().state();
        if (state.showsTexture && state.isLiquid)
            preview().toggleAlpha();
        else
            preview().toggleSeeThroughBackground();
    });

    //: Texture menu item
    rename_ = new QAction(tr("Rename"), this);
    // F2 renames on the desktop; the browser's Return does the same where the browser has the keyboard.
    rename_->setShortcut(QKeySequence(Qt::Key_F2));
    connect(rename_, &QAction::triggered, this, [this] {
        DocumentModel* model = focused_();
        if (!model) return;
        // Presents the inspector before sending rename, so a hidden inspector is shown at the
        // moment it receives the command.
        if (!model->isInspectorPresented()) model->setInspectorPresented(true);
        model->inspectorCommands().send(InspectorCommand::rename);
    });
    //: Texture menu item
    replaceImage_ = new QAction(tr("Replace Image…"), this);
    replaceImage_->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
    connect(replaceImage_, &QAction::triggered, this, [this] {
        DocumentModel* model = focused_();
        // The request names the selection's first element; an empty selection or no focused window
        // sends nothing.
        if (model && !model->selection().empty()) model->setReplaceImageRequest(*model->selection().begin());
    });
    //: Texture menu item
    exportSelected_ = new QAction(tr("Export Selected…"), this);
    connect(exportSelected_, &QAction::triggered, this, [this] {
        if (DocumentModel* model = focused_()) model->exportSelection();
    });
    //: Texture menu item
    removeFullbrights_ = new QAction(tr("Remove Fullbright Pixels"), this);
    connect(removeFullbrights_, &QAction::triggered, this, [this] {
        if (DocumentModel* model = focused_()) model->removeFullbrightsFromSelection();
    });
    //: Texture menu item
    repairSelected_ = new QAction(tr("Repair Selected Texture Types"), this);
    connect(repairSelected_, &QAction::triggered, this, [this] {
        if (DocumentModel* model = focused_()) model->repairSelectedTextureTypes();
    });
    //: Texture menu item
    repairAll_ = new QAction(tr("Repair All Texture Types"), this);
    connect(repairAll_, &QAction::triggered, this, [this] {
        if (DocumentModel* model = focused_()) model->repairTextureTypes();
    });
}

void TextureMenuItems::fill(QMenu& menu) const {
    for (QAction* item : {quickLook_, playback_, previousFrame_, nextFrame_})
        menu.addAction(item);
    menu.addMenu(mipLevelMenu_);
    for (QAction* item : {tile_, offset_, fullbrightPixels_, lightPreview_, background_, rename_,
                          replaceImage_, exportSelected_})
        menu.addAction(item);
    // The separator sets the three actions that change the textures themselves apart from the
    // viewing items above.
    menu.addSeparator();
    for (QAction* item : {removeFullbrights_, repairSelected_, repairAll_})
        menu.addAction(item);
}

void TextureMenuItems::refresh(DocumentModel* model) {
    const PreviewState state = preview().state();
    const bool shown = state.isShown;
    // Stays enabled while the panel is visible, so that Quick Look can close it even when the
    // selection is empty.
    quickLook_->setEnabled(preview().isPanelVisible() || shown || (model && !model->selection().empty()));

    playback_->setText(state.isPlaying
                           //: Texture menu item
                           ? tr("Pause Animation")
                           //: Texture menu item
                           : tr("Play Animation"));
    // A sequence other than none with at least two playable frames allows stepping. Playback
    // differs: for a random sequence with 3 frames, the steps are enabled, but playback is enabled
    // only for a liquid or sky texture. For sequence none with 2 frames, playback is enabled but
    // the steps are not.
    const bool hasFrames = state.sequence != PreviewState::Sequence::none && state.playableFrames >= 2;
    playback_->setEnabled(shown &&
                          (state.isLiquid || state.isSky ||
                           (state.sequence != PreviewState::Sequence::random && state.playableFrames >= 2)));
    previousFrame_->setEnabled(shown && hasFrames);
    nextFrame_->setEnabled(shown && hasFrames);

    const auto& registry = radidu::GameProfileRegistry::standard();
    // Without a model, the default profile's level count is used, so the submenu still has its
    // items when no window has the focus.
    const std::int64_t gameLevels =
        model ? model->profile().mipLevels() : registry.defaultProfile()->mipLevels();
    // For example, with a game of 4 levels and a shown texture of 1 level, the count is max(1, 4)
    // = 4. The loop below then enables only Mip 0, because only level 0 is below levelCount 1.
    rebuildMipLevels(std::max(state.levelCount, gameLevels));
    for (std::size_t n = 0; n < mipLevels_.size(); ++n) {
        const auto level = static_cast<std::int64_t>(n);
        mipLevels_[n]->setEnabled(shown && level < state.levelCount);
        mipLevels_[n]->setChecked(state.mipLevel == level);
    }

    tile_->setEnabled(shown && state.canTile);
    // The check also requires canTile, so a stored tiled flag shows no check on a texture that
    // can't tile; the same holds for Offset.
    tile_->setChecked(state.isTiled && state.canTile);
    offset_->setEnabled(shown && state.canOffset);
    offset_->setChecked(state.isOffset && state.canOffset);
    fullbrightPixels_->setEnabled(shown && state.canShowFullbrights);
    fullbrightPixels_->setChecked(state.showsFullbrights);
    lightPreview_->setEnabled(shown && state.showsTexture);
    lightPreview_->setChecked(state.showsLight);
    background_->setEnabled(shown &&
                            ((state.showsTexture && state.isLiquid) || state.canShowSeeThroughBackground));
    background_->setChecked(state.showsBackground);

    // Rename needs exactly one selected element; two or more disable it.
    rename_->setEnabled(model && model->selection().size() == 1);
    replaceImage_->setEnabled(model && model->singleSelectedTexture());
    exportSelected_->setEnabled(FileMenuItems::canExport(model));
    // Enabled only when the model has fullbright issues and FileMenuItems::anySelectedShown holds
    // for the test "this lump's id is among those issues". The lambda holds a reference to the
    // model's issue set.
    removeFullbrights_->setEnabled(
        model && !model->fullbrightIssues().empty() &&
        FileMenuItems::anySelectedShown(*model,
                                        [&issues = model->fullbrightIssues()](const radidu::Lump& lump) {
                                            return issues.contains(lump.id());
                                        }));
    repairSelected_->setEnabled(model && model->selectedMistypedTextureCount() > 0);
    repairAll_->setEnabled(model && model->mistypedTextureCount() > 0);
}

void TextureMenuItems::rebuildMipLevels(std::int64_t count) {
    // An unchanged count keeps the existing actions, so a refresh on every state change does not
    // rebuild the submenu.
    if (static_cast<std::int64_t>(mipLevels_.size()) == count) return;
    // Deleting each action also removes it from the menu. A count of zero or less leaves the
    // submenu empty.
    for (QAction* item : mipLevels_)
        delete item;
    mipLevels_.clear();
    for (std::int64_t level = 0; level < count; ++level) {
        //: Texture > Mip Level: one level of the shown texture, 0 the largest
        QAction* item = checkable(mipLevelMenu_->addAction(tr("Mip %1").arg(level)));
        // Each action keeps its own level number, so choosing Mip 2 asks the preview for level 2.
        connect(item, &QAction::triggered, this,
                [level] { preview().showMipLevel(static_cast<int>(level)); });
        mipLevels_.push_back(item);
    }
}

} // namespace texelforge
