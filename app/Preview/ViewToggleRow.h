#pragma once
// Holds both forms of the view toggles and shows the full one whenever its natural width fits the width
// the controls bar leaves, else the compact one; checked on every resize, with no fixed threshold. Main
// thread only; throws nothing.

#include <QWidget>

namespace texelforge {

class QuickLookController;
class ViewToggles;

class ViewToggleRow : public QWidget {
    Q_OBJECT

public:
    explicit ViewToggleRow(QuickLookController& controller, QWidget* parent = nullptr);

    ViewToggles& full() const { return *full_; }
    ViewToggles& compact() const { return *compact_; }
    // The form on screen.
    ViewToggles& shown() const;
    bool isCompact() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void backgroundSettingsClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void choose();

    ViewToggles* full_;
    ViewToggles* compact_;
    bool refreshScheduled_ = false;
};

} // namespace texelforge
