/*
 * Builds one checkable button per segment into an exclusive group whose button ids are the segment
 * positions. current, setCurrent, segment and count all go through that group, and user clicks are
 * forwarded as picked.
 */
#include "Views/SegmentedPicker.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

namespace texelforge {

SegmentedPicker::SegmentedPicker(const QString& label, const QStringList& segments, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
    setAccessibleName(label);
    group_->setExclusive(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < segments.size(); ++i) {
        auto* button = new QPushButton(segments[i], this);
        button->setCheckable(true);
        // Without auto-default, Return in a dialog does not press a segment.
        button->setAutoDefault(false);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        group_->addButton(button, i);
        row->addWidget(button);
    }
    // An empty list leaves no button on, and current() then returns the group's -1.
    if (!segments.isEmpty()) group_->button(0)->setChecked(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(group_, &QButtonGroup::idClicked, this, [this](int index) { emit picked(index); });
}

int SegmentedPicker::current() const {
    return group_->checkedId();
}

void SegmentedPicker::setCurrent(int index) {
    // An index with no button is ignored.
    if (QAbstractButton* button = group_->button(index)) button->setChecked(true);
}

QAbstractButton* SegmentedPicker::segment(int index) const {
    return group_->button(index);
}

int SegmentedPicker::count() const {
    return static_cast<int>(group_->buttons().size());
}

} // namespace texelforge
