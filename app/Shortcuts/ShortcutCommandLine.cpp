/*
 * Runs the texture-WAD actions from the command line and turns each outcome into output and an
 * exit code. `run` builds a `Runner`, which matches the first argument against a table of commands
 * and parses that command's options. It then calls the command's handler, which fills an intent,
 * performs it, and writes either plain lines or JSON. Errors thrown anywhere in a handler are
 * caught in one place and mapped to exit codes. Writes to the output record only their first
 * failure, and `finish` settles the final code from it last. The texture list's JSON is assembled
 * by hand from escaped pieces, built in parallel runs and joined in order.
 */
#include "Shortcuts/ShortcutCommandLine.h"

#include "Import/ImportFileCollector.h"
#include "Platform/FileError.h"
#include "Platform/StandardStreams.h"
#include "Platform/Text.h"
#include "Shortcuts/AddImagesIntent.h"
#include "Shortcuts/CheckWADIntent.h"
#include "Shortcuts/ExportTexturesIntent.h"
#include "Shortcuts/GameQuery.h"
#include "Shortcuts/GetTexturesIntent.h"
#include "Shortcuts/MakeWADIntent.h"
#include "Shortcuts/ShortcutActions.h"
#include "Shortcuts/SocketDocumentStates.h"
#include "Transfer/ExportNaming.h"

#include "RADIdu/Concurrency/ParallelLoop.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#ifndef TEXELFORGE_VERSION
// Used only by `--version`, which prints it after the program name.
#define TEXELFORGE_VERSION "0"
#endif

