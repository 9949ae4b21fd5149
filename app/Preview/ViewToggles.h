#pragma once
// One form of the preview's view toggles: Tile, Offset, Fullbright (only in games with fullbright
// colours), Light and the Background split button, with titles and icons or, compact, icons only. Their
// state, enabling and help texts come from the controller; a click asks the controller and the state
// follows it. No control takes the keyboard focus. Main thread only; throws nothing.

#include <QPointer>
#include <QWidget>

class QToolButton;

namespace texelforge {

class BackgroundSplitButton;
class QuickLookController;

class ViewToggles : public QWidget {
    Q_OBJECT

public:
    ViewToggles(QuickLookController& controller, bool compact, QWidget* parent = nullptr);

    bool isCompact() const { return compact_; }
    QToolButton& tile() const { return *tile_; }
    QToolButton& offset() const { return *offset_; }
    QToolButton& fullbright() const { return *fullbright_; }
    QToolButton& light() const { return *light_; }
    BackgroundSplitButton& background() const { return *background_; }

    // The Background button's help text for the controller's state.
    static QString backgroundHelp(const QuickLookController& controller);

    void refresh();

signals:
    void backgroundSettingsClicked();

private:
    QToolButton* makeToggle(const QString& title, const QString& symbol);

    QPointer<QuickLookController> controller_;
    bool compact_;
    QToolButton* tile_;
    QToolButton* offset_;
    QToolButton* fullbright_;
    QToolButton* light_;
    BackgroundSplitButton* background_;
};

} // namespace texelforge
