#pragma once
// The Texture menu: its upper half drives the preview panel (Quick Look, playback, frames, the shown mip
// level and the view switches) through the shared PreviewConnection, whatever window has the focus; its
// lower half works on the focused window's selected textures: rename, replace the image, export, remove
// fullbright pixels and repair texture types. Part of AppCommands, which places the menu in every window.
// Main thread only; throws nothing.

#include "Preview/PreviewState.h"

#include <QObject>

#include <functional>
#include <vector>

class QAction;
class QMenu;

namespace texelforge {

class DocumentModel;

class TextureMenuItems : public QObject {
    Q_OBJECT

public:
    using FocusedModel = std::function<DocumentModel*()>;

    explicit TextureMenuItems(FocusedModel focused, QObject* parent = nullptr);
    ~TextureMenuItems() override;

    QAction* quickLook() const { return quickLook_; }
    QAction* playback() const { return playback_; }
    QAction* previousFrame() const { return previousFrame_; }
    QAction* nextFrame() const { return nextFrame_; }
    QMenu& mipLevelMenu() const { return *mipLevelMenu_; }
    QAction* tile() const { return tile_; }
    QAction* offset() const { return offset_; }
    QAction* fullbrightPixels() const { return fullbrightPixels_; }
    QAction* lightPreview() const { return lightPreview_; }
    QAction* background() const { return background_; }
    QAction* rename() const { return rename_; }
    QAction* replaceImage() const { return replaceImage_; }
    QAction* exportSelected() const { return exportSelected_; }
    QAction* removeFullbrightPixels() const { return removeFullbrights_; }
    QAction* repairSelectedTextureTypes() const { return repairSelected_; }
    QAction* repairAllTextureTypes() const { return repairAll_; }

    void fill(QMenu& menu) const;
    // Titles, checks and enabled states for the preview's state and that model (null: no focused window).
    void refresh(DocumentModel* model);

private:
    void makeItems();
    void rebuildMipLevels(std::int64_t count);

    FocusedModel focused_;
    QAction* quickLook_ = nullptr;
    QAction* playback_ = nullptr;
    QAction* previousFrame_ = nullptr;
    QAction* nextFrame_ = nullptr;
    QMenu* mipLevelMenu_ = nullptr;
    std::vector<QAction*> mipLevels_;
    QAction* tile_ = nullptr;
    QAction* offset_ = nullptr;
    QAction* fullbrightPixels_ = nullptr;
    QAction* lightPreview_ = nullptr;
    QAction* background_ = nullptr;
    QAction* rename_ = nullptr;
    QAction* replaceImage_ = nullptr;
    QAction* exportSelected_ = nullptr;
    QAction* removeFullbrights_ = nullptr;
    QAction* repairSelected_ = nullptr;
    QAction* repairAll_ = nullptr;
};

} // namespace texelforge