namespace texelforge::ShortcutCommandLine {

namespace {

// Shown in usage lines and help hints, and handed to the parser in place of the program's own
// first argument.
constexpr const char* program = "texelforge-actions";
// A picture on standard input larger than this is refused before it fills the memory.
constexpr qint64 maxInputBytes = qint64{1} << 30;

// JSON text of a string, written directly: lists of thousands of textures are written this way. The text's
// UTF-8 is copied as it is but for quotes, backslashes and control characters, looked for eight bytes at a
// time.
inline bool needsEscape(std::uint64_t word) {
    // `ones * n` repeats the byte n in all eight lanes; for example, `ones * '"'` is
    // 0x2222222222222222. `highs` keeps only the top bit of each lane.
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highs = 0x8080808080808080;
    // Whether any byte is below 0x20 or is zero once the quote's or the backslash's bits are taken away:
    // exact for the word as a whole (a borrow only sets bits above a byte that is already a match).
    const auto below = [](std::uint64_t x, std::uint64_t n) { return (x - ones * n) & ~x & highs; };
    // XOR with the repeated quote or backslash turns exactly the matching bytes into zero, and
    // "below 1" then finds those zeros. Bytes of 0x80 and above, such as UTF-8 continuation bytes,
    // have their top bit cleared by `& ~x`, so they never count as a match and pass through
    // unescaped.
    return (below(word, 0x20) | below(word ^ (ones * '"'), 1) | below(word ^ (ones * '\\'), 1)) != 0;
}

// `plain` is where the run of bytes not yet copied begins, so unescaped text is appended in whole
// runs rather than byte by byte.
void appendEscaped(std::string& out, const char* utf8, std::size_t size) {
    out += '"';
    std::size_t plain = 0;
    std::size_t i = 0;
    while (i < size) {
        // Only a full eight-byte word takes the fast test; a tail shorter than eight bytes is
        // always scanned one byte at a time.
        if (size - i >= 8) {
            std::uint64_t word;
            // memcpy reads the word whatever the pointer's alignment.
            std::memcpy(&word, utf8 + i, sizeof word);
            if (!needsEscape(word)) {
                i += 8;
                continue;
            }
        }
        // Reached when a word holds something to escape, or fewer than eight bytes remain. At most
        // eight bytes are scanned singly before the loop goes back to the word test.
        const std::size_t end = std::min(size, i + 8);
        for (; i < end; ++i) {
            const auto byte = static_cast<unsigned char>(utf8[i]);
            if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
            // The pending plain run has to go out first so that the escape lands at its place in
            // the text.
            out.append(utf8 + plain, i - plain);
            plain = i + 1;
            if (byte == '"' || byte == '\\') {
                out += '\\';
                out += static_cast<char>(byte);
            } else {
                static const char digits[] = "0123456789abcdef";
                out += "\\u00";
                out += digits[byte >> 4];
                out += digits[byte & 15];
            }
        }
    }
    // Flushes whatever plain run follows the last escape, or the whole text if nothing was
    // escaped.
    out.append(utf8 + plain, size - plain);
    out += '"';
}

// Gives the same JSON string as escaping `text.toUtf8()`, but skips the conversion for short ASCII
// text.
void appendString(std::string& out, const QString& text) {
    // Names and messages are mostly ASCII, whose UTF-8 is their UTF-16 narrowed: no converted copy. Four
    // units at a time, told apart from other text by their high bits all at once.
    constexpr std::size_t stackLength = 256;
    const auto length = static_cast<std::size_t>(text.size());
    // Only texts of up to 256 UTF-16 units fit the stack buffer; longer ones always take the UTF-8
    // conversion below.
    if (length <= stackLength) {
        std::array<char, stackLength> narrowed;
        const auto* units = reinterpret_cast<const char16_t*>(text.constData());
        std::uint64_t high = 0;
        std::size_t i = 0;
        // Each step loads four 16-bit units into one 64-bit word and packs the low byte of each
        // lane into four chars. For example, the units of "abcd" give the bytes 0x61 0x62 0x63
        // 0x64.
        for (; i + 4 <= length; i += 4) {
            std::uint64_t four;
            std::memcpy(&four, units + i, sizeof four);
            // Every unit is ORed into `high` so that one test at the end can tell whether any unit
            // was outside ASCII.
            high |= four;
            const auto packed = static_cast<std::uint32_t>((four & 0xFF) | ((four >> 8) & 0xFF00) |
                                                           ((four >> 16) & 0xFF0000) |
                                                           ((four >> 24) & 0xFF000000));
            std::memcpy(narrowed.data() + i, &packed, sizeof packed);
        }
        // The last zero to three units, narrowed one at a time.
        for (; i < length; ++i) {
            high |= units[i];
            narrowed[i] = static_cast<char>(units[i]);
        }
        // A unit of 0x80 or more sets a bit under 0xFF80 in its lane; for example, 'é' (U+00E9)
        // sets 0x0080. Any such unit discards the narrowed copy, and the text is converted to
        // UTF-8 instead.
        if ((high & 0xFF80FF80FF80FF80) == 0) return appendEscaped(out, narrowed.data(), length);
    }
    const QByteArray utf8 = text.toUtf8();
    appendEscaped(out, utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

// A literal, its length known at compile time rather than counted at each append.
template <std::size_t size> void appendLiteral(std::string& out, const char (&text)[size]) {
    // `size` counts the terminating NUL, so one less is appended. For example, `",{\"name\":"` has
    // size 10 and appends 9 characters.
    out.append(text, size - 1);
}

void appendNumber(std::string& out, std::int64_t number) {
    // 24 chars exceed the 20 that the longest int64, "-9223372036854775808", needs, so `to_chars`
    // always has room.
    std::array<char, 24> digits;
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
    out.append(digits.data(), end);
}

// Carries an exit code whose message has already been written. Argument helpers throw it after
// calling `usageError` or `fail`, and `runCommand` returns the code without writing anything more.
struct Failure {
    int code;
};

// One invocation's state. It holds the output and error devices, the environment, the matched
// command's name, whether JSON was asked for, and the first failed write to the output.
class Runner {
    Q_DECLARE_TR_FUNCTIONS(ShortcutCommandLine)

public:
    // Only references are kept, so the devices and the environment have to outlive the runner.
    Runner(QIODevice& out, QIODevice& err, const Environment& environment)
        : out_(out), err_(err), environment_(environment) {}

    int run(const QStringList& arguments);

private:
    using Handler = int (Runner::*)(QCommandLineParser&);
    struct Command {
        QString name;
        QString synopsis;
        std::function<QString()> about;
        std::function<void(QCommandLineParser&)> options;
        Handler handler;
    };

    // Built anew at each call; the help lambdas hold their own copies of any text they need.
    std::vector<Command> commands() const;
    int answer(const QStringList& arguments);
    int runCommand(const Command& command, const QStringList& arguments);

    int add(QCommandLineParser& parser);
    int check(QCommandLineParser& parser);
    int list(QCommandLineParser& parser);
    int exportTextures(QCommandLineParser& parser);
    int make(QCommandLineParser& parser);
    int games(QCommandLineParser& parser);

    QString topHelp() const;
    static QString exitCodes();
    static QString conversionOptions();

    void write(const QByteArray& bytes);
    void line(const QString& text) { write((text + QLatin1Char('\n')).toUtf8()); }
    void writeJSON(const QJsonValue& value);
    // The exit code once the output is known to be written; else the output's failure is said, and a
    // command that succeeded fails with cannotWrite.
    int finish(int code);
    int usageError(const QString& message);
    int fail(const ShortcutError& error);
    // The pictures an add or make left out, and why, on the error stream: the output has only the path.
    void refused(const QStringList& reasons);
    // The same in JSON: their names and why, in the same order.
    static QJsonObject refusedJSON(const QStringList& failed, const QStringList& reasons);
    // The message on the error stream and, with --json, the error with `beside`'s members next to it.
    int fail(const QString& message, const char* errorCase, int code, const QJsonObject& beside = {});

    // The positional arguments, at least `minimum`.
    QStringList positional(const QCommandLineParser& parser, qsizetype minimum, qsizetype maximum,
                           const QString& what);
    IntentFile wadFile(const QString& argument) const;
    std::vector<IntentFile> imageFiles(const QStringList& arguments, const QString& stdinName);
    bool isStandardInput(const std::filesystem::path& target) const;
    // An enumerated option parsed from its raw value; absent gives nullopt, and an unknown value
    // is a usage error.
    template <typename Option>
    std::optional<Option> option(const QCommandLineParser& parser, const QString& name);
    std::optional<bool> yesNo(const QCommandLineParser& parser, const QString& name);
    // The game of --game; usage when no game has that identifier.
    std::optional<QString> game(const QCommandLineParser& parser);
    static std::filesystem::path writeExported(const std::filesystem::path& folder,
                                               const ShortcutActions::ExportedFile& file);

    // Results go to `out_`; messages, refusals and help for a missing command go to `err_`.
    QIODevice& out_;
    QIODevice& err_;
    const Environment& environment_;
    // Empty until a command has matched; `usageError` picks its help hint by it.
    QString command_;
    // Decides between text and JSON results and whether errors are also written as JSON on the
    // output.
    bool json_ = false;
    // Why a write of the output failed; none while every one went through.
    std::optional<std::error_code> outputFailure_;
};

// Options

const QString jsonOption = QStringLiteral("json");
// Long option names without their dashes; the parser's `isSet`, `value` and `values` look options
// up by these.
const QString helpOption = QStringLiteral("help");
const QString existingNamesOption = QStringLiteral("existing-names");
const QString sizeOption = QStringLiteral("size");
const QString ditheringOption = QStringLiteral("dithering");
const QString fullbrightsOption = QStringLiteral("avoid-fullbrights");
const QString stdinNameOption = QStringLiteral("stdin-name");
const QString outputDirOption = QStringLiteral("output-dir");
const QString nameOption = QStringLiteral("name");
const QString categoryOption = QStringLiteral("category");
const QString gameOption = QStringLiteral("game");
const QString nextToSourceOption = QStringLiteral("save-next-to-source");
const QString outputOption = QStringLiteral("output");

// Lists every case of `Option` by raw value, separated by ", ". Help shows each with its title in
// parentheses; usage errors give the raw values alone.
template <typename Option> QString choices(bool withTitles = true) {
    QStringList list;
    for (const auto option : Option::allCases) {
        const auto raw = QString::fromStdString(option.rawValue());
        list.push_back(withTitles ? QStringLiteral("%1 (%2)").arg(raw, option.title()) : raw);
    }
    return list.join(QStringLiteral(", "));
}

// The same identifiers, in the same order, that `games` prints, and the only ones `--game`
// accepts.
QString gameIdentifiers() {
    QStringList ids;
    for (const auto& game : GameQuery().suggestedEntities())
        ids.push_back(game.id);
    return ids.join(QStringLiteral(", "));
}

// Options shared by add and make. Only `--stdin-name` has a default ("image.png"), so its value is
// always set. The other three stay unset unless given, and their intent fields are then left to
// the settings.
void addConversionOptions(QCommandLineParser& parser) {
    parser.addOption({sizeOption, {}, QStringLiteral("S")});
    parser.addOption({ditheringOption, {}, QStringLiteral("D")});
    parser.addOption({fullbrightsOption, {}, QStringLiteral("yes|no")});
    parser.addOption({stdinNameOption, {}, QStringLiteral("NAME"), QStringLiteral("image.png")});
}

// Every file argument goes through this before reaching an intent or a comparison, so relative
// paths are resolved the same way everywhere.
std::filesystem::path absolutePath(const QString& argument) {
    return ShortcutActions::standardized(Text::toPath(argument));
}

// Whether `target` is one of the images, or one of the pictures of a folder among them: the same file
// however it is named (a link, another spelling, another hard link) where it exists, else the same path once
// resolved.
bool isAnInput(const std::filesystem::path& target, const std::vector<IntentFile>& images) {
    // The target is looked up only once; `exists` also decides whether folders among the inputs
    // are searched.
    struct stat targetStatus {};
    const bool exists = ::stat(target.c_str(), &targetStatus) == 0;
    std::error_code error;
    // `weakly_canonical` also resolves a path whose last parts don't exist yet, which is the usual
    // case for a new output.
    const auto resolved = std::filesystem::weakly_canonical(target, error);
    const auto same = [&](const std::filesystem::path& input) {
        struct stat inputStatus {};
        // When both exist, the device and inode pair decides, so a hard link or symlink to an
        // input counts as that input.
        if (exists && ::stat(input.c_str(), &inputStatus) == 0)
            return inputStatus.st_dev == targetStatus.st_dev && inputStatus.st_ino == targetStatus.st_ino;
        std::error_code inputError;
        const auto inputResolved = std::filesystem::weakly_canonical(input, inputError);
        // Otherwise the resolved paths are compared, and only when both were resolved without an
        // error.
        return !error && !inputError && inputResolved == resolved;
    };
    for (const auto& image : images) {
        // An image read from standard input has no file path and is passed over here;
        // `isStandardInput` covers that case.
        const auto* file = image.fileURL();
        if (!file) continue;
        if (same(*file)) return true;
        // Only a file that is there can be one of a folder's pictures.
        if (!exists || !ImportFileCollector::isFolder(*file)) continue;
        // The folder's pictures are collected with the same picture types the import uses, so the
        // output is compared with exactly the files that would be read.
        const auto pictures =
            ImportFileCollector::collect({ImportSource::file(*file)}, ImportFileCollector::pictureTypes());
        for (const auto& picture : pictures.sources)
            if (same(picture.as<ImportSource::File>()->url)) return true;
    }
    return false;
}

// Whether `target` is the file standard input reads, however it is named.
bool Runner::isStandardInput(const std::filesystem::path& target) const {
    // `inputFile` is a device and inode pair, present only when standard input is a file. Without
    // it, or when the target can't be looked up, the answer is no.
    struct stat status {};
    return environment_.inputFile && ::stat(target.c_str(), &status) == 0 &&
           *environment_.inputFile == std::pair(status.st_dev, status.st_ino);
}

// Help

QString Runner::exitCodes() {
    // Help text only. The handlers return the named constants (done, usage, unreadable and so on),
    // so this list has to change with them.
    return tr("Exit codes:\n"
              "  0  done\n"
              "  1  another failure (the file system’s error)\n"
              "  2  usage: unknown command, option or value\n"
              "  3  the WAD can’t be read (unreadable)\n"
              "  4  the WAD is open in Texelforge with unsaved changes (unsavedChanges)\n"
              "  5  the WAD or standard output can’t be written, or Texelforge didn’t answer (cannotWrite)\n"
              "  6  none of the files is an image Texelforge can read (noImages)\n"
              "  7  the WAD is no file: \"-\" (notAFile)\n"
              "  8  the WAD has no texture of a name given with --name; the others are exported (notFound)\n"
              "With --json a failure also prints {\"error\": {\"case\": CASE, \"message\": TEXT}}, and for 6 "
              "\"failed\": [NAME…] and \"reasons\": [TEXT…] beside it: the pictures and folders left "
              "out, and why; for 8 the same of the names not found, and \"paths\": [PATH…], the files "
              "written.\n");
}

// The placeholders are filled from the option types, so the listed choices always match what
// `option` accepts.
QString Runner::conversionOptions() {
    return tr("  --size S                   %1: %2. Default: as in Settings ▸ Import.\n"
              "  --dithering D              %3: %4. Default: as in Settings ▸ Import.\n"
              "  --avoid-fullbrights yes|no %5. Default: as in Settings ▸ Import.\n"
              "  --stdin-name NAME          The file name of the picture an IMAGE \"-\" reads from standard "
              "input (image.png).\n")
        .arg(SizeModeOption::typeDisplayName(), choices<SizeModeOption>(), DitherOption::typeDisplayName(),
             choices<DitherOption>(), AddImagesIntent::avoidFullbrightsTitle());
}

// `[=]` copies `image` and `imagesHelp` into the help lambdas, since those locals end with this
// call while `about` runs later.
std::vector<Runner::Command> Runner::commands() const {
    const QString image = tr("IMAGE…");
    const QString imagesHelp =
        tr("  IMAGE…  %1: pictures (PNG, JPEG, TIFF, BMP, GIF, HEIC, TGA) or folders of them; \"-\" is one "
           "picture read from standard input.\n")
            .arg(AddImagesIntent::imagesTitle());
    return {
        {QStringLiteral("add"), QStringLiteral("WAD IMAGE… [options]"),
         [=] {
             return tr("%1: %2.\n\n")
                        .arg(AddImagesIntent::title(),
                             AddImagesIntent::summary(image, QStringLiteral("WAD"))) +
                    tr("Arguments:\n  WAD     %1: the WAD file to change. Refused while Texelforge has "
                       "unsaved "
                       "changes of it.\n")
                        .arg(AddImagesIntent::wadTitle()) +
                    imagesHelp +
                    tr("\nOptions:\n  --existing-names E         %1: %2. Default: keepBoth.\n")
                        .arg(AddImagesIntent::existingNamesTitle(), choices<NameConflictOption>()) +
                    conversionOptions() +
                    tr("\nPrints the WAD’s path; each picture or folder left out is named on the error "
                       "stream, with why.\nJSON: {\"path\": PATH, \"added\": N, \"replaced\": N, "
                       "\"skipped\": N, \"failed\": [NAME…], \"reasons\": [TEXT…], \"notImages\": N}\n");
         },
         [](QCommandLineParser& parser) {
             // The shown default is only text for `--help`; `add` applies keepBoth through
             // `value_or` when the option is missing.
             parser.addOption({existingNamesOption, {}, QStringLiteral("E"), QStringLiteral("keepBoth")});
             addConversionOptions(parser);
         },
         &Runner::add},
        {QStringLiteral("check"), QStringLiteral("WAD"),
         [] {
             return tr("%1: %2.\n\n")
                        .arg(CheckWADIntent::title(), CheckWADIntent::summary(QStringLiteral("WAD"))) +
                    tr("Arguments:\n  WAD  %1: the WAD file to check.\n").arg(CheckWADIntent::wadTitle()) +
                    tr("\nPrints one line per problem, \"texture: problem\"; nothing for a WAD without "
                       "problems.\n"
                       "JSON: [TEXT…]\n");
         },
         [](QCommandLineParser&) {}, &Runner::check},
        {QStringLiteral("export"), QStringLiteral("WAD --output-dir DIR [--name N]… [--category C]"),
         [] {
             return tr("%1: %2.\n\n")
                        .arg(ExportTexturesIntent::title(),
                             ExportTexturesIntent::summary(QStringLiteral("WAD"))) +
                    tr("Arguments:\n  WAD  %1: the WAD file to read.\n")
                        .arg(ExportTexturesIntent::wadTitle()) +
                    tr("\nOptions:\n"
                       "  --output-dir DIR  The folder the PNG files go to, made when missing. A name taken "
                       "there "
                       "gets \" 2\", \" 3\" …; nothing is replaced.\n"
                       "  --name N          %1: only the texture named N; upper- and lowercase are the same. "
                       "Repeat for more names. Without it: every texture. A name the WAD has no texture of "
                       "is named on the error stream, the others are exported, and the exit code is 8.\n"
                       "  --category C      %2: %3.\n")
                        .arg(ExportTexturesIntent::namesTitle(), ExportTexturesIntent::categoryTitle(),
                             choices<CategoryOption>()) +
                    tr("\nPrints the path of each file written.\nJSON: [PATH…]; with a name not found, "
                       "{\"paths\": [PATH…], \"failed\": [NAME…], \"reasons\": [TEXT…], \"error\": …}\n");
         },
         [](QCommandLineParser& parser) {
             parser.addOption({outputDirOption, {}, QStringLiteral("DIR")});
             parser.addOption({nameOption, {}, QStringLiteral("N")});
             parser.addOption({categoryOption, {}, QStringLiteral("C")});
         },
         &Runner::exportTextures},
        {QStringLiteral("list"), QStringLiteral("WAD"),
         [] {
             return tr("%1: %2.\n\n")
                        .arg(GetTexturesIntent::title(), GetTexturesIntent::summary(QStringLiteral("WAD"))) +
                    tr("Arguments:\n  WAD  %1: the WAD file to read.\n").arg(GetTexturesIntent::wadTitle()) +
                    tr("\nPrints one line per texture, \"%1  W × H · %2\", its %3 indented below it.\n"
                       "JSON: [{\"name\": TEXT, \"width\": N, \"height\": N, \"kind\": TEXT, \"problems\": "
                       "[TEXT…]}…]\n")
                        .arg(TextureEntity::nameTitle(), TextureEntity::kindTitle(),
                             TextureEntity::problemsTitle().toLower());
         },
         [](QCommandLineParser&) {}, &Runner::list},
        {QStringLiteral("make"), QStringLiteral("IMAGE… [options] (--save-next-to-source | --output PATH)"),
         [=] {
             return tr("%1: %2.\n\n").arg(MakeWADIntent::title(), MakeWADIntent::summary(image)) +
                    tr("Arguments:\n") + imagesHelp +
                    tr("\nOptions:\n"
                       "  --game ID                  %1: %2 (\"%3 games\" lists them). Without it: the game "
                       "set in Settings ▸ General.\n"
                       "  --name N                   %4: the WAD’s file name. Without it: the folder’s name, "
                       "or the first image’s.\n")
                        .arg(MakeWADIntent::gameTitle(), gameIdentifiers(), QLatin1String(program),
                             MakeWADIntent::nameTitle()) +
                    conversionOptions() +
                    tr("  --save-next-to-source      %1: writes the WAD next to the first image or folder, "
                       "under a new name if one is there already. Give it or --output, not both.\n"
                       "  --output PATH              Writes the WAD there instead: into an existing folder "
                       "under "
                       "its name (a taken name gets \" 2\", \" 3\" …), over a file (replaced safely), or "
                       "\"-\" for "
                       "standard output (never a terminal).\n")
                        .arg(MakeWADIntent::saveNextToSourceTitle()) +
                    tr("\nPrints the path of the WAD written; each picture or folder left out is named on "
                       "the error stream, with why.\nJSON: {\"path\": PATH, \"failed\": [NAME…], "
                       "\"reasons\": [TEXT…]}\n");
         },
         [](QCommandLineParser& parser) {
             parser.addOption({gameOption, {}, QStringLiteral("ID")});
             parser.addOption({nameOption, {}, QStringLiteral("N")});
             addConversionOptions(parser);
             // A flag with no value; only `isSet` is asked about it.
             parser.addOption(QCommandLineOption(nextToSourceOption));
             parser.addOption({outputOption, {}, QStringLiteral("PATH")});
         },
         &Runner::make},
        {QStringLiteral("games"), QString(),
         [] {
             return tr(
                 "The games a WAD can be made for, by identifier and name.\n\nJSON: [{\"id\": ID, \"name\": "
                 "NAME}…]\n");
         },
         [](QCommandLineParser&) {}, &Runner::games},
    };
}

// The command list here is written out separately from the `commands()` table, so a new command
// needs a line in both.
QString Runner::topHelp() const {
    QString text = tr("Usage: %1 COMMAND [ARGUMENTS] [--json]\n\n"
                      "Texelforge’s actions on texture WADs, without a window.\n\nCommands:\n")
                       .arg(QLatin1String(program));
    text += QStringLiteral("  add     %1\n").arg(AddImagesIntent::title());
    text += QStringLiteral("  check   %1\n").arg(CheckWADIntent::title());
    text += QStringLiteral("  export  %1\n").arg(ExportTexturesIntent::title());
    text += QStringLiteral("  list    %1\n").arg(GetTexturesIntent::title());
    text += QStringLiteral("  make    %1\n").arg(MakeWADIntent::title());
    text += tr("  games   The games a WAD can be made for\n\n"
               "\"%1 COMMAND --help\" tells more. --json writes results as JSON.\n\n")
                .arg(QLatin1String(program));
    return text + exitCodes();
}

// Running

int Runner::run(const QStringList& arguments) {
    // Every path, help and errors included, passes through `finish`, so a failed write to the
    // output can still change the exit code.
    return finish(answer(arguments));
}

int Runner::answer(const QStringList& arguments) {
    // `arguments` includes the program's name, so fewer than two means no command. The help then
    // goes to the error stream with the usage code, not to the output.
    if (arguments.size() < 2) {
        err_.write(topHelp().toUtf8());
        return usage;
    }
    const QString first = arguments.at(1);
    // Top-level help counts as success and is written to the output.
    if (first == QLatin1String("--help") || first == QLatin1String("-h") || first == QLatin1String("help")) {
        write(topHelp().toUtf8());
        return done;
    }
    if (first == QLatin1String("--version")) {
        line(QStringLiteral("%1 %2").arg(QLatin1String(program), QLatin1String(TEXELFORGE_VERSION)));
        return done;
    }
    // Command names match exactly; for example, "List" is an unknown command.
    for (const auto& command : commands()) {
        if (command.name == first) return runCommand(command, arguments);
    }
    // No parser exists yet, so `--json` is found by searching the raw arguments, and the
    // unknown-command error can still be written as JSON.
    json_ = arguments.contains(QStringLiteral("--json"));
    return usageError(tr("unknown command “%1”").arg(first));
}

int Runner::runCommand(const Command& command, const QStringList& arguments) {
    command_ = command.name;
    QCommandLineParser parser;
    // Makes "-json" the same as "--json"; single-letter clusters such as "-hx" are not split.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(QCommandLineOption(jsonOption));
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), helpOption}));
    command.options(parser);
    // The parser skips its first argument as the program's name, so the command's name is dropped
    // and the program's name put back. For example, [prog, "list", "a.wad", "--json"] becomes
    // [prog, "a.wad", "--json"].
    QStringList rest = arguments.mid(2);
    rest.prepend(QString::fromLatin1(program));
    json_ = rest.contains(QStringLiteral("--json"));
    if (!parser.parse(rest)) return usageError(parser.errorText());
    json_ = parser.isSet(jsonOption);
    // Help wins over everything else: arguments are not checked, and the handler doesn't run.
    if (parser.isSet(helpOption)) {
        write(tr("Usage: %1 %2 %3\n\n").arg(QLatin1String(program), command.name, command.synopsis).toUtf8());
        write(command.about().toUtf8());
        write(tr("  --json  Writes the result as JSON.\n\n").toUtf8());
        write(exitCodes().toUtf8());
        return done;
    }
    // Catch order matters: a `Failure` has already been reported, so it is caught first. The
    // action's own errors get their specific codes, file-system errors "fileSystem", and any other
    // standard exception "failed".
    try {
        return (this->*command.handler)(parser);
    } catch (const Failure& failure) {
        return failure.code;
    } catch (const ShortcutError& error) {
        return fail(error);
    } catch (const FileError& error) {
        return fail(error.errorDescription(), "fileSystem", failed);
    } catch (const std::exception& error) {
        return fail(QString::fromLocal8Bit(error.what()), "failed", failed);
    }
}

