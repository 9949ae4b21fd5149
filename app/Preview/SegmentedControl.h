#pragma once
// A small segmented picker: joined checkable tool buttons of which at most one is on, each standing for a
// number (its tag). A click on a segment tells its tag; which one shows as on is set from outside, and
// none may be (a tag no segment has). The segments take no keyboard focus, so the keys stay with the
// panel. The light bar's look and the preview's mip levels use it. Main thread only; throws nothing.

#include <QIcon>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QToolButton;

namespace texelforge {

class SegmentedControl : public QWidget {
    Q_OBJECT

public:
    struct Segment {
        QString title;
        int tag = 0;
        QIcon icon;
    };

    // The name stands for the hidden label: it is the control's accessible name.
    explicit SegmentedControl(const QString& accessibleName, QWidget* parent = nullptr);

    // Replaces the segments only when their titles or tags differ.
    void setSegments(const std::vector<Segment>& segments);
    const std::vector<Segment>& segments() const { return segments_; }
    int count() const { return static_cast<int>(buttons_.size()); }
    QToolButton* button(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }

    // The tag shown as on; none when no segment is on.
    std::optional<int> selectedTag() const { return selected_; }
    void setSelectedTag(std::optional<int> tag);

signals:
    // The user clicked a segment.
    void chosen(int tag);

private:
    void showSelection();

    std::vector<Segment> segments_;
    std::vector<QToolButton*> buttons_;
    std::optional<int> selected_;
};

} // namespace texelforge
