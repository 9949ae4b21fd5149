#pragma once
// What the detail column shows for a WAD without lumps: a framed drop zone inviting images, folders and
// textures, an explanation naming the game whose palette images are converted to, and an "Import Images…"
// button that asks the window for its open panel. The zone is roomy when it fits the width, else compact,
// decided again on every resize. The drop target sets `targeted` while an acceptable drag is over it: the
// frame then turns solid in the accent colour over a faint accent fill. Main thread only; throws nothing.

#include <QPen>
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace texelforge {

class DocumentModel;

class EmptyStateView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool targeted READ isTargeted WRITE setTargeted NOTIFY targetedChanged)

public:
    enum class Variant { roomy, compact };
    struct Spacing {
        // Between the frame and what it holds.
        int inset;
        // Around the frame.
        int margin;
    };
    static constexpr Spacing roomySpacing{48, 40};
    static constexpr Spacing compactSpacing{20, 16};
    static constexpr int maximumZoneWidth = 560;
    static constexpr qreal cornerRadius = 16;
    static constexpr int itemSpacing = 14;

    explicit EmptyStateView(DocumentModel& model, QWidget* parent = nullptr);

    bool isTargeted() const { return targeted_; }
    void setTargeted(bool targeted);

    Variant variant() const { return variant_; }
    static Spacing spacing(Variant variant);
    // The framed zone, in the view's coordinates.
    QRect zoneRect() const;
    // The line of the frame, given its palette: dashed in the placeholder-text colour, or solid in the
    // accent colour while targeted.
    static QPen framePen(bool targeted, const QPalette& palette);

    QString title() const;
    QString explanation() const;
    QPushButton& importButton() const { return *importButton_; }

signals:
    void targetedChanged(bool targeted);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The width the roomy variant asks for: its content unwrapped, the inset and the margin.
    int roomyWidth() const;
    // Both wait while the view is hidden (behind a WAD's textures, most of the time), and are done once it
    // shows: they draw the symbol and measure the title, whose font would otherwise load with every window.
    void layOutZone();
    void updateExplanation();
    void updateStyle();

    DocumentModel& model_;
    bool targeted_ = false;
    bool stale_ = false;
    Variant variant_ = Variant::roomy;
    QWidget* zone_;
    QVBoxLayout* zoneLayout_;
    QLabel* symbol_;
    QLabel* title_;
    QLabel* explanation_;
    QPushButton* importButton_;
};

} // namespace texelforge
