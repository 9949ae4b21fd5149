#pragma once
// A game profile whose animation frames are told by texture names (all three games). Throws nothing.

#include "RADIdu/Games/GameProfile.h"

namespace radidu {

class NamedFrameAnimations : public virtual GameProfile {
public:
    using GameProfile::animationFrame;

    // The frame a texture name stands for.
    virtual std::optional<AnimationFrame> animationFrame(const std::string& name) const = 0;
    virtual std::string animationFrameName(const std::string& base, AnimationFrame::Variant variant,
                                           std::int64_t index) const = 0;
    // By default the cycle is ignored.
    virtual std::string animationFrameName(const std::string& base, AnimationFrame::Variant variant,
                                           std::int64_t index, AnimationFrame::Cycle /*cycle*/) const {
        return animationFrameName(base, variant, index);
    }
    // Whether bases that differ only in letter case form one sequence.
    virtual bool linksFramesIgnoringCase() const { return false; }
    // Marked as a frame, but no valid frame name.
    virtual bool isInvalidAnimationName(const std::string& name) const = 0;
    // The most frames one variant of one sequence may have.
    virtual std::int64_t maxAnimationFrames() const = 0;
    // The base a frame number past the limit was meant for (lava for the base 0lava of +10lava).
    virtual std::optional<std::string> animationBeyondFrameLimit(const std::string& base) const = 0;
    // The two-digit frame the author meant (normal frame 10 of lava for +10lava).
    virtual std::optional<AnimationFrame> intendedFrame(const AnimationFrame&) const { return std::nullopt; }

protected:
    const NamedFrameAnimations* asNamedFrames() const override { return this; }
};

} // namespace radidu
