/*
 * Counts the conflicts still without a choice: conflicts {2, 5, 7} with a choice at 5 gives 2.
 */
#include "Document/PendingInsertion.h"

#include <algorithm>

namespace texelforge {

std::int64_t PendingInsertion::remainingConflicts() const {
    return std::count_if(conflicts.begin(), conflicts.end(),
                         [this](std::int64_t position) { return !choices.contains(position); });
}

} // namespace texelforge
