#pragma once
// The desktop's applications, as the freedesktop rules describe them: desktop entries (Name, Exec,
// MimeType, Terminal) in the "applications" folders of $XDG_DATA_HOME and $XDG_DATA_DIRS, the default
// application of a MIME type (the mimeapps.list files of $XDG_CONFIG_HOME, $XDG_CONFIG_DIRS and the
// applications folders, the lists of $XDG_CURRENT_DESKTOP's desktops first, then mimeinfo.cache), and the
// splitting of an entry's Exec line into a program and its arguments, never through a shell. The
// environment is read at each call. Any thread; throws nothing.

#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <vector>

namespace texelforge::DesktopApps {

struct Entry {
    std::filesystem::path path;
    // The desktop file ID ("org.example.Editor.desktop"); empty for a file outside the applications folders.
    QString id;
    // In the user's language when the entry has it.
    QString name;
    // As written, the general escapes (\s, \n, \t, \r, \\) undone.
    QString exec;
    QStringList mimeTypes;
    bool terminal = false;
};

// The application entry in the file; none for a file that can't be read, no [Desktop Entry] group, another
// Type than Application, no Exec line, or Hidden=true.
std::optional<Entry> read(const std::filesystem::path& file);

// The applications folders, most important first: $XDG_DATA_HOME's, then those of $XDG_DATA_DIRS.
std::vector<std::filesystem::path> applicationFolders();
// The installed application with that desktop file ID; the first folder that holds the ID decides, so a
// hidden entry there hides the system's.
std::optional<Entry> find(const QString& id);
// The default application of the first of the MIME types that has one (a type, then the types it
// inherits from): the desktops' and then the plain mimeapps.list defaults, in the files' order of
// precedence; then their added associations and the applications of mimeinfo.cache, less the removed
// ones. Only installed applications count.
std::optional<Entry> defaultFor(const QStringList& mimeTypes);

// The program and its arguments that open `file` with the Exec line: split at blanks, double quotes
// grouping (with \", \`, \$ and \\ inside them); %f and %F become the file's path, %u and %U its URL, %%
// a percent sign; the deprecated and other known codes go; with no file code the path is appended. None
// for a line that does not parse: an open quote, an unknown or unfinished code, nothing to run.
std::optional<QStringList> arguments(const QString& exec, const std::filesystem::path& file);

} // namespace texelforge::DesktopApps
