#pragma once
// libheif, loaded the first time a picture could be HEIF rather than at the start of every program that
// links the kit: it brings the HEVC and AV1 codecs with it, which most runs never use. Holds the functions
// the kit calls. Throws nothing.

#include <libheif/heif.h>

#define TEXELFORGE_HEIF_FUNCTIONS(X)                                                                          \
    X(heif_init)                                                                                              \
    X(heif_check_filetype)                                                                                    \
    X(heif_context_alloc)                                                                                     \
    X(heif_context_free)                                                                                      \
    X(heif_context_read_from_file)                                                                            \
    X(heif_context_read_from_memory_without_copy)                                                             \
    X(heif_context_set_maximum_image_size_limit)                                                             \
    X(heif_context_get_primary_image_handle)                                                                  \
    X(heif_image_handle_release)                                                                              \
    X(heif_image_handle_get_width)                                                                            \
    X(heif_image_handle_get_height)                                                                           \
    X(heif_image_handle_has_alpha_channel)                                                                    \
    X(heif_image_handle_is_premultiplied_alpha)                                                               \
    X(heif_image_handle_get_color_profile_type)                                                               \
    X(heif_image_handle_get_raw_color_profile_size)                                                           \
    X(heif_image_handle_get_raw_color_profile)                                                                \
    X(heif_decoding_options_alloc)                                                                            \
    X(heif_decoding_options_free)                                                                             \
    X(heif_decode_image)                                                                                      \
    X(heif_image_release)                                                                                     \
    X(heif_image_get_plane_readonly)                                                                          \
    X(heif_image_get_width)                                                                                   \
    X(heif_image_get_height)                                                                                  \
    X(heif_image_get_bits_per_pixel)

namespace texelforgekit {

struct HeifLibrary {
#define TEXELFORGE_HEIF_POINTER(name) decltype(&::name) name = nullptr;
    TEXELFORGE_HEIF_FUNCTIONS(TEXELFORGE_HEIF_POINTER)
#undef TEXELFORGE_HEIF_POINTER

    // Loads and initialises the library once, on first use from any thread; null when it or one of its
    // functions can't be found.
    static const HeifLibrary* loaded();
};

} // namespace texelforgekit
