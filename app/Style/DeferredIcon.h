#pragma once
// An icon made the first time it is drawn or measured, not when it is asked for: the style's standard icons
// are pictures read from files, and the first picture read with a guessed format loads every image plugin
// of the system, which would otherwise happen while the first window is made (its toolbar asks for the
// icon of an overflow button it may never show). Until made, the icon says it is not null. Main thread,
// as icons are; throws nothing.

#include <QIcon>

#include <functional>

namespace texelforge::DeferredIcon {

QIcon make(std::function<QIcon()> icon);

} // namespace texelforge::DeferredIcon