// Write-through: every result reaches the output only through here, apart from the last-chance
// JSON error in `finish`.
void Runner::write(const QByteArray& bytes) {
    // Nothing more after a failure: no later part is to follow a missing one.
    if (!outputFailure_ && out_.write(bytes) != bytes.size())
        outputFailure_ = StandardStreams::failureOf(&out_);
}

// Settles the final exit code from the handler's code and the first output failure, if any.
int Runner::finish(int code) {
    if (!outputFailure_) return code;
    // A reader that stopped early wants no more, and no word of it: main ends the program as SIGPIPE would.
    if (*outputFailure_ == std::errc::broken_pipe) return code == done ? cannotWrite : code;
    // Any other failure of standard output is described on the error stream, whatever code the
    // command returned.
    const auto message = FileError(FileError::Kind::standardOutput, {}, *outputFailure_).errorDescription();
    err_.write((message + QLatin1Char('\n')).toUtf8());
    // A command that failed already said so, with its own code.
    if (code != done) return code;
    // Written straight to the output, should it take the error now that it took no more.
    if (json_)
        out_.write(
            QJsonDocument(QJsonObject{{QStringLiteral("error"),
                                       QJsonObject{{QStringLiteral("case"), QStringLiteral("cannotWrite")},
                                                   {QStringLiteral("message"), message}}}})
                .toJson(QJsonDocument::Compact) +
            '\n');
    // The output failed after a command that succeeded, so the run as a whole did not.
    return cannotWrite;
}

