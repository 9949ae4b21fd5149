#pragma once
// The bar under the preview's canvas that edits the light preview: the look (modern engines or the
// software renderer's colormap, only in games with a colormap), the light level, the preview gamma and a
// Reset back to normal light and the window's gamma. The light column is dimmed, with a note, for the
// textures the games draw unlit (liquids and skies). Follows the controller; writes through it. Main
// thread only; throws nothing.

#include <QPointer>
#include <QWidget>

class QLabel;
class QToolButton;

namespace texelforge {

class GammaSlider;
class LightSlider;
class QuickLookController;
class SegmentedControl;
class SliderColumn;
class SymbolView;

class LightPreviewBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int rowHeight = 42;

    explicit LightPreviewBar(QuickLookController& controller, QWidget* parent = nullptr);

    // Whether the shown texture is lit in its game: all but liquids and skies.
    bool lit() const;
    // Whether the gamma is on the scale of the game's own brightness setting (games with a colormap).
    bool isGameSetting() const;
    QString lookHelp() const;

    SegmentedControl& lookPicker() const { return *lookPicker_; }
    SliderColumn& lightColumn() const { return *lightColumn_; }
    QLabel& lightName() const { return *lightName_; }
    SymbolView& unlitNote() const { return *unlitNote_; }
    QLabel& lightValue() const { return *lightValue_; }
    LightSlider& lightSlider() const { return *lightSlider_; }
    SliderColumn& gammaColumn() const { return *gammaColumn_; }
    QLabel& gammaName() const { return *gammaName_; }
    QLabel& gammaValue() const { return *gammaValue_; }
    GammaSlider& gammaSlider() const { return *gammaSlider_; }
    QToolButton& resetButton() const { return *reset_; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void measureReset();
    void fitReset();

    QPointer<QuickLookController> controller_;
    SegmentedControl* lookPicker_;
    QLabel* lightName_;
    SymbolView* unlitNote_;
    QLabel* lightValue_;
    LightSlider* lightSlider_;
    SliderColumn* lightColumn_;
    QLabel* gammaName_;
    QLabel* gammaValue_;
    GammaSlider* gammaSlider_;
    SliderColumn* gammaColumn_;
    QToolButton* reset_;
    int resetWithTitle_ = 0;
    int resetSymbolOnly_ = 0;
};

} // namespace texelforge
