/*
 * Reads freedesktop desktop entries and MIME lists to find applications and build their command
 * lines. readKeyFile() parses every such file into groups of key-value pairs. read() turns a
 * desktop file into an Entry, and find() resolves a desktop file ID through the application
 * folders. defaultFor() picks the first usable application for a list of MIME types from the
 * mimeapps lists and the MIME caches. arguments() expands an Exec line into the argument list for
 * one file. Folders come from the XDG environment variables, with the usual fallbacks.
 */
#include "Platform/DesktopApps.h"

#include "Platform/Text.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QUrl>

#include <map>
#include <set>
#include <utility>

namespace texelforge::DesktopApps {

namespace fs = std::filesystem;

namespace {

// Groups of key-value lines, as desktop entries and MIME lists write them; a later key does not replace an
// earlier one.
using Group = std::vector<std::pair<QString, QString>>;
using KeyFile = std::map<QString, Group>;

// An unreadable file, or one over 4 MiB, gives no groups. Lines before the first header, comments
// and lines with no key before '=' are skipped.
KeyFile readKeyFile(const fs::path& path) {
    KeyFile groups;
    QFile file(Text::fromPath(path));
    if (!file.open(QIODevice::ReadOnly)) return groups;
    // Desktop files are small; a huge one is no desktop file.
    if (file.size() > 4 * 1024 * 1024) return groups;
    Group* current = nullptr;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A repeated header reuses the group of that name, so its pairs are appended to the
            // earlier ones.
            current = &groups[line.mid(1, line.size() - 2)];
            continue;
        }
        const auto equals = line.indexOf(QLatin1Char('='));
        if (!current || equals <= 0) continue;
        // Key and value are trimmed; the value keeps any further '=' signs.
        current->emplace_back(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return groups;
}

// Returns the first pair with that key, which is how a later duplicate key is ignored.
std::optional<QString> value(const Group& group, const QString& key) {
    for (const auto& [name, text] : group) {
        if (name == key) return text;
    }
    return std::nullopt;
}

// \s, \n, \t, \r and \\ of string values; other sequences stay for the Exec rules.
QString unescaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A lone backslash at the end is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text[i + 1];
        if (next == QLatin1Char('s'))
            out += QLatin1Char(' ');
        else if (next == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (next == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (next == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else {
            // Any other escape keeps its backslash and the character after it, so a backslash
            // before a quote stays two characters for arguments() to handle.
            out += c;
            out += next;
        }
        ++i;
    }
    return out;
}

// Splits at ';', trims each item and drops empty ones, so "text/plain; ;image/png;" gives two
// items.
QStringList list(const QString& text) {
    QStringList items;
    for (const QString& item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty()) items.push_back(trimmed);
    }
    return items;
}

fs::path home() {
    const QString path = qEnvironmentVariable("HOME");
    // HOME when it is set and not empty, else Qt's home path.
    return Text::toPath(path.isEmpty() ? QDir::homePath() : path);
}

// An absolute path from the variable, else the fallback.
fs::path folderFrom(const char* variable, const fs::path& fallback) {
    const fs::path path = Text::toPath(qEnvironmentVariable(variable));
    // An unset variable gives an empty path, which is not absolute, so the fallback is used.
    return path.is_absolute() ? path : fallback;
}

std::vector<fs::path> foldersFrom(const char* variable, const std::vector<fs::path>& fallback) {
    std::vector<fs::path> folders;
    for (const QString& part : qEnvironmentVariable(variable).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const fs::path path = Text::toPath(part);
        if (path.is_absolute()) folders.push_back(path);
    }
    // The fallback is used when the variable yields no absolute folder at all.
    return folders.empty() ? fallback : folders;
}

// The mimeapps.list files in their order of precedence.
std::vector<fs::path> mimeLists() {
    QStringList desktops;
    for (const QString& desktop :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        desktops.push_back(desktop.toLower());
    std::vector<fs::path> folders{folderFrom("XDG_CONFIG_HOME", home() / ".config")};
    for (const auto& folder : foldersFrom("XDG_CONFIG_DIRS", {"/etc/xdg"}))
        folders.push_back(folder);
    for (const auto& folder : applicationFolders())
        folders.push_back(folder);
    std::vector<fs::path> files;
    // Config folders come before data folders, and in each folder the desktop-specific lists come
    // before the plain mimeapps.list.
    for (const auto& folder : folders) {
        for (const QString& desktop : desktops)
            files.push_back(folder / Text::toPath(desktop + QStringLiteral("-mimeapps.list")));
        files.push_back(folder / "mimeapps.list");
    }
    return files;
}

bool isFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool isFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// The file of a desktop file ID in one folder: "vendor-app.desktop" may be "vendor/app.desktop".
std::optional<fs::path> fileOf(const fs::path& folder, const QString& id) {
    // An ID with '/' or a leading dot is refused, so the ID never names a path outside the folder
    // or a hidden file.
    if (id.contains(QLatin1Char('/')) || id.startsWith(QLatin1Char('.'))) return std::nullopt;
    if (const fs::path direct = folder / Text::toPath(id); isFile(direct)) return direct;
    // Each dash may stand for a subfolder. "a-b-c.desktop" tries a-b-c.desktop, then
    // a/b-c.desktop, then a/b/c.desktop, then a-b/c.desktop.
    for (qsizetype dash = id.indexOf(QLatin1Char('-')); dash > 0; dash = id.indexOf(QLatin1Char('-'), dash + 1)) {
        const fs::path sub = folder / Text::toPath(id.left(dash));
        if (!isFolder(sub)) continue;
        if (auto found = fileOf(sub, id.mid(dash + 1))) return found;
    }
    return std::nullopt;
}

} // namespace

std::optional<Entry> read(const fs::path& file) {
    const KeyFile groups = readKeyFile(file);
    const auto group = groups.find(QStringLiteral("Desktop Entry"));
    if (group == groups.end()) return std::nullopt;
    const Group& keys = group->second;
    // A missing Type counts as Application. Other types, Hidden=true entries and entries with an
    // empty Exec give none.
    if (value(keys, QStringLiteral("Type")).value_or(QStringLiteral("Application")) !=
        QStringLiteral("Application"))
        return std::nullopt;
    if (value(keys, QStringLiteral("Hidden")) == QStringLiteral("true")) return std::nullopt;
    Entry entry;
    entry.path = file;
    // Only the string escapes are undone here; quoting and field codes are left for arguments().
    entry.exec = unescaped(value(keys, QStringLiteral("Exec")).value_or(QString()));
    if (entry.exec.trimmed().isEmpty()) return std::nullopt;
    // Name[ll_CC], then Name[ll], then Name.
    const QString locale = QLocale().name();
    const QString language = locale.section(QLatin1Char('_'), 0, 0);
    for (const QString& key : {QStringLiteral("Name[%1]").arg(locale), QStringLiteral("Name[%1]").arg(language),
                               QStringLiteral("Name")}) {
        if (const auto name = value(keys, key); name && !name->isEmpty()) {
            entry.name = unescaped(*name);
            break;
        }
    }
    // With no usable Name, the file's stem is shown.
    if (entry.name.isEmpty()) entry.name = Text::fromPath(file.stem());
    entry.mimeTypes = list(value(keys, QStringLiteral("MimeType")).value_or(QString()));
    entry.terminal = value(keys, QStringLiteral("Terminal")) == QStringLiteral("true");
    return entry;
}

std::vector<fs::path> applicationFolders() {
    std::vector<fs::path> folders{folderFrom("XDG_DATA_HOME", home() / ".local" / "share") / "applications"};
    for (const auto& folder : foldersFrom("XDG_DATA_DIRS", {"/usr/local/share", "/usr/share"}))
        folders.push_back(folder / "applications");
    return folders;
}

std::optional<Entry> find(const QString& id) {
    // The first folder holding a file for the ID decides, even when read() rejects that file;
    // later folders are not tried then.
    for (const auto& folder : applicationFolders()) {
        const auto file = fileOf(folder, id);
        if (!file) continue;
        auto entry = read(*file);
        if (entry) entry->id = id;
        return entry;
    }
    return std::nullopt;
}

std::optional<Entry> defaultFor(const QStringList& mimeTypes) {
    // All lists are read once up front; a missing list reads as empty.
    const auto lists = mimeLists();
    std::vector<KeyFile> files;
    files.reserve(lists.size());
    for (const auto& file : lists)
        files.push_back(readKeyFile(file));
    const auto ids = [](const KeyFile& file, const QString& group, const QString& type) {
        const auto found = file.find(group);
        return found == file.end() ? QStringList() : list(value(found->second, type).value_or(QString()));
    };
    // Types are tried in the order given, and all of one type's candidates come before the next
    // type's. For each type: defaults across all lists, then added associations that are not
    // removed, then each application folder's mimeinfo.cache.
    for (const QString& type : mimeTypes) {
        for (const auto& file : files) {
            for (const QString& id : ids(file, QStringLiteral("Default Applications"), type)) {
                // An ID with no usable desktop file is skipped and the next one tried.
                if (auto entry = find(id)) return entry;
            }
        }
        // Removals gather as the lists are walked, so a removal hides additions in its own and
        // lower-precedence lists, never in a higher one. The cache step sees every removal.
        std::set<QString> removed;
        for (const auto& file : files) {
            for (const QString& id : ids(file, QStringLiteral("Removed Associations"), type))
                removed.insert(id);
            for (const QString& id : ids(file, QStringLiteral("Added Associations"), type)) {
                if (removed.contains(id)) continue;
                if (auto entry = find(id)) return entry;
            }
        }
        for (const auto& folder : applicationFolders()) {
            const KeyFile cache = readKeyFile(folder / "mimeinfo.cache");
            for (const QString& id : ids(cache, QStringLiteral("MIME Cache"), type)) {
                if (removed.contains(id)) continue;
                if (auto entry = find(id)) return entry;
            }
        }
    }
    return std::nullopt;
}

std::optional<QStringList> arguments(const QString& exec, const fs::path& file) {
    // Blanks split, double quotes group.
    QStringList tokens;
    QString token;
    bool inToken = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\')) {
                if (i + 1 == exec.size()) return std::nullopt;
                const QChar next = exec[++i];
                if (!QStringLiteral("\"`$\\").contains(next)) return std::nullopt;
                token += next;
            } else {
                token += c;
            }
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            // std::exchange hands over the token and leaves it empty for the next one.
            if (inToken) tokens.push_back(std::exchange(token, QString()));
            inToken = false;
            continue;
        }
        // A token starts even at a quote, so "" yields an empty token, which is later kept as an
        // empty argument.
        inToken = true;
        if (c == QLatin1Char('"'))
            quoted = true;
        else
            token += c;
    }
    if (quoted) return std::nullopt;
    if (inToken) tokens.push_back(token);

    const QString path = Text::fromPath(file);
    const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    QStringList arguments;
    bool gaveFile = false;
    for (const QString& raw : tokens) {
        QString expanded;
        bool onlyDropped = true;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] != QLatin1Char('%')) {
                expanded += raw[i];
                onlyDropped = false;
                continue;
            }
            // A '%' at the end of a token refuses the line.
            if (i + 1 == raw.size()) return std::nullopt;
            const char code = raw[++i].toLatin1();
            // %f and %F insert the path, %u and %U the encoded file URL, and %% a percent sign.
            // The listed other codes are dropped; any unknown code refuses the line.
            switch (code) {
            case '%':
                expanded += QLatin1Char('%');
                onlyDropped = false;
                break;
            case 'f':
            case 'F':
                expanded += path;
                gaveFile = true;
                onlyDropped = false;
                break;
            case 'u':
            case 'U':
                expanded += url;
                gaveFile = true;
                onlyDropped = false;
                break;
            case 'i':
            case 'c':
            case 'k':
            case 'd':
            case 'D':
            case 'n':
            case 'N':
            case 'v':
            case 'm':
                break;
            default:
                return std::nullopt;
            }
        }
        // An argument that was nothing but dropped codes goes with them.
        if (!(onlyDropped && !raw.isEmpty() && expanded.isEmpty())) arguments.push_back(expanded);
    }
    // Refused when no program is left or the program name is empty.
    if (arguments.isEmpty() || arguments.front().isEmpty()) return std::nullopt;
    // An Exec line without a file code gets the path as its last argument: "viewer --flag" becomes
    // viewer, --flag and the path.
    if (!gaveFile) arguments.push_back(path);
    return arguments;
}

} // namespace texelforge::DesktopApps
