#include "TexelforgeKit/Imaging/HeifLibrary.h"

#include <dlfcn.h>

#include <optional>

namespace texelforgekit {

namespace {

std::optional<HeifLibrary> load() {
    // The name the linker would record for it; the plain name covers a development install only.
    void* handle = ::dlopen("libheif.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!handle) handle = ::dlopen("libheif.so", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return std::nullopt;
    HeifLibrary library;
    bool complete = true;
#define TEXELFORGE_HEIF_RESOLVE(name)                                                                          \
    library.name = reinterpret_cast<decltype(library.name)>(::dlsym(handle, #name));                           \
    complete = complete && library.name != nullptr;
    TEXELFORGE_HEIF_FUNCTIONS(TEXELFORGE_HEIF_RESOLVE)
#undef TEXELFORGE_HEIF_RESOLVE
    // The handle stays open for the life of the process: decoded images may outlive any one caller.
    if (!complete) return std::nullopt;
    library.heif_init(nullptr);
    return library;
}

} // namespace

const HeifLibrary* HeifLibrary::loaded() {
    static const std::optional<HeifLibrary> library = load();
    return library ? &*library : nullptr;
}

} // namespace texelforgekit
