#pragma once
// What a document window is asked to do.

namespace texelforge {

enum class WindowCommand {
    find, // focus the search field
};

} // namespace texelforge
