#pragma once
// Who answers, for a WAD file, whether a Texelforge window has it open and with unsaved changes: the
// registry of this process's windows, or the running application over its socket. "add" asks before it
// reads a WAD and again right before it puts the new file in place. Main thread. Throws nothing.

#include <filesystem>

namespace texelforge {

class DocumentStates {
public:
    enum class State {
        notOpen,
        open,
        unsavedChanges,
        // Nobody could say: treated as a refusal, never as "not open".
        noAnswer,
    };

    virtual ~DocumentStates() = default;

    virtual State state(const std::filesystem::path& file) = 0;
};

} // namespace texelforge
