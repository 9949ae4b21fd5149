#pragma once
// The liquid's opacity slider in the Background popover: 0 to 1 between "square.dashed" and
// "square.fill", with a tick where the game draws its see-through surfaces when it has such an opacity.
// Writes every move through the controller. Main thread only; throws nothing.

#include <QPointer>
#include <QString>
#include <QWidget>

namespace radidu {
class GameProfile;
}

namespace texelforge {

class QuickLookController;
class SliderWithSuns;

class AlphaSlider : public QWidget {
    Q_OBJECT

public:
    explicit AlphaSlider(QuickLookController& controller, QWidget* parent = nullptr);

    SliderWithSuns& row() const { return *row_; }
    // Shows the controller's opacity again.
    void refresh();

    // "35 %": the opacity as a whole percentage.
    static QString valueText(double alpha);
    // The tooltip, naming the game's see-through opacity when it has one.
    static QString help(const radidu::GameProfile* profile);

private:
    QPointer<QuickLookController> controller_;
    SliderWithSuns* row_;
};

} // namespace texelforge
