#pragma once
// Every word about a lump that more than one place shows: the title and explanation of a texture's kind,
// a lump's one-line detail and its spoken form, byte counts, dimensions and the sentence for each
// validation issue, so that the same thing reads the same everywhere. Texts are looked up in the kit's
// translations at each call, the English text being the source text. Pure; any thread. Throws nothing.

#include "RADIdu/Formats/TextureContainerFormat.h"
#include "RADIdu/Games/AnimationFrame.h"
#include "RADIdu/Games/GameProfile.h"
#include "RADIdu/Games/SurfaceKind.h"
#include "RADIdu/Model/Lump.h"
#include "RADIdu/Model/MipTexture.h"
#include "RADIdu/Validation/Issue.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace texelforgekit::LumpDescription {

// The short title of a texture's kind: "Decal", "Liquid, translucent", "Animated (frame 3)" …
// `translucent`: the game draws it see-through; `decal`: it has a decal colour in this file.
QString kindTitle(radidu::SurfaceKind kind, const std::optional<radidu::AnimationFrame>& frame,
                  bool translucent, bool decal);

// The preview's subtitle: "Liquid (warps in game)", "Transparent (index 255 is see-through)" …
QString kindExplanation(radidu::SurfaceKind kind, const std::optional<radidu::AnimationFrame>& frame,
                        const radidu::GameProfile& profile, bool translucent, bool decal);

// The sentence for an issue.
QString message(const radidu::Issue& issue);
QString message(const radidu::Issue::Kind& kind);

// A texture's dimensions ("64 × 32"), else what the format makes of the lump ("Picture 320 × 200",
// "Raw 2 KB", "Palette").
QString detail(const radidu::Lump& lump, const radidu::TextureContainerFormat& format);
// The detail as read aloud: "64 by 32 pixels" for a texture.
QString spokenDetail(const radidu::Lump& lump, const radidu::TextureContainerFormat& format);

// The desktop's text for a file of this size.
QString byteCount(std::int64_t count);
// Width × height of the first level in plain digits, the same in every language.
QString dimensions(const radidu::MipTexture& texture);

} // namespace texelforgekit::LumpDescription
