#include "Previewer.h"

#include "CountedTexts.h"
#include "Messages.h"
#include "PNGOutput.h"
#include "PreviewViewController.h"
#include "SheetView.h"
#include "ViewAppearance.h"

#include "Platform/GraphicalSession.h"
#include "Style/AppIcon.h"
#include "Style/CloseKeys.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QShortcut>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>

namespace texelforge::Previewer {

namespace {

constexpr const char* usage = "usage: texelforge-preview [--dark] FILE\n"
                              "       texelforge-preview --png OUT [--width W] [--height H] [--scale S] "
                              "[--dark] FILE\n"
                              "       texelforge-preview --help | --version\n";

std::string help() {
    const auto number = [](auto value) { return std::to_string(value); };
    return std::string(usage) +
           "\nShows the textures of the WAD file FILE in a window, as a file manager’s preview pane shows "
           "them;\n"
           "Escape, Ctrl+W and Ctrl+Q close it. A FILE that can’t be previewed is named with the reason in "
           "a\n"
           "message box and on the error stream. With --png the same preview is drawn into a PNG file "
           "instead,\n"
           "without a window or a display.\n"
           "\nOptions:\n"
           "  --png OUT   Draws the preview into the PNG file OUT, which appears whole or not at all.\n"
           "  --width W   The preview’s width in points, a whole number from 1 to " +
           number(largestSide) + " (" + number(defaultWidth) +
           "); with --png only.\n"
           "  --height H  Its height in points, from 1 to " +
           number(largestSide) + " (" + number(defaultHeight) +
           "); with --png only.\n"
           "  --scale S   Pixels per point, a number from 0.25 to 8 (1); with --png only. The PNG has at "
           "most\n"
           "              " +
           number(largestSide) + " pixels a side and " + number(largestArea) +
           " in all.\n"
           "  --dark      Dark colours, as a dark desktop theme shows the preview.\n"
           "  --version   Prints the program’s name and version.\n"
           "  --help      Prints this help.\n"
           "\nExit codes:\n"
           "  0  the window was closed, or the PNG was written\n"
           "  1  FILE can’t be previewed, the window can’t be shown (no display, or Qt’s platform can’t\n"
           "     start), or the PNG can’t be written or takes more than 20 seconds; the error stream says "
           "why,\n"
           "     and OUT is not written\n"
           "  2  usage: an unknown option, a value out of range, or FILE missing or given more than once\n";
}

// Says which program left a temporary file behind, should the process be killed while it writes.
constexpr const char* temporaryPurpose = "preview";

// Waiting for the tiles in view ends after this many rounds even if drawing keeps finding tiles to load.
constexpr int mostRounds = 8;

struct Arguments {
    std::filesystem::path file;
    std::optional<std::filesystem::path> png;
    int width = defaultWidth;
    int height = defaultHeight;
    double scale = 1;
    bool dark = false;
};

std::optional<double> parseReal(const std::string& text) {
    double value = 0;
    const auto* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || at != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The arguments, or the reason they are wrong; nullopt with an empty reason asks for help, or for the
// version when `version` is set.
std::optional<Arguments> parse(const std::vector<std::string>& arguments, std::string& problem, bool& version) {
    Arguments parsed;
    std::vector<std::string> files;
    std::vector<std::string> sizing;
    bool options = true;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        if (!options || argument.size() < 2 || argument.front() != '-') {
            files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            options = false;
            continue;
        }
        if (argument == "-h" || argument == "--help") return std::nullopt;
        if (argument == "--version") {
            version = true;
            return std::nullopt;
        }
        if (argument == "--dark") {
            parsed.dark = true;
            continue;
        }
        std::optional<std::string> value;
        if (const auto equals = argument.find('='); equals != std::string::npos) {
            value = argument.substr(equals + 1);
            argument.resize(equals);
        }
        if (argument != "--png" && argument != "--width" && argument != "--height" && argument != "--scale") {
            problem = "unknown option " + argument;
            return std::nullopt;
        }
        if (!value) {
            if (i + 1 == arguments.size()) {
                problem = argument + " needs a value";
                return std::nullopt;
            }
            value = arguments[++i];
        }
        if (argument == "--png") {
            if (value->empty()) {
                problem = "--png needs a file name";
                return std::nullopt;
            }
            parsed.png = *value;
            continue;
        }
        sizing.push_back(argument);
        if (argument == "--scale") {
            const auto scale = parseReal(*value);
            if (!scale || *scale < smallestScale || *scale > largestScale) {
                problem = "--scale must be a number from 0.25 to 8, not " + *value;
                return std::nullopt;
            }
            parsed.scale = *scale;
            continue;
        }
        const auto points = CommandLine::parseInteger(*value);
        if (!points || *points < 1 || *points > largestSide) {
            problem = argument + " must be a whole number from 1 to " + std::to_string(largestSide) +
                      ", not " + *value;
            return std::nullopt;
        }
        (argument == "--width" ? parsed.width : parsed.height) = *points;
    }
    if (!parsed.png && !sizing.empty()) {
        problem = sizing.front() + " needs --png";
        return std::nullopt;
    }
    if (files.size() != 1) {
        problem = files.empty() ? "no FILE given" : "only one FILE can be previewed";
        return std::nullopt;
    }
    parsed.file = files.front();
    const double pixelsWide = std::round(parsed.width * parsed.scale);
    const double pixelsHigh = std::round(parsed.height * parsed.scale);
    if (pixelsWide < 1 || pixelsHigh < 1 || pixelsWide > largestSide || pixelsHigh > largestSide ||
        pixelsWide * pixelsHigh > static_cast<double>(largestArea)) {
        problem = "the PNG would be " + std::to_string(static_cast<std::int64_t>(pixelsWide)) + " × " +
                  std::to_string(static_cast<std::int64_t>(pixelsHigh)) + " pixels, more than can be drawn";
        return std::nullopt;
    }
    return parsed;
}

// The running application, or a new one; none when the process has an application without widgets.
std::unique_ptr<QApplication> makeApplication(bool offscreen, bool& usable) {
    if (QCoreApplication::instance()) {
        usable = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
        return nullptr;
    }
    // No display is needed to draw a PNG.
    if (offscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "texelforge-preview";
    static char* argv[] = {name, nullptr};
    auto application = std::make_unique<QApplication>(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Texelforge Preview"));
    QGuiApplication::setDesktopFileName(QStringLiteral("texelforge.preview"));
    QGuiApplication::setWindowIcon(AppIcon::icon());
    CountedTexts::install();
    usable = true;
    return application;
}

int showWindow(const Arguments& arguments, Messages& messages) {
    PreviewViewController preview;
    preview.setWindowTitle(QFile::decodeName(arguments.file.filename().c_str()));
    if (arguments.dark) preview.setPalette(ViewAppearance::darkPalette());
    std::exception_ptr failure;
    preview.preparePreviewOfFile(arguments.file, [&failure](std::exception_ptr error) { failure = error; });
    if (failure) {
        const std::string line = messages.failure(arguments.file, failure);
        QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                        QString::fromStdString(line), QMessageBox::Ok);
        // A file name is no markup.
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return failed;
    }
    // The damaged file's notice says why in the window; the error stream says it too.
    if (const auto damage = preview.damage()) messages.failure(arguments.file, damage);
    // Escape and Ctrl+W close the window as they close a tool window; it is the whole program, so Ctrl+Q,
    // which quits one, closes it too.
    CloseKeys::install(preview);
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), &preview);
    QObject::connect(quit, &QShortcut::activated, &preview, &QWidget::close);
    preview.show();
    return QApplication::exec() == 0 ? succeeded : failed;
}

int writePNG(const Arguments& arguments, Messages& messages, const std::optional<Deadline>& deadline) {
    PNGOutput output(arguments.file, *arguments.png, temporaryPurpose, messages, deadline);
    PreviewViewController preview;
    // Drawn, never shown, whatever the platform.
    preview.setAttribute(Qt::WA_DontShowOnScreen);
    preview.resize(arguments.width, arguments.height);
    preview.setScaleOverride(arguments.scale);
    if (arguments.dark) preview.setPalette(ViewAppearance::darkPalette());
    std::exception_ptr failure;
    preview.preparePreviewOfFile(arguments.file, [&failure](std::exception_ptr error) { failure = error; });
    // The damaged file's notice is for a window: as a PNG it would pass for the file's preview. The reason is
    // said as the thumbnailer says it.
    if (!failure) failure = preview.damage();
    if (failure) {
        messages.failure(arguments.file, failure);
        return failed;
    }
    preview.show();
    return output.put(
        [&preview, &arguments]() -> std::optional<QImage> {
            const auto image = snapshot(preview, arguments.scale);
            // The preview is opaque: no alpha channel to store.
            if (!image) return std::nullopt;
            return image->convertToFormat(QImage::Format_RGB32);
        },
        "preview");
}

} // namespace