// Compact form plus a newline: every JSON result is a single line. Only arrays and objects are
// passed in here.
void Runner::writeJSON(const QJsonValue& value) {
    QJsonDocument document =
        value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    write(document.toJson(QJsonDocument::Compact) + '\n');
}

// The hint names the command once one has matched, for example "texelforge-actions list --help",
// and the bare program otherwise.
int Runner::usageError(const QString& message) {
    const QString hint = command_.isEmpty()
                             ? QStringLiteral("%1 --help").arg(QLatin1String(program))
                             : QStringLiteral("%1 %2 --help").arg(QLatin1String(program), command_);
    err_.write(tr("%1: %2\nSee “%3”.\n").arg(QLatin1String(program), message, hint).toUtf8());
    if (json_)
        writeJSON(QJsonObject{
            {QStringLiteral("error"), QJsonObject{{QStringLiteral("case"), QStringLiteral("usage")},
                                                  {QStringLiteral("message"), message}}}});
    return usage;
}

// One reason per line, on the error stream, so the output keeps only the result.
void Runner::refused(const QStringList& reasons) {
    for (const auto& reason : reasons)
        err_.write((reason + QLatin1Char('\n')).toUtf8());
}

QJsonObject Runner::refusedJSON(const QStringList& failed, const QStringList& reasons) {
    return {{QStringLiteral("failed"), QJsonArray::fromStringList(failed)},
            {QStringLiteral("reasons"), QJsonArray::fromStringList(reasons)}};
}

