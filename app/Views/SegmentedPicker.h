#pragma once
// A segmented picker: a row of checkable buttons side by side, exactly one of them on (an exclusive
// QButtonGroup), at its natural width. The accessible name is the picker's label, which is not shown.
// `picked` fires when the user picks another segment; setCurrent() tells nobody. Main thread only; throws
// nothing.

#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

namespace texelforge {

class SegmentedPicker : public QWidget {
    Q_OBJECT

public:
    SegmentedPicker(const QString& label, const QStringList& segments, QWidget* parent = nullptr);

    // The index of the segment that is on.
    int current() const;
    void setCurrent(int index);
    QAbstractButton* segment(int index) const;
    int count() const;

signals:
    void picked(int index);

private:
    QButtonGroup* group_;
};

} // namespace texelforge
