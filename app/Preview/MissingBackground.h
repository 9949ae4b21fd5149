#pragma once
// Why a background from a WAD file on disk cannot be shown: the file is gone (or in the Trash), or it no
// longer holds a readable texture of that name.

namespace texelforge {

enum class MissingBackground { wadGone, textureGone };

} // namespace texelforge
