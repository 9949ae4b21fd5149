#pragma once
// The preview's bottom bar for motion. For a liquid or a sky: the play button and a line on what playing
// does. For a texture of an animation or a random-tile set: the play button (or a note on why nothing
// plays), the Normal/Triggered picker when both sets exist, the frame counter and the frame strip, whose
// tiles pause and show the clicked frame. Hidden when there is no motion. Follows the controller and the
// rendered frames; writes through the controller. Main thread only; throws nothing.

#include <QPointer>
#include <QWidget>

#include <string>

class QLabel;
class QPushButton;

namespace texelforge {

class DocumentModel;
class FrameStrip;
class QuickLookController;
class QuickLookRenderer;
class SegmentedControl;

class AnimationBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int barHeight = 42;

    AnimationBar(QuickLookController& controller, QuickLookRenderer& renderer, QWidget* parent = nullptr);

    // Whether there is a bar to show: a sequence, a liquid or a sky.
    bool hasContent() const;

    QPushButton& playButton() const { return *play_; }
    QLabel& note() const { return *note_; }
    QLabel& motionText() const { return *motion_; }
    SegmentedControl& variantPicker() const { return *variants_; }
    QLabel& counter() const { return *counter_; }
    FrameStrip& strip() const { return *strip_; }

    // Follows the controller and the images now.
    void refresh();

private:
    void scheduleRefresh();

    QPointer<QuickLookController> controller_;
    QPointer<QuickLookRenderer> renderer_;
    QPushButton* play_;
    QLabel* note_;
    QLabel* motion_;
    SegmentedControl* variants_;
    QLabel* counter_;
    FrameStrip* strip_;
    QWidget* filler_;
    bool refreshScheduled_ = false;
    // What the tiles' names were last made for.
    std::string describedBase_;
    int describedVariant_ = -1;
    QPointer<DocumentModel> describedModel_;
};

} // namespace texelforge
