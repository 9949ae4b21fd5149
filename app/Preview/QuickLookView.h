#pragma once
// The preview panel's content: the rendering jobs of the shown texture and the canvas that draws what
// they made. Main thread only; throws nothing.

#include <QPointer>
#include <QWidget>

namespace texelforge {

class QuickLookCanvas;
class QuickLookController;
class QuickLookRenderer;

class QuickLookView : public QWidget {
    Q_OBJECT

public:
    explicit QuickLookView(QuickLookController& controller, QWidget* parent = nullptr);
    ~QuickLookView() override;

    QuickLookRenderer& renderer() const { return *renderer_; }
    QuickLookCanvas& canvas() const { return *canvas_; }

private:
    QPointer<QuickLookController> controller_;
    QuickLookRenderer* renderer_;
    QuickLookCanvas* canvas_;
};

} // namespace texelforge
