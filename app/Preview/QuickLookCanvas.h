#pragma once
// The preview's canvas: the texture views in a scroll area that scrolls both ways around content padded
// by 32 points and at least as large as the canvas, "No Selection" when no lump shows, or the information
// card of a lump that is no texture. It reports the magnification that fits the content to the controller
// while no zoom is set, repaints a scrolling sky at the screen's refresh rate while it shows, and keeps
// the keyboard for the panel, whose keys it lets through. Main thread only; throws nothing.

#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QStackedLayout;
class QTimer;

namespace texelforge {

class CanvasContent;
class InfoCard;
class QuickLookController;
class QuickLookRenderer;

class QuickLookCanvas : public QWidget {
    Q_OBJECT

public:
    QuickLookCanvas(QuickLookController& controller, QuickLookRenderer& renderer, QWidget* parent = nullptr);

    CanvasContent& content() const { return *content_; }
    QScrollArea& scrollArea() const { return *scrollArea_; }
    InfoCard& infoCard() const { return *infoCard_; }
    QLabel& noSelection() const { return *noSelection_; }
    // Whether the sky's repaint clock runs.
    bool isAnimatingSky() const;

    // Follows the controller and the images now.
    void refresh();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void scheduleRefresh();
    void layOut();
    void updateSkyClock();

    QPointer<QuickLookController> controller_;
    QPointer<QuickLookRenderer> renderer_;
    QStackedLayout* pages_;
    QScrollArea* scrollArea_;
    CanvasContent* content_;
    QWidget* messagePage_;
    QLabel* noSelection_;
    InfoCard* infoCard_;
    QTimer* skyClock_;
    bool refreshScheduled_ = false;
};

} // namespace texelforge
