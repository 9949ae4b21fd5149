#pragma once
// The labelled switch of the settings tabs: a check box in the platform's style whose accessible name is its
// title, so that assistive technology reads it by the words on screen. Its `toggled` signal is the binding:
// it fires at once on every switch. Main thread only; throws nothing.

#include <QCheckBox>

namespace texelforge {

class SettingToggle : public QCheckBox {
    Q_OBJECT

public:
    explicit SettingToggle(const QString& title, QWidget* parent = nullptr);

    QString title() const { return text(); }
    void setTitle(const QString& title);
};

} // namespace texelforge
