#pragma once
// The level editor that opens a connected map source (a .map file in any letter case): the one chosen in
// the settings ("mapEditor": the path of a desktop entry or of an executable), else the desktop's default
// application for the map file when it is a level editor (its entry names a MIME type whose file patterns
// include *.map), else the user is asked once and the answer becomes the setting. The editor is started
// with the map's path as one argument, never through a shell; a failure is shown in an alert. Main thread
// only; throws nothing.

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

namespace texelforge {

struct MapEditor {
    // A desktop entry or an executable.
    std::filesystem::path url;
    // The entry's Name, or the executable's file name.
    QString name;

    // What opening a file does.
    struct Choice;

    static inline const QString settingKey = QStringLiteral("mapEditor");

    explicit MapEditor(std::filesystem::path app);

    // The application stored under "mapEditor" when a file is still there.
    static std::optional<std::filesystem::path> chosen();
    // The desktop's default application for files named *.map, when it claims map files.
    static std::optional<MapEditor> automatic();
    // Whether the desktop entry names a MIME type whose file patterns include *.map (any case).
    static bool claimsMaps(const std::filesystem::path& app);
    // none: no existing .map file; else the chosen editor, else the file's default application when it
    // claims map files, else ask.
    static Choice choice(const std::filesystem::path& map);
    // The panel choosing a desktop entry or an executable; stores the answer and returns it, none when
    // cancelled or when the file chosen can be neither.
    static std::optional<std::filesystem::path> ask();
    // Opens the map in its editor, asking first when the choice says so.
    static void open(const std::filesystem::path& map);
    // Starts the editor on the map; the reason when it could not.
    static std::optional<QString> launch(const MapEditor& editor, const std::filesystem::path& map);

    // Shows a failure: an alert's text and its informative text. Null puts back the desktop's alert.
    using Alert = std::function<void(const QString& text, const QString& informativeText)>;
    static void setAlert(Alert alert);

    bool operator==(const MapEditor&) const = default;
};

struct MapEditor::Choice {
    enum class Kind { editor, ask, none };
    Kind kind = Kind::none;
    // With `editor`.
    std::optional<MapEditor> editor;
    bool operator==(const Choice&) const = default;
};

} // namespace texelforge
