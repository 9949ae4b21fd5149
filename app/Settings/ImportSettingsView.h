#pragma once
// The Import tab of the settings window: the default settings every new import of pictures starts from.
// It reads ImportPreferences once, when it is made, and writes the whole value on every change after that;
// it does not follow changes made elsewhere while it is open. Main thread only; throws nothing.

#include "RADIdu/Imaging/ImportOptions.h"

#include <QWidget>

#include <cstdint>
#include <functional>

class QComboBox;
class QLabel;
class QSlider;

namespace texelforge {

class SettingToggle;

class ImportSettingsView : public QWidget {
    Q_OBJECT

public:
    explicit ImportSettingsView(QWidget* parent = nullptr);

    const radidu::ImportOptions& options() const { return options_; }

    QComboBox& sizePicker() const { return *sizePicker_; }
    SettingToggle& limitToggle() const { return *limitToggle_; }
    QComboBox& ditherPicker() const { return *ditherPicker_; }
    QSlider& strengthSlider() const { return *strengthSlider_; }
    QLabel& strengthValue() const { return *strengthValue_; }
    SettingToggle& fullbrightToggle() const { return *fullbrightToggle_; }
    SettingToggle& transparencyToggle() const { return *transparencyToggle_; }

    // The side the size limit sets.
    static constexpr std::int64_t limit = 512;

private:
    void display(const radidu::ImportOptions& options);
    void change(const std::function<void(radidu::ImportOptions&)>& edit);

    radidu::ImportOptions options_;
    QComboBox* sizePicker_;
    SettingToggle* limitToggle_;
    QComboBox* ditherPicker_;
    QSlider* strengthSlider_;
    QLabel* strengthValue_;
    SettingToggle* fullbrightToggle_;
    SettingToggle* transparencyToggle_;
};

} // namespace texelforge
