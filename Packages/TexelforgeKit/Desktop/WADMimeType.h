#pragma once
// The MIME type the desktop knows our texture WADs by (the application's texelforge-mime.xml registers it
// by content, since Doom WADs share the extension): the application's content type for WADs and the
// file-manager programs name the same one.

namespace texelforgekit {

inline constexpr const char* wadMimeType = "application/x-texelforge-wad";

} // namespace texelforgekit
