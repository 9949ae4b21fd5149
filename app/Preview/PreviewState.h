#pragma once
// What the preview panel shows, as the Texture menu reads it: whether the panel is open, what the shown
// texture allows (playing, stepping frames, its mip levels, the view switches) and the switches' state.
// Made by the panel's controller; nothing is shown while the panel is closed. A value; throws nothing.

#include <cstdint>

namespace texelforge {

struct PreviewState {
    // The animation the shown texture belongs to.
    enum class Sequence { none, timed, random };

    bool isShown = false;
    bool isPlaying = false;
    // The shown lump is a mip texture; its level count, 0 when nothing or no texture is shown.
    bool showsTexture = false;
    std::int64_t levelCount = 0;
    std::int64_t mipLevel = 0;
    // The game warps liquids, respectively scrolls skies, and the shown texture is one.
    bool isLiquid = false;
    bool isSky = false;
    Sequence sequence = Sequence::none;
    // The existing frames of the shown variant of the sequence.
    std::int64_t playableFrames = 0;
    bool isTiled = false;
    bool canTile = false;
    bool isOffset = false;
    bool canOffset = false;
    bool showsFullbrights = false;
    bool canShowFullbrights = false;
    bool showsLight = false;
    bool showsBackground = false;
    bool canShowSeeThroughBackground = false;

    bool operator==(const PreviewState&) const = default;
};

} // namespace texelforge
