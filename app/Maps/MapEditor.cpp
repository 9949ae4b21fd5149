/*
 * Chooses and starts the level editor for a map source. choice() tries the stored setting through
 * chosen(), then the desktop's default application for the map's type (accepted only when
 * claimsMaps finds *.map among the patterns of a type its entry names), and otherwise says to ask.
 * open() acts on that choice, asking through the file panel when it must, and launch() turns a
 * desktop entry's command line, or an executable's path and the map, into a detached process.
 * ask() stores what the user picks under settingKey, so that chosen() returns it next time.
 * Failures go to the alert function; when none is set, a warning box shows over the active window.
 */
#include "Maps/MapEditor.h"

#include "Maps/FilePanel.h"
#include "Platform/DesktopApps.h"
#include "Platform/Text.h"
#include "Support/AppSettings.h"
#include "Support/ContentType.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProcess>

namespace texelforge {

namespace fs = std::filesystem;

namespace {

QString translated(const char* text) {
    return QCoreApplication::translate("MapEditor", text);
}

// A function-local static: one alert set through setAlert serves every later failure, and an empty
// one means the message box below.
MapEditor::Alert& alertFunction() {
    static MapEditor::Alert alert;
    return alert;
}

void showAlert(const QString& text, const QString& informativeText) {
    if (alertFunction()) return alertFunction()(text, informativeText);
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setInformativeText(informativeText);
    box.exec();
}

bool isDesktopEntry(const fs::path& path) {
    return path.extension() == ".desktop";
}

bool isExecutableFile(const fs::path& path) {
    const QFileInfo info(Text::fromPath(path));
    return info.isFile() && info.isExecutable();
}

// The error_code overload makes a path that can't be checked count as missing instead of throwing.
bool fileExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// The file's MIME type, then the types it inherits from. Ours answer where the system knows no better: it
// learns them only when the application is installed.
QStringList typesOf(const QString& type) {
    QStringList types{type};
    const QMimeDatabase database;
    // Our own parents come right after the type itself, ahead of those the system adds in the loop
    // below.
    if (const ContentType* ours = ContentType::withMimeType(type)) {
        for (const QString& parent : ours->parents)
            types.push_back(parent);
    }
    // The list grows while it is walked, so parents of parents are reached too: with A's parent B
    // and B's parent C, the list becomes A, B, C. The contains check keeps duplicates out, which
    // also lets the walk end.
    for (qsizetype i = 0; i < types.size(); ++i) {
        for (const QString& parent : database.mimeTypeForName(types[i]).parentMimeTypes()) {
            if (!types.contains(parent)) types.push_back(parent);
        }
    }
    return types;
}

QString mapType(const QMimeType& found, const QString& fileName) {
    // A type the database knows, other than its default, wins; only then is the lower-cased suffix
    // matched against our types, and with no match the default's name comes back.
    if (found.isValid() && !found.isDefault()) return found.name();
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (const ContentType* type : ContentType::all()) {
        if (type->suffixes.contains(suffix)) return type->mimeType;
    }
    return found.name();
}

std::optional<MapEditor> claimingDefault(const QString& type) {
    const auto entry = DesktopApps::defaultFor(typesOf(type));
    // The default application counts only when its own entry claims .map files; a text editor that
    // merely opens the type does not.
    if (!entry || !MapEditor::claimsMaps(entry->path)) return std::nullopt;
    return MapEditor(entry->path);
}

} // namespace

// The entry's Name when the entry can be read; an unreadable entry, like an executable, is named
// by its file name.
MapEditor::MapEditor(fs::path app) : url(std::move(app)) {
    if (isDesktopEntry(url)) {
        if (const auto entry = DesktopApps::read(url)) {
            name = entry->name;
            return;
        }
    }
    name = Text::fromPath(url.filename());
}

std::optional<fs::path> MapEditor::chosen() {
    const QVariant stored = AppSettings::store().value(settingKey);
    // A missing, non-text or empty value means no setting, and so does a path whose file is gone;
    // choice() then falls back to the default application or to asking.
    if (stored.typeId() != QMetaType::QString || stored.toString().isEmpty()) return std::nullopt;
    const fs::path path = Text::toPath(stored.toString());
    if (!fileExists(path)) return std::nullopt;
    return path;
}

std::optional<MapEditor> MapEditor::automatic() {
    // The name is matched by its extension only, so no file has to exist for it.
    const QString name = QStringLiteral("x.map");
    return claimingDefault(mapType(QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension), name));
}