// The message always goes to the error stream. In JSON, the "error" member is added to a copy of
// `beside`, replacing any "error" key already in it.
int Runner::fail(const QString& message, const char* errorCase, int code, const QJsonObject& beside) {
    err_.write((message + QLatin1Char('\n')).toUtf8());
    if (json_) {
        auto json = beside;
        json.insert(QStringLiteral("error"),
                    QJsonObject{{QStringLiteral("case"), QString::fromLatin1(errorCase)},
                                {QStringLiteral("message"), message}});
        writeJSON(json);
    }
    return code;
}

// Cases with no entry in the switch keep the general `failed` code.
int Runner::fail(const ShortcutError& error) {
    int code = failed;
    switch (error.errorCase()) {
    case ShortcutError::Case::unreadable:
        code = unreadable;
        break;
    case ShortcutError::Case::unsavedChanges:
        code = unsavedChanges;
        break;
    case ShortcutError::Case::cannotWrite:
        code = cannotWrite;
        break;
    case ShortcutError::Case::noImages:
        code = noImages;
        break;
    case ShortcutError::Case::notAFile:
        code = notAFile;
        break;
    }
    // On the command line, what is no file is standard input: the action's own text would send the reader
    // looking for another action.
    if (error.errorCase() == ShortcutError::Case::notAFile)
        return fail(command_ == QLatin1String("make")
                        ? tr("The first image has to be a file on this computer for the WAD to be saved next "
                             "to it, not standard input (“-”).")
                        : tr("The WAD has to be a file on this computer, not standard input (“-”)."),
                    error.caseName().c_str(), code);
    // Only noImages brings a list of pictures with it; every other case is reported by its
    // description alone.
    if (error.errorCase() != ShortcutError::Case::noImages)
        return fail(error.errorDescription(), error.caseName().c_str(), code);
    // Every picture left out: each is named below the error, as when only some are.
    fail(error.errorDescription(), error.caseName().c_str(), code,
         refusedJSON(error.failed(), error.reasons()));
    if (!json_) refused(error.reasons());
    return code;
}

// Arguments

QStringList Runner::positional(const QCommandLineParser& parser, qsizetype minimum, qsizetype maximum,
                               const QString& what) {
    // A `maximum` below zero means no upper limit. Past the limit, the first extra argument is
    // named; for example, "check a.wad b.wad" reports "b.wad".
    const auto values = parser.positionalArguments();
    if (values.size() < minimum) throw Failure{usageError(tr("missing %1").arg(what))};
    if (maximum >= 0 && values.size() > maximum)
        throw Failure{usageError(tr("unexpected argument “%1”").arg(values.at(maximum)))};
    return values;
}

