#pragma once
// The preview panel's content, top to bottom: the header (close button, the shown texture's name and a
// subtitle), the controls bar (mip levels, the view toggles in their full or compact form, the zoom field),
// the canvas with the rendering jobs it draws, and below it the light bar and the animation bar when they
// apply. The Background button's arrow opens the popover. Controls take no keyboard focus except the zoom
// field, so that the panel's keys keep working after a click. Main thread only; throws nothing.

#include "Preview/AlphaPopover.h"

#include <QPointer>
#include <QWidget>

class QFrame;
class QToolButton;

namespace texelforge {

class AnimationBar;
class ElidedLabel;
class LightPreviewBar;
class QuickLookCanvas;
class QuickLookController;
class QuickLookRenderer;
class SegmentedControl;
class ViewToggleRow;
class ZoomComboBox;

class QuickLookView : public QWidget {
    Q_OBJECT

public:
    explicit QuickLookView(QuickLookController& controller, QWidget* parent = nullptr);
    ~QuickLookView() override;

    QuickLookRenderer& renderer() const { return *renderer_; }
    QuickLookCanvas& canvas() const { return *canvas_; }
    QToolButton& closeButton() const { return *close_; }
    ElidedLabel& title() const { return *title_; }
    ElidedLabel& subtitle() const { return *subtitle_; }
    SegmentedControl& mipPicker() const { return *mipPicker_; }
    ViewToggleRow& toggles() const { return *toggles_; }
    ZoomComboBox& zoomField() const { return *zoom_; }
    LightPreviewBar& lightBar() const { return *lightBar_; }
    AnimationBar& animationBar() const { return *animationBar_; }
    // The open Background popover, if any.
    AlphaPopover* popover() const { return popover_; }
    void showBackgroundPopover();

    // The subtitle for the controller's state: "64 × 64 · Sky (scrolls in game) · 3 of 120".
    static QString subtitleText(const QuickLookController& controller);
    static QString mipHelp(int levels);

    // Follows the controller now.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void scheduleRefresh();
    void popoverClosed();

    QPointer<QuickLookController> controller_;
    QuickLookRenderer* renderer_;
    QToolButton* close_;
    ElidedLabel* title_;
    ElidedLabel* subtitle_;
    SegmentedControl* mipPicker_;
    ViewToggleRow* toggles_;
    ZoomComboBox* zoom_;
    QuickLookCanvas* canvas_;
    QFrame* lightDivider_;
    LightPreviewBar* lightBar_;
    QFrame* animationDivider_;
    QWidget* animationSpace_;
    AnimationBar* animationBar_;
    QPointer<AlphaPopover> popover_;
    bool refreshScheduled_ = false;
};

} // namespace texelforge
