/*
 * Keeps the shown text and the accessible name equal, because both are set together in setTitle,
 * which the constructor also uses.
 */
#include "Views/SettingToggle.h"

namespace texelforge {

SettingToggle::SettingToggle(const QString& title, QWidget* parent) : QCheckBox(parent) {
    setTitle(title);
}

void SettingToggle::setTitle(const QString& title) {
    setText(title);
    setAccessibleName(title);
}

} // namespace texelforge