bool MapEditor::claimsMaps(const fs::path& app) {
    const auto entry = DesktopApps::read(app);
    if (!entry) return false;
    const QMimeDatabase database;
    for (const QString& type : entry->mimeTypes) {
        // The system's patterns plus our suffixes, so a type the desktop has not learnt still
        // claims map files.
        QStringList patterns = database.mimeTypeForName(type).globPatterns();
        if (const ContentType* ours = ContentType::withMimeType(type)) {
            for (const QString& suffix : ours->suffixes)
                patterns.push_back(QStringLiteral("*.") + suffix);
        }
        for (const QString& pattern : patterns) {
            if (pattern.compare(QStringLiteral("*.map"), Qt::CaseInsensitive) == 0) return true;
        }
    }
    return false;
}

MapEditor::Choice MapEditor::choice(const fs::path& map) {
    const QString path = Text::fromPath(map);
    // Another suffix, or no file at that path, gives the empty Choice, whose kind is none, so
    // open() does nothing.
    if (QFileInfo(path).suffix().toLower() != QStringLiteral("map") || !QFileInfo(path).isFile()) return {};
    if (const auto app = chosen()) return {Choice::Kind::editor, MapEditor(*app)};
    // Typed by its name, as the automatic editor is: a map source's text would otherwise make it plain text
    // wherever the desktop has not learnt our map type, and the text editor would stand for the level editor.
    if (auto editor = claimingDefault(
            mapType(QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension), path)))
        return {Choice::Kind::editor, std::move(editor)};
    return {Choice::Kind::ask, std::nullopt};
}

std::optional<fs::path> MapEditor::ask() {
    FilePanel::Question question;
    question.message = translated("Choose the app to open map files with.");
    //: Button of the panel choosing the level editor
    question.acceptLabel = translated("Choose");
    //: File type filter of the panel choosing the level editor
    question.nameFilters = {translated("Applications (*.desktop)"), translated("All files (*)")};
    question.start = fs::path("/usr/share/applications");
    question.places = {"/usr/share/applications",
                       Text::toPath(QDir::homePath()) / ".local" / "share" / "applications"};
    const auto chosenFiles = FilePanel::ask(question);
    if (chosenFiles.empty()) return std::nullopt;
    const fs::path app = chosenFiles.front();
    // A desktop entry must parse and anything else must be an executable file; otherwise nothing
    // is stored and the answer counts as cancelled.
    const bool usable = isDesktopEntry(app) ? DesktopApps::read(app).has_value() : isExecutableFile(app);
    if (!usable) return std::nullopt;
    AppSettings::store().setValue(settingKey, Text::fromPath(app));
    return app;
}

void MapEditor::open(const fs::path& map) {
    Choice made = choice(map);
    std::optional<MapEditor> editor;
    switch (made.kind) {
    case Choice::Kind::none:
        return;
    case Choice::Kind::ask:
        // A cancelled or unusable answer leaves the editor empty, and open() returns without an
        // alert.
        if (const auto app = ask()) editor.emplace(*app);
        break;
    case Choice::Kind::editor:
        editor = std::move(made.editor);
        break;
    }
    if (!editor) return;
    if (const auto failure = launch(*editor, map)) {
        //: Alert when the level editor can't be started. First: the map's file name; second: the editor
        showAlert(translated("Texelforge couldn’t open “%1” in %2.")
                      .arg(Text::fromPath(map.filename()), editor->name),
                  *failure);
    }
}

std::optional<QString> MapEditor::launch(const MapEditor& editor, const fs::path& map) {
    QStringList command;
    if (isDesktopEntry(editor.url)) {
        const auto entry = DesktopApps::read(editor.url);
        if (!entry) return translated("Its application file can’t be read.");
        if (entry->terminal) return translated("It runs in a terminal, which Texelforge doesn’t open.");
        // The entry's Exec line becomes a list of arguments with the map put in, so no shell ever
        // reads it.
        const auto split = DesktopApps::arguments(entry->exec, map);
        if (!split) return translated("Its command line can’t be read.");
        command = *split;
    } else {
        command = {Text::fromPath(editor.url), Text::fromPath(map)};
    }
    QProcess process;
    // The first word is the program; the rest are its arguments.
    process.setProgram(command.takeFirst());
    process.setArguments(command);
    process.setStandardInputFile(QProcess::nullDevice());
    // Detached, so the editor outlives the process object; on failure its error text becomes the
    // alert's informative text.
    if (process.startDetached()) return std::nullopt;
    return process.errorString();
}

void MapEditor::setAlert(Alert alert) {
    alertFunction() = std::move(alert);
}

} // namespace texelforge