// Only a plain "-" means standard input; every other argument is taken as a path, made absolute.
IntentFile Runner::wadFile(const QString& argument) const {
    // Standard input is data, not a file: the action says so.
    if (argument == QLatin1String("-")) return IntentFile::data({}, QStringLiteral("-"));
    return IntentFile::file(absolutePath(argument));
}

// Keeps the arguments' order; "-" becomes in-memory data named by `stdinName`, and any other
// argument becomes a file.
std::vector<IntentFile> Runner::imageFiles(const QStringList& arguments, const QString& stdinName) {
    // Standard input can be consumed only once, so a second "-" is refused before anything is
    // read.
    if (arguments.count(QStringLiteral("-")) > 1)
        throw Failure{usageError(tr("standard input can be read only once"))};
    std::vector<IntentFile> files;
    for (const auto& argument : arguments) {
        if (argument != QLatin1String("-")) {
            files.push_back(IntentFile::file(absolutePath(argument)));
            continue;
        }
        QByteArray bytes;
        // Without an input device, "-" becomes empty data.
        if (auto* input = environment_.input) {
            // Reads until the end, blocking without a timeout for more data, in chunks of up to 1
            // MiB. An empty chunk at the end stops the loop.
            while (!input->atEnd() || input->waitForReadyRead(-1)) {
                const auto chunk = input->read(1 << 20);
                if (chunk.isEmpty() && input->atEnd()) break;
                bytes += chunk;
                // Checked after each chunk, so at most one chunk past the limit is held before the
                // refusal.
                if (bytes.size() > maxInputBytes)
                    throw Failure{
                        fail(tr("The picture on standard input is larger than 1 GB."), "failed", failed)};
            }
        }
        files.push_back(IntentFile::data(std::move(bytes), stdinName));
    }
    return files;
}

template <typename Option>
std::optional<Option> Runner::option(const QCommandLineParser& parser, const QString& name) {
    if (!parser.isSet(name)) return std::nullopt;
    const auto value = parser.value(name);
    // The raw value must match a case exactly; nothing else is tried.
    if (const auto parsed = Option::fromRawValue(value.toStdString())) return parsed;
    throw Failure{usageError(tr("--%1 takes %2, not “%3”").arg(name, choices<Option>(false), value))};
}

std::optional<QString> Runner::game(const QCommandLineParser& parser) {
    if (!parser.isSet(gameOption)) return std::nullopt;
    // Only a game "games" lists, by its exact identifier: the action itself would quietly make any other
    // one a WAD of the default game.
    const auto value = parser.value(gameOption);
    // Asks GameQuery for an entity with exactly this identifier; none found means a usage error
    // listing every identifier.
    if (GameQuery().entities({value}).empty())
        throw Failure{usageError(tr("--%1 takes %2, not “%3”").arg(gameOption, gameIdentifiers(), value))};
    return value;
}

std::optional<bool> Runner::yesNo(const QCommandLineParser& parser, const QString& name) {
    if (!parser.isSet(name)) return std::nullopt;
    const auto value = parser.value(name);
    // Only the exact lowercase words are accepted; for example, "Yes" or "1" is a usage error.
    if (value == QLatin1String("yes")) return true;
    if (value == QLatin1String("no")) return false;
    throw Failure{usageError(tr("--%1 takes yes or no, not “%2”").arg(name, value))};
}

// The commands

int Runner::add(QCommandLineParser& parser) {
    // The first check asks for the WAD; the second gives a clearer message when only the WAD was
    // given.
    const auto values = positional(parser, 1, -1, tr("the WAD and at least one image"));
    if (values.size() < 2) throw Failure{usageError(tr("missing at least one image after the WAD"))};
    AddImagesIntent intent;
    intent.existingNames =
        option<NameConflictOption>(parser, existingNamesOption).value_or(NameConflictOption::keepBoth);
    intent.size = option<SizeModeOption>(parser, sizeOption);
    intent.dithering = option<DitherOption>(parser, ditheringOption);
    intent.avoidFullbrights = yesNo(parser, fullbrightsOption);
    intent.wad = wadFile(values.front());
    intent.temporaryFolder = environment_.temporaryFolder;
    // Owns a fallback connection when the environment supplies no document states. It stays alive
    // until this handler returns, which is after `perform` has used it.
    std::unique_ptr<DocumentStates> socket;
    if (environment_.documents) {
        intent.openDocuments = environment_.documents;
    } else {
        socket = std::make_unique<SocketDocumentStates>();
        intent.openDocuments = socket.get();
    }
    // Everything after the WAD is an image or folder; the WAD itself is never "-"-checked here,
    // since `wadFile` handles that.
    intent.images = imageFiles(values.mid(1), parser.value(stdinNameOption));
    const auto result = intent.perform();
    const auto path = Text::fromPath(result.wad);
    // Text output is the WAD's path alone; each picture left out is named on the error stream.
    if (!json_) {
        line(path);
        refused(result.added.converted.reasons);
        return done;
    }
    // "notImages" counts the files the conversion skipped, which is kept apart from the textures
    // skipped for their names.
    auto json = refusedJSON(result.added.converted.failed, result.added.converted.reasons);
    json.insert(QStringLiteral("path"), path);
    json.insert(QStringLiteral("added"), qint64(result.added.added));
    json.insert(QStringLiteral("replaced"), qint64(result.added.replaced));
    json.insert(QStringLiteral("skipped"), qint64(result.added.skipped));
    json.insert(QStringLiteral("notImages"), qint64(result.added.converted.skipped));
    writeJSON(json);
    return done;
}

int Runner::check(QCommandLineParser& parser) {
    CheckWADIntent intent;
    // Exactly one positional argument, the WAD.
    intent.wad = wadFile(positional(parser, 1, 1, tr("the WAD")).front());
    const auto lines = intent.perform();
    if (json_) {
        writeJSON(QJsonArray::fromStringList(lines));
    } else {
        for (const auto& text : lines)
            line(text);
    }
    return done;
}

