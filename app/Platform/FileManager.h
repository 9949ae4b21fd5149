#pragma once
// Shows a file in the desktop's file manager, selected in its folder: the freedesktop file-manager
// interface over D-Bus (org.freedesktop.FileManager1.ShowItems), else the folder opened as a URL. Main
// thread only; throws nothing.

#include <filesystem>
#include <functional>

namespace texelforge::FileManager {

void show(const std::filesystem::path& file);

// Takes the file in place of the desktop: for tests of the callers. Null puts the desktop back.
void setShowForTesting(std::function<void(const std::filesystem::path&)> show);

} // namespace texelforge::FileManager
