/*
 * Turns lump facts into translated display text: surface kinds into titles and subtitles,
 * validation issues into sentences, and lumps into size details. Each variant is unpacked with
 * std::visit and if constexpr. Each string is looked up under the LumpDescription context. Numbers
 * go in as plain digits without locale grouping. Byte sizes and quoted name lists come from
 * ByteCountText and ListText.
 */
#include "TexelforgeKit/Text/LumpDescription.h"

#include "TexelforgeKit/Text/ByteCountText.h"
#include "TexelforgeKit/Text/ListText.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>
#include <type_traits>
#include <variant>

namespace texelforgekit::LumpDescription {

using radidu::Issue;
using radidu::NameProblem;
using radidu::OpaqueLumpKind;
using radidu::SurfaceKind;

namespace {

// Numbers enter the sentences as plain digits.
QString digits(std::int64_t value) {
    // QString::number ignores the locale, so 1234 stays "1234" rather than "1,234".
    return QString::number(value);
}

QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// Qt's %n takes an int; counts beyond it are clamped, which no texture reaches.
int countArgument(std::int64_t count) {
    // Clamping rather than casting keeps an oversized count from wrapping round to a negative
    // value that would pick the wrong plural form.
    return static_cast<int>(
        std::clamp<std::int64_t>(count, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// TooLong passes its length as %n for the plural and its maximum as %1. Empty has a sentence of
// its own. Any other alternative gets the sentence about allowed characters.
QString nameProblemMessage(const NameProblem& problem) {
    return std::visit(
        [](const auto& value) -> QString {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, NameProblem::TooLong>)
                return QCoreApplication::translate("LumpDescription",
                                                   "The name has %n characters; the maximum is %1.", nullptr,
                                                   countArgument(value.length))
                    .arg(digits(value.maximum));
            else if constexpr (std::is_same_v<Case, NameProblem::Empty>)
                return QCoreApplication::translate("LumpDescription", "The name is empty.");
            else
                return QCoreApplication::translate(
                    "LumpDescription",
                    "The name may only contain ASCII letters, digits and symbols, without spaces.");
        },
        problem.value);
}

} // namespace

QString kindTitle(SurfaceKind kind, const std::optional<radidu::AnimationFrame>& frame, bool translucent,
                  bool decal) {
    // A decal overrides the kind entirely. translucent changes only the liquid title. A frame adds
    // its index only to the three frame-based kinds, e.g. frame 3 of an animation reads "Animated
    // (frame 3)".
    if (decal) {
        //: Kind of a Half-Life decal in decals.wad
        return QCoreApplication::translate("LumpDescription", "Decal");
    }
    switch (kind) {
    case SurfaceKind::solid:
        return QCoreApplication::translate("LumpDescription", "Solid");
    case SurfaceKind::liquid:
        if (translucent) {
            //: Kind of a liquid the game draws see-through, e.g. Hexen II's *rtex078
            return QCoreApplication::translate("LumpDescription", "Liquid, translucent");
        }
        return QCoreApplication::translate("LumpDescription", "Liquid");
    case SurfaceKind::sky:
        return QCoreApplication::translate("LumpDescription", "Sky");
    case SurfaceKind::animated:
        if (frame)
            return QCoreApplication::translate("LumpDescription", "Animated (frame %1)")
                .arg(digits(frame->index));
        return QCoreApplication::translate("LumpDescription", "Animated");
    case SurfaceKind::alternateAnimated:
        if (frame)
            return QCoreApplication::translate("LumpDescription", "Alternate animation (frame %1)")
                .arg(digits(frame->index));
        return QCoreApplication::translate("LumpDescription", "Alternate animation");
    case SurfaceKind::randomTiled:
        if (frame) {
            //: Kind of a Half-Life texture the game picks per surface (-0…-9); the number is its variant
            return QCoreApplication::translate("LumpDescription", "Random tile (variant %1)")
                .arg(digits(frame->index));
        }
        return QCoreApplication::translate("LumpDescription", "Random tile");
    case SurfaceKind::transparent:
        return QCoreApplication::translate("LumpDescription", "Transparent");
    // other breaks out to the shared "Other" after the switch, which also catches any value
    // outside the enumerators.
    case SurfaceKind::other:
        break;
    }
    return QCoreApplication::translate("LumpDescription", "Other");
}

// The subtitle never tells the frame.
QString kindExplanation(SurfaceKind kind, const std::optional<radidu::AnimationFrame>& /*frame*/,
                        const radidu::GameProfile& profile, bool translucent, bool decal) {
    if (decal) {
        //: Preview subtitle of a Half-Life decal: drawn in its last palette colour, the index giving how
        //: strongly it covers
        return QCoreApplication::translate("LumpDescription",
                                           "Decal (one colour, each pixel’s index its opacity)");
    }
    switch (kind) {
    case SurfaceKind::liquid:
        if (translucent) {
            //: Preview subtitle of a liquid the game draws see-through, e.g. Hexen II's *rtex078
            return QCoreApplication::translate("LumpDescription", "Liquid (translucent, warps in game)");
        }
        return QCoreApplication::translate("LumpDescription", "Liquid (warps in game)");
    case SurfaceKind::sky:
        // Whether the profile scrolls its sky decides the subtitle; without scrolling, the sky
        // texture is described as showing the skybox.
        if (!profile.skyScroll()) {
            //: Preview subtitle of Half-Life's sky texture, which marks where the skybox is drawn
            return QCoreApplication::translate("LumpDescription", "Sky (shows the skybox in game)");
        }
        return QCoreApplication::translate("LumpDescription", "Sky (scrolls in game)");
    case SurfaceKind::randomTiled:
        //: Preview subtitle of a Half-Life random tile (-0…-9): the game picks one of the variants for each
        //: surface by its position
        return QCoreApplication::translate("LumpDescription", "Random tile (picked per surface in game)");
    case SurfaceKind::transparent:
        // A profile without a see-through index gets the plain title instead.
        if (const auto index = profile.transparentIndex()) {
            //: Preview subtitle; the number is the palette index the game draws see-through
            return QCoreApplication::translate("LumpDescription", "Transparent (index %1 is see-through)")
                .arg(digits(*index));
        }
        return kindTitle(kind, std::nullopt, false, false);
    case SurfaceKind::animated:
    case SurfaceKind::alternateAnimated:
    case SurfaceKind::solid:
    case SurfaceKind::other:
        break;
    }
    // The remaining kinds read as their title, passed with no frame and both flags false: decals
    // have already returned, and liquids are handled above.
    return kindTitle(kind, std::nullopt, false, false);
}

// An Issue is described by its kind alone.
QString message(const Issue& issue) {
    return message(issue.kind);
}

QString message(const Issue::Kind& kind) {
    using K = Issue::Kind;
    // The final else must be WrongLumpType or the static_assert fails, so a new Issue::Kind
    // alternative will not compile until it gets a branch of its own.
    return std::visit(
        [](const auto& value) -> QString {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, K::SizeNotMultiple>) {
                // Width, height and multiple fill %1 to %3 in order, e.g. "Size 100 × 64 is not a
                // multiple of 16."
                return QCoreApplication::translate("LumpDescription", "Size %1 × %2 is not a multiple of %3.")
                    .arg(digits(value.width), digits(value.height), digits(value.multiple));
            } else if constexpr (std::is_same_v<Case, K::Name>) {
                return nameProblemMessage(value.problem);
            } else if constexpr (std::is_same_v<Case, K::DuplicateName>) {
                return QCoreApplication::translate(
                           "LumpDescription",
                           "Another lump is also named “%1” (names are not case-sensitive).")
                    .arg(text(value.name));
            } else if constexpr (std::is_same_v<Case, K::UnexpectedSize>) {
                return QCoreApplication::translate("LumpDescription",
                                                   "Sky textures should be %1 × %2; this one is %3 × %4.")
                    .arg(digits(value.expectedWidth), digits(value.expectedHeight), digits(value.width),
                         digits(value.height));
            } else if constexpr (std::is_same_v<Case, K::FullbrightPixels>) {
                // %n takes the clamped count so the translation can choose its plural form.
                return QCoreApplication::translate("LumpDescription",
                                                   "%n fullbright pixels will glow in the dark.", nullptr,
                                                   countArgument(value.count));
            } else if constexpr (std::is_same_v<Case, K::InvalidAnimationName>) {
                //: Validation issue; the marker is + (animations) or - (Half-Life's random tiles)
                return QCoreApplication::translate(
                           "LumpDescription",
                           "Not an animation frame: names starting with “%1” need a frame number.")
                    .arg(text(value.marker));
            } else if constexpr (std::is_same_v<Case, K::AnimationFramesMissing>) {
                // Counted apart: Qt's lupdate loops on a template call inside the count argument.
                const auto missing = static_cast<std::int64_t>(value.names.size());
                //: Validation issue; the count's plural form is in the catalog, then the missing frames'
                //: names
                return QCoreApplication::translate("LumpDescription",
                                                   "Incomplete animation: %n frames missing: %1.", nullptr,
                                                   countArgument(missing))
                    .arg(ListText::quotedNames(value.names));
            } else if constexpr (std::is_same_v<Case, K::AnimationNameCase>) {
                return QCoreApplication::translate("LumpDescription",
                                                   "Incomplete animation: %1 must be spelled exactly alike.")
                    .arg(ListText::quotedNames(value.names));
            } else if constexpr (std::is_same_v<Case, K::AnimationJoinsRandomTiles>) {
                //: Validation issue (Half-Life): textures named +0name and -0name; the names quoted
                return QCoreApplication::translate(
                           "LumpDescription",
                           "Animation and random tiles share a name: the game joins %1 into "
                           "one set. Rename one of them.")
                    .arg(ListText::quotedNames(value.names));
            } else if constexpr (std::is_same_v<Case, K::AnimationFrameLimit>) {
                // %1 is the frame limit and %2 the name of the animation the frame falls outside.
                return QCoreApplication::translate(
                           "LumpDescription",
                           "Incomplete animation: animations have at most %1 frames, so this "
                           "one doesn’t belong to “%2”.")
                    .arg(digits(value.maximum), text(value.animation));
            } else if constexpr (std::is_same_v<Case, K::AnimationFrameSize>) {
                // Only the reference frame is told: the reader sees this lump's own size beside the message.
                return QCoreApplication::translate("LumpDescription",
                                                   "Animation frames differ in size: “%1” is %2 × %3.")
                    .arg(text(value.reference), digits(value.referenceWidth), digits(value.referenceHeight));
            } else {
                static_assert(std::is_same_v<Case, K::WrongLumpType>);
                // The type byte is shown as two uppercase hex digits, e.g. 5 as "0x05".
                return QCoreApplication::translate(
                           "LumpDescription",
                           "Texture stored with wrong type (%1). Level editors and compilers "
                           "may ignore it. Repair with Texture ▸ Repair Selected Texture "
                           "Types.")
                    .arg(QString::asprintf("0x%02X", static_cast<unsigned>(value.type)));
            }
        },
        kind.value);
}

QString detail(const radidu::Lump& lump, const radidu::TextureContainerFormat& format) {
    // Mip textures give their dimensions. Any other lump is expected to carry an opaque payload.
    // The format then decides from its type and bytes whether it reads as a picture, raw bytes or
    // a palette.
    if (const auto* texture = lump.mipTexture()) return dimensions(*texture);
    const auto* opaque = lump.payload().opaqueLump();
    const OpaqueLumpKind described = format.describeOpaque(opaque->type, opaque->bytes);
    return std::visit(
        [](const auto& value) -> QString {
            using Case = std::decay_t<decltype(value)>;
            // Picture gives its own width and height. Raw gives its size in file-size style, e.g.
            // 5000 bytes as "Raw 5 KB". Anything else reads "Palette".
            if constexpr (std::is_same_v<Case, OpaqueLumpKind::Picture>)
                return QCoreApplication::translate("LumpDescription", "Picture %1 × %2")
                    .arg(digits(value.width), digits(value.height));
            else if constexpr (std::is_same_v<Case, OpaqueLumpKind::Raw>)
                return QCoreApplication::translate("LumpDescription", "Raw %1")
                    .arg(byteCount(value.byteCount));
            else
                return QCoreApplication::translate("LumpDescription", "Palette");
        },
        described.value);
}

QString spokenDetail(const radidu::Lump& lump, const radidu::TextureContainerFormat& format) {
    // Textures are spelled out as "64 by 64 pixels" instead of using ×; other lumps reuse detail
    // unchanged.
    if (const auto* texture = lump.mipTexture())
        return QCoreApplication::translate("LumpDescription", "%1 by %2 pixels")
            .arg(digits(texture->width()), digits(texture->height()));
    return detail(lump, format);
}

QString byteCount(std::int64_t count) {
    // Uses the same decimal units as file sizes, e.g. 1,200,000 bytes reads "1.2 MB".
    return ByteCountText::file(count);
}

QString dimensions(const radidu::MipTexture& texture) {
    // Plain digits around ×, e.g. "256 × 128".
    return QStringLiteral("%1 × %2").arg(digits(texture.width()), digits(texture.height()));
}

} // namespace texelforgekit::LumpDescription
