#pragma once
// What the inspector of a window is asked to do.

namespace texelforge {

enum class InspectorCommand {
    rename, // put the name field into editing
};

} // namespace texelforge
