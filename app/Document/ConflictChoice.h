#pragma once
// The answers to one name conflict of an insertion, in the order the conflict sheet offers them.

namespace texelforge {

enum class ConflictChoice {
    replace,  // the incoming texture takes the place of the one of that name
    keepBoth, // the incoming texture comes in under a new unique name
    skip,     // the incoming texture is left out
};

} // namespace texelforge
