#pragma once
// Reading texture names as animation frames and writing frames as names, shared by the game profiles.
// Quake and Hexen II know "+" frames; Half-Life also reads "-" names as random tiles. Throws nothing.

#include "RADIdu/Games/AnimationFrame.h"

#include <optional>
#include <string>
#include <string_view>

namespace radidu::FrameGrammar {

// "+", then 0-9 (normal) or a-j / A-J (alternate), then the base; cycle timed.
std::optional<AnimationFrame> quakeFrame(std::string_view name);
// A "-" name is read as the same "+" name and gives a random frame; any other name as quakeFrame.
std::optional<AnimationFrame> halfLifeFrame(std::string_view name);

// "+", the frame's character ("0" + index or "a" + index), then the base. Precondition: index >= 0 and
// the character a valid scalar.
std::string frameName(std::string_view base, AnimationFrame::Variant variant, std::int64_t index);

// For a base starting with an ASCII digit (+10lava reads as frame 1 of 0lava): the base without it.
std::optional<std::string> beyondFrameLimit(std::string_view base);
// The two-digit frame the author meant: +10lava is normal frame 10 of lava. The cycle is `cycle` when
// given, else the frame's own.
std::optional<AnimationFrame> intendedFrame(const AnimationFrame& frame,
                                            std::optional<AnimationFrame::Cycle> cycle);

} // namespace radidu::FrameGrammar