// Exactly one positional argument. JSON is built by hand here, since the lists can run to
// thousands of textures; text uses `perform`.
int Runner::list(QCommandLineParser& parser) {
    GetTexturesIntent intent;
    intent.wad = wadFile(positional(parser, 1, 1, tr("the WAD")).front());
    if (json_) {
        // Written as the textures are described, a run at a time on every core, then joined in order.
        std::vector<std::string> pieces;
        // The issues' messages, each escaped once, by their place among those the description hands out.
        std::span<const QString> messages;
        // Indexed like `messages`: a problem's place in `shared` is also the place of its escaped
        // text.
        std::vector<std::string> escapedMessages;
        // Kinds are a few texts shared by many textures: each is escaped once per run, known by its
        // characters' address (the copy kept holds them, so the address names no other text meanwhile).
        struct Escaped {
            QString text;
            std::string json;
        };
        std::vector<std::unordered_map<const QChar*, Escaped>> escapedTexts;
        // Each run has its own cache and writes only its own piece, so runs working at the same
        // time never touch the same map or string.
        const auto appendShared = [&](std::string& out, std::size_t run, const QString& text) {
            auto& known = escapedTexts[run];
            auto found = known.find(text.constData());
            // A matching address but a different size means another text now sits there, so it is
            // escaped again.
            if (found == known.end() || found->second.text.size() != text.size()) {
                Escaped escaped{text, {}};
                appendString(escaped.json, text);
                found = known.insert_or_assign(text.constData(), std::move(escaped)).first;
            }
            out += found->second.json;
        };
        // The first callback is called once, before any texture, with the number of runs and the
        // shared messages. It sizes every per-run vector so that the second callback only indexes
        // into them.
        intent.describe([&](std::size_t runs, std::span<const QString> shared) {
                            pieces.resize(runs);
                            escapedTexts.resize(runs);
                            messages = shared;
                            escapedMessages.resize(shared.size());
                            for (std::size_t m = 0; m < shared.size(); ++m)
                                appendString(escapedMessages[m], shared[m]);
                        },
                        [&](std::size_t run, const ShortcutActions::TextureLine& texture) {
                            std::string& out = pieces[run];
                            // 32 KiB up front for a run's first texture, so that most runs grow
                            // their string rarely.
                            if (out.empty()) out.reserve(256 * 128);
                            appendLiteral(out, ",{\"name\":");
                            appendEscaped(out, texture.name.data(), texture.name.size());
                            appendLiteral(out, ",\"width\":");
                            appendNumber(out, texture.width);
                            appendLiteral(out, ",\"height\":");
                            appendNumber(out, texture.height);
                            appendLiteral(out, ",\"kind\":");
                            appendShared(out, run, texture.kind);
                            appendLiteral(out, ",\"problems\":[");
                            for (std::size_t p = 0; p < texture.issues.size(); ++p) {
                                if (p > 0) out += ',';
                                // Each issue points into the shared messages; its distance from
                                // the start of the span is its index among the escaped ones.
                                out += escapedMessages[static_cast<std::size_t>(texture.issues[p] -
                                                                                messages.data())];
                            }
                            appendLiteral(out, "]}");
                        });
        // Two bytes for "]\n", plus one for the '[' added when there are no textures at all.
        qsizetype total = 3;
        for (const auto& piece : pieces)
            total += static_cast<qsizetype>(piece.size());
        QByteArray out;
        out.reserve(total);
        // Every texture's object starts with a comma; the first one's is left out.
        for (const auto& piece : pieces)
            out.append(piece.data(), static_cast<qsizetype>(piece.size()));
        // For example, the pieces ",{a}" and ",{b}" join to ",{a},{b}", and the leading comma
        // becomes '[' to give "[{a},{b}]\n". With no textures the result is "[]\n".
        if (out.isEmpty())
            out += '[';
        else
            out[0] = '[';
        out += "]\n";
        write(out);
        return done;
    }
    // Each texture gets one line, its name and subtitle separated by two spaces, with each problem
    // indented four spaces below it.
    const auto textures = intent.perform();
    QByteArray out;
    out.reserve(static_cast<qsizetype>(textures.size()) * 64);
    for (const auto& texture : textures) {
        out += (texture.name + QStringLiteral("  ") + texture.subtitle() + QLatin1Char('\n')).toUtf8();
        for (const auto& problem : texture.problems)
            out += (QStringLiteral("    ") + problem + QLatin1Char('\n')).toUtf8();
    }
    write(out);
    return done;
}

// Returns the path actually written, which may carry a number the file's own name doesn't have.
std::filesystem::path Runner::writeExported(const std::filesystem::path& folder,
                                           const ShortcutActions::ExportedFile& file) {
    // Made exclusively: a name taken, even a moment ago, moves on to the next number.
    const std::filesystem::path wanted = folder / Text::toPath(Text::toQString(file.fileName));
    std::filesystem::path path = wanted;
    int fd = -1;
    // O_EXCL fails when the name exists and O_NOFOLLOW when the last part is a symlink, so no
    // existing file is ever written into. For example, "brick.png" is tried, then "brick 2.png",
    // "brick 3.png" and so on. Any error other than EEXIST, or running past 100000, stops with a
    // FileError.
    for (std::int64_t number = 2; fd < 0; ++number) {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) break;
        if (errno != EEXIST || number > 100000)
            throw FileError(FileError::Kind::write, path, {errno, std::generic_category()});
        // The number goes between the stem and the extension.
        path = folder / (wanted.stem().native() + " " + std::to_string(number) + wanted.extension().native());
    }
    const char* data = file.data.constData();
    auto remaining = static_cast<std::size_t>(file.data.size());
    while (remaining > 0) {
        const ssize_t n = ::write(fd, data, remaining);
        // A write interrupted by a signal is retried without changing anything.
        if (n < 0 && errno == EINTR) continue;
        // A write that returns zero is taken as an I/O error; the partial file is closed and
        // removed before throwing.
        if (n <= 0) {
            const int code = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(path.c_str());
            throw FileError(FileError::Kind::write, path, {code, std::generic_category()});
        }
        data += n;
        remaining -= static_cast<std::size_t>(n);
    }
    // A failed close also removes the file, so a FileError never leaves a file behind.
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(path.c_str());
        throw FileError(FileError::Kind::write, path, {code, std::generic_category()});
    }
    return path;
}

