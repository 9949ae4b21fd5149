#pragma once
// The large picture at the top of the single-texture inspector, 220 points high with rounded corners: the
// texture fitted inside 8 points of padding, drawn without smoothing on a checkerboard that covers exactly
// the image, on the surroundings colour (only that while no preview is rendered); for a lump that is no
// texture, the "doc" symbol on the quaternary fill. Main thread only; throws nothing.

#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

namespace texelforge {

class InspectorPreviewBox : public QWidget {
    Q_OBJECT

public:
    static constexpr int boxHeight = 220;
    static constexpr qreal cornerRadius = 10;
    static constexpr qreal padding = 8;

    explicit InspectorPreviewBox(QWidget* parent = nullptr);

    // A texture (with its preview once rendered), or an opaque lump.
    void setTexture(bool isTexture);
    bool isTexture() const { return isTexture_; }
    const std::optional<QImage>& preview() const { return preview_; }
    void setPreview(std::optional<QImage> preview);
    // Spoken as "Preview of NAME".
    void setLumpName(const QString& name);

    // Where the image and its checkerboard show; empty without a preview.
    QRectF imageRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool isTexture_ = true;
    std::optional<QImage> preview_;
};

} // namespace texelforge