std::optional<QImage> snapshot(PreviewViewController& preview, qreal scale) {
    if (SheetView* sheet = preview.sheetView()) {
        // Every tile in view must stay cached until the picture is taken, however many there are.
        auto& renderer = sheet->renderer();
        const auto entries = static_cast<std::int64_t>(renderer.content().directory().entries.size());
        renderer.setImageLimit(std::max(renderer.imageLimit(), entries));
    }
    const auto draw = [&preview](qreal pixelsPerPoint) -> std::optional<QImage> {
        QImage image(
            QSize(qRound(preview.width() * pixelsPerPoint), qRound(preview.height() * pixelsPerPoint)),
            QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) return std::nullopt;
        image.setDevicePixelRatio(pixelsPerPoint);
        image.fill(preview.palette().color(QPalette::Base));
        // Drawing notes the tiles without an image and queues their jobs.
        preview.render(&image);
        return image;
    };
    // The first drawing only finds the tiles to load, so it need not be finer than a point.
    qreal pixelsPerPoint = std::min(scale, qreal(1));
    std::optional<QImage> image;
    for (int round = 1;; ++round) {
        image = draw(pixelsPerPoint);
        QPointer<SheetView> sheet = preview.sheetView();
        if (!image || !sheet || !sheet->isLoading() || round == mostRounds) break;
        while (sheet && sheet->isLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        pixelsPerPoint = scale;
    }
    if (image && pixelsPerPoint != scale) image = draw(scale);
    return image;
}

int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
        const std::optional<Deadline>& deadline) {
    Messages messages(err, programName);
    std::string problem;
    bool version = false;
    const auto parsed = parse(arguments, problem, version);
    if (version) return CommandLine::answerVersion(programName, out, messages);
    if (!parsed) return CommandLine::answerUsage(problem, usage, help(), out, messages);
    // Qt would end the process for want of a display; the reason is better told here, also when the display
    // named isn't there.
    std::optional<GraphicalSession> session;
    if (parsed->png && !QCoreApplication::instance()) {
        // The PNG needs no display, but a platform asked for by name must still start: where it can't, what Qt
        // says is passed on, without its abort.
        session.emplace(0, nullptr,
                        QByteArray::fromStdString(std::string(programName) +
                                                  ": the platform asked for has no display here (--png needs "
                                                  "none: leave QT_QPA_PLATFORM unset)\n"),
                        QByteArray::fromStdString(std::string(programName) +
                                                  ": the platform asked for didn’t start (--png needs none: "
                                                  "leave QT_QPA_PLATFORM unset)\n"),
                        failed);
    } else if (!parsed->png && !QCoreApplication::instance()) {
        const std::string noDisplay = "no display to show a window on (--png OUT draws the preview without one)";
        if (GraphicalSession::plainlyMissing(0, nullptr)) {
            messages.line(noDisplay);
            return failed;
        }
        session.emplace(
            0, nullptr, QByteArray::fromStdString(std::string(programName) + ": " + noDisplay + "\n"),
            QByteArray::fromStdString(std::string(programName) +
                                      ": no window can be shown: Qt’s platform didn’t start (--png "
                                      "OUT draws the preview without a window)\n"),
            failed);
    }
    bool usable = false;
    const auto application = makeApplication(parsed->png.has_value(), usable);
    if (session) session->started();
    if (!usable) {
        messages.line("needs an application with widgets");
        return failed;
    }
    return parsed->png ? writePNG(*parsed, messages, deadline) : showWindow(*parsed, messages);
}

} // namespace texelforge::Previewer