int Runner::exportTextures(QCommandLineParser& parser) {
    ExportTexturesIntent intent;
    intent.wad = wadFile(positional(parser, 1, 1, tr("the WAD")).front());
    // Checked after the WAD argument, so a missing WAD is reported first.
    if (!parser.isSet(outputDirOption)) return usageError(tr("--output-dir is needed"));
    // Every `--name` given, in order; without any, `names` keeps its default.
    if (parser.isSet(nameOption)) intent.names = parser.values(nameOption);
    intent.category = option<CategoryOption>(parser, categoryOption);

    // The folder is made once the WAD has been read, and each file written as soon as it is made. A texture
    // that can't be read leaves nothing behind: the files written before it go, and the folders made for
    // them.
    const auto folder = absolutePath(parser.value(outputDirOption));
    // Stays empty until a folder is first needed. It then holds the folders that
    // `create_directories` made, deepest first, so the rollback removes children before their
    // parents. For example, for /a/b/c with only /a existing, it holds /a/b/c and then /a/b.
    std::optional<std::vector<std::filesystem::path>> madeFolders;
    const auto makeFolder = [&] {
        if (madeFolders) return;
        madeFolders.emplace();
        // An error while checking stops the search for missing parents, and those parents are then
        // not recorded.
        std::error_code error;
        for (auto missing = folder; !missing.empty() && !std::filesystem::exists(missing, error) && !error;
             missing = missing.parent_path())
            madeFolders->push_back(missing);
        std::filesystem::create_directories(folder, error);
        if (error) throw FileError(FileError::Kind::folder, folder, error);
    };
    std::vector<std::filesystem::path> written;
    QStringList missing;
    try {
        // `perform` hands each exported file to the callback as it is made, and returns the
        // requested names the WAD has no texture of.
        missing = intent.perform([&](ShortcutActions::ExportedFile&& file) {
            makeFolder();
            written.push_back(writeExported(folder, file));
        });
    } catch (const ShortcutError&) {
        for (const auto& path : written)
            ::unlink(path.c_str());
        if (madeFolders)
            for (const auto& made : *madeFolders)
                ::rmdir(made.c_str());
        throw;
    }
    // Names that found nothing make no folder of their own.
    if (missing.isEmpty() || !written.empty()) makeFolder();
    QJsonArray paths;
    // In text each path is printed as it is found here; in JSON they are collected into one array,
    // written with the result or the error.
    for (const auto& path : written) {
        if (json_)
            paths.append(Text::fromPath(path));
        else
            line(Text::fromPath(path));
    }
    if (missing.isEmpty()) {
        if (json_) writeJSON(paths);
        return done;
    }
    // The textures found are exported all the same; those not found are named, as pictures left out are.
    const QString wadName = Text::fromPath(intent.wad->fileURL()->filename());
    QStringList reasons;
    for (const auto& name : missing)
        //: texelforge-actions export: a name given with --name; the WAD's file name
        reasons.push_back(tr("“%1” wasn’t exported: “%2” has no texture of that name.").arg(name, wadName));
    //: texelforge-actions export: some names given with --name are no texture's; the WAD's file name
    const QString message = tr("Not every texture named is in “%1”.").arg(wadName);
    auto beside = refusedJSON(missing, reasons);
    beside.insert(QStringLiteral("paths"), paths);
    // Written as an error with the code notFound, and with the paths already written beside it in
    // JSON.
    fail(message, "notFound", notFound, beside);
    if (!json_) refused(reasons);
    return notFound;
}

int Runner::make(QCommandLineParser& parser) {
    // At least one image, with no upper limit.
    const auto values = positional(parser, 1, -1, tr("at least one image"));
    const bool nextToSource = parser.isSet(nextToSourceOption);
    // Exactly one destination has to be chosen; both conditions are checked before any image is
    // read.
    if (nextToSource && parser.isSet(outputOption))
        return usageError(tr("give --save-next-to-source or --output, not both"));
    if (!nextToSource && !parser.isSet(outputOption))
        return usageError(tr("give either --save-next-to-source or --output"));
    const auto output = parser.value(outputOption);
    const bool toStandardOutput = !nextToSource && output == QLatin1String("-");
    // A WAD on standard output leaves no room for JSON there.
    if (toStandardOutput && json_) return usageError(tr("--json can’t go with --output -"));
    // Refused before anything is read, so that a terminal is never sent binary data.
    if (toStandardOutput && environment_.outputIsTerminal)
        return usageError(
            tr("a WAD is not written to a terminal; redirect the output or give --output PATH"));

    MakeWADIntent intent;
    // Unset lets the action use the game chosen in its settings; an unknown identifier is a usage
    // error here.
    intent.game = game(parser);
    if (parser.isSet(nameOption)) intent.name = parser.value(nameOption);
    intent.size = option<SizeModeOption>(parser, sizeOption);
    intent.dithering = option<DitherOption>(parser, ditheringOption);
    intent.avoidFullbrights = yesNo(parser, fullbrightsOption);
    intent.saveNextToSource = nextToSource;
    // When writing to standard output, the action hands the WAD back as bytes rather than saving
    // it.
    intent.handsBackData = toStandardOutput;
    intent.temporaryFolder = environment_.temporaryFolder;
    intent.images = imageFiles(values, parser.value(stdinNameOption));
    // A file given as --output is replaced; a folder gets a new file, which replaces nothing.
    const auto target = absolutePath(output);
    std::error_code error;
    // A lookup error counts as not a folder, so the target is then treated as a file to replace.
    const bool intoFolder =
        !nextToSource && !toStandardOutput && std::filesystem::is_directory(target, error);
    // Replacing a file is refused when that file is one of the inputs. A new file in a folder
    // replaces nothing, so that case is not checked.
    if (!nextToSource && !toStandardOutput && !intoFolder && isAnInput(target, intent.images))
        return usageError(tr("the output “%1” is one of the images; give another --output").arg(output));
    // For example, `--output x.png` while standard input is redirected from x.png.
    if (!nextToSource && !toStandardOutput && !intoFolder && values.contains(QStringLiteral("-")) &&
        isStandardInput(target))
        return usageError(
            tr("the output “%1” is the image read from standard input; give another --output").arg(output));
    const auto result = intent.perform();

    std::filesystem::path written;
    // A path the action reports is taken as the WAD written, with nothing more to do here.
    if (result.file) {
        written = *result.file;
    } else if (toStandardOutput) {
        // The WAD's bytes are the whole output: no path is printed, and pictures left out go to
        // the error stream.
        write(result.data);
        refused(result.refusals);
        return done;
    } else if (intoFolder) {
        // `writeNew` receives the action's file name inside the folder and returns the path it
        // actually wrote.
        written = ShortcutActions::writeNew(result.container, target / Text::toPath(result.fileName));
    } else {
        // The existing file at the target is replaced, using the WAD's game profile.
        written = ShortcutActions::writeOver(result.container, target, result.container.gameProfileID);
    }
    // Both forms report the path written and the pictures left out; JSON also names them.
    if (json_) {
        auto json = refusedJSON(result.failed, result.refusals);
        json.insert(QStringLiteral("path"), Text::fromPath(written));
        writeJSON(json);
    } else {
        line(Text::fromPath(written));
        refused(result.refusals);
    }
    return done;
}

int Runner::games(QCommandLineParser& parser) {
    // Any argument at all is a usage error; for example, "games x" reports "unexpected argument
    // “x”".
    positional(parser, 0, 0, QString());
    QJsonArray list;
    // Same source and order as the identifiers in make's help and `--game`'s check.
    for (const auto& game : GameQuery().suggestedEntities()) {
        if (json_)
            list.append(QJsonObject{{QStringLiteral("id"), game.id}, {QStringLiteral("name"), game.name}});
        else
            line(QStringLiteral("%1  %2").arg(game.id, game.name));
    }
    if (json_) writeJSON(list);
    return done;
}

} // namespace

int run(const QStringList& arguments, QIODevice& out, QIODevice& err, const Environment& environment) {
    // A new runner for each call, so no state from one run carries into the next.
    Runner runner(out, err, environment);
    return runner.run(arguments);
}

} // namespace texelforge::ShortcutCommandLine
