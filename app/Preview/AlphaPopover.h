#pragma once
// The popover of the preview's Background button, a popup frame under the button's arrow. Its settings
// face holds the liquid's Alpha slider (liquids only), the Background pop-up with a note when the chosen
// wall cannot be shown, and the Background light slider; "Choose Texture…" turns it to the chooser face, a
// searchable list of the walls of this WAD and the other open ones. Everything reads and writes the
// controller. Once its window has the keyboard the two sliders are made anew; when it closes the
// thumbnails still being drawn are called off and the keyboard goes back to the panel. Main thread only;
// throws nothing.

#include "Preview/BackgroundPopUp.h"

#include <QFrame>
#include <QPointer>

class QLabel;
class QLineEdit;
class QListView;
class QStackedLayout;
class QToolButton;

namespace texelforge {

class AlphaSlider;
class BackgroundListModel;
class LightSlider;
class QuickLookController;
class SliderColumn;

class AlphaPopover : public QFrame {
    Q_OBJECT

public:
    // The columns' width, wider only when the font needs it.
    static constexpr int columnWidth = 178;

    AlphaPopover(QuickLookController& controller, bool alpha, QWidget* parent = nullptr);

    bool isChoosing() const { return choosing_; }
    void setChoosing(bool choosing);
    // Opens under the widget, on the settings face.
    void popUp(QWidget& anchor);

    // The pop-up's items as the controller gives them.
    std::vector<std::optional<BackgroundPopUp::Item>> backgroundItems() const;
    // The note under the pop-up; empty when the chosen wall shows.
    QString missingNote() const;

    SliderColumn* alphaColumn() const { return alphaColumn_; }
    AlphaSlider* alphaSlider() const { return alphaSlider_; }
    BackgroundPopUp& popUp() const { return *popUp_; }
    QLabel& note() const { return *note_; }
    SliderColumn& lightColumn() const { return *lightColumn_; }
    QLineEdit& searchField() const { return *search_; }
    QListView& list() const { return *list_; }
    BackgroundListModel& listModel() const { return *model_; }
    QLabel& noTextures() const { return *noTextures_; }
    QToolButton& backButton() const { return *back_; }
    // Whether its window has been made the key one, and how often the sliders were made anew since.
    bool isKey() const { return isKey_; }
    int sliderBuilds() const { return sliderBuilds_; }

    void refresh();

signals:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void choose(const BackgroundPopUp::Choice& choice);
    LightSlider* makeLightSlider();
    void rebuildSliders();
    void refreshList();

    QPointer<QuickLookController> controller_;
    bool alpha_;
    bool choosing_ = false;
    bool isKey_ = false;
    int sliderBuilds_ = 0;
    QStackedLayout* faces_;
    SliderColumn* alphaColumn_ = nullptr;
    AlphaSlider* alphaSlider_ = nullptr;
    QLabel* alphaValue_ = nullptr;
    BackgroundPopUp* popUp_;
    QLabel* note_;
    SliderColumn* lightColumn_;
    LightSlider* lightSlider_;
    QLabel* lightValue_;
    QToolButton* back_;
    QLineEdit* search_;
    QListView* list_;
    BackgroundListModel* model_;
    QLabel* noTextures_;
    QStackedLayout* listPages_;
};

} // namespace texelforge
