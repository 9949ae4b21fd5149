/*
 * Shows a row of checkable tool buttons built from a list of segments. Which button is on is
 * derived only from selected_ by showSelection, so a click reports a tag and the owner sets the
 * selection back with setSelectedTag.
 */
#include "Preview/SegmentedControl.h"

#include <QBoxLayout>
#include <QToolButton>

namespace texelforge {

SegmentedControl::SegmentedControl(const QString& accessibleName, QWidget* parent) : QWidget(parent) {
    setAccessibleName(accessibleName);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void SegmentedControl::setSegments(const std::vector<Segment>& segments) {
    // Only titles and tags are compared: a change of icon alone keeps the old buttons.
    const bool same = segments.size() == segments_.size() &&
                      std::equal(segments.begin(), segments.end(), segments_.begin(), [](const auto& a, const auto& b) {
                          return a.title == b.title && a.tag == b.tag;
                      });
    if (same) return;
    // The old buttons are deleted before the new ones are made; deleting a widget also takes it
    // out of the layout.
    for (QToolButton* button : buttons_)
        delete button;
    buttons_.clear();
    segments_ = segments;
    for (const Segment& segment : segments_) {
        auto* button = new QToolButton(this);
        button->setText(segment.title);
        button->setIcon(segment.icon);
        // No icon gives text only; an icon with an empty title gives the icon only; both give the
        // text beside the icon.
        button->setToolButtonStyle(segment.icon.isNull() ? Qt::ToolButtonTextOnly
                                   : segment.title.isEmpty() ? Qt::ToolButtonIconOnly
                                                             : Qt::ToolButtonTextBesideIcon);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAccessibleName(segment.title);
        const int tag = segment.tag;
        // The tag is copied into the lambda, so each button reports its own segment's tag.
        connect(button, &QToolButton::clicked, this, [this, tag] {
            // The state comes from outside: a click alone does not keep it.
            showSelection();
            emit chosen(tag);
        });
        layout()->addWidget(button);
        buttons_.push_back(button);
    }
    // The selection was kept across the rebuild, so it is applied to the new buttons here.
    showSelection();
    updateGeometry();
}

void SegmentedControl::setSelectedTag(std::optional<int> tag) {
    selected_ = tag;
    showSelection();
}

void SegmentedControl::showSelection() {
    // buttons_ and segments_ are filled together, so index i is valid in both. With no selected
    // tag, or one no segment has, every button is off.
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setChecked(selected_ && segments_[i].tag == *selected_);
}

} // namespace texelforge
