#include "App/TexelforgeApp.h"

#include "App/DesktopPanels.h"
#include "App/FocusedDocument.h"
#include "App/TextureMenuItems.h"
#include "Browser/BrowserActions.h"
#include "ContactSheet/ContactSheetController.h"
#include "Document/BackgroundWork.h"
#include "Document/DocumentController.h"
#include "Document/DocumentModel.h"
#include "Document/RecentDocuments.h"
#include "Grid/TextureItemPainter.h"
#include "Maps/ListedWADs.h"
#include "Platform/FileError.h"
#include "Platform/InPlaceCopies.h"
#include "Platform/InPlaceEntry.h"
#include "Platform/InstanceProtocol.h"
#include "Platform/InstanceServer.h"
#include "Platform/SingleInstance.h"
#include "Platform/StagingCleanup.h"
#include "Platform/StandardStreams.h"
#include "Platform/StateFolder.h"
#include "Platform/Text.h"
#include "Preview/QuickLookController.h"
#include "Shortcuts/RegistryDocumentStates.h"
#include "Style/AfterFirstPaint.h"
#include "Style/AppIcon.h"
#include "Style/MenuBarFocus.h"
#include "Style/ReadableStyle.h"
#include "Support/PerformanceLog.h"
#include "Support/WorkQueues.h"
#include "Transfer/ExportController.h"
#include "Transfer/LumpPromiseWriter.h"
#include "Views/MainWindow.h"
#include "Views/ViewFonts.h"
#include "Views/WindowToolbar.h"

#include "CountedTexts.h"
#include "TexelforgeKit/Ordering/NameRanks.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFontMetrics>
#include <QImageReader>
#include <QTextStream>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#ifndef TEXELFORGE_VERSION
#define TEXELFORGE_VERSION "0"
#endif

namespace texelforge {

namespace {

// The size a window's icon is shown at in a task bar or a window switcher, in points.
constexpr double firstIconPoints = 32;

std::unique_ptr<Panels> desktopPanelsUnless(Panels* given) {
    if (given) return nullptr;
    return std::make_unique<DesktopPanels>();
}

// The desktop's panels and controller, and one instance per user.
TexelforgeApp::Environment programEnvironment() {
    TexelforgeApp::Environment environment;
    environment.singleInstance = true;
    return environment;
}

// Every image plugin, which Qt loads all at once the first time a picture's format is guessed (a standard
// icon's, a dialog's, an imported image's), loaded on another thread once the first window is painted: not
// during the start, whose every library load and page it would slow, and not later on the window's thread.
void loadImagePluginsLater() {
    afterFirstPaint(
        [] { QThreadPool::globalInstance()->start([] { QImageReader::supportedImageFormats(); }); });
}

// Qt shares a fill of many rows (a tall area, a long line) among the threads of its global pool, which it
// starts the first time, one after another on the painting thread: the first window's first paint would
// wait for them. Started now from one of them, while the file is read; each waits a moment for the others,
// so that they all start.
void startPaintingThreads() {
    struct Gate {
        std::mutex lock;
        std::condition_variable all;
        int waiting = 0;
    };
    auto* pool = QThreadPool::globalInstance();
    // As many as a fill of a window's height takes (one per 64 rows), not one per core of a large machine.
    constexpr int windowFillThreads = 8;
    const int count = std::min(pool->maxThreadCount(), windowFillThreads);
    auto gate = std::make_shared<Gate>();
    gate->waiting = count;
    const auto wait = [gate] {
        std::unique_lock held(gate->lock);
        if (--gate->waiting == 0)
            gate->all.notify_all();
        else
            gate->all.wait_for(held, std::chrono::milliseconds(50), [&] { return gate->waiting <= 0; });
    };
    pool->start([pool, count, wait] {
        for (int i = 1; i < count; ++i)
            pool->start(wait);
        wait();
    });
}

// What the first window needs of libraries that load it once per thread, loaded on this one while its file
// is read: the fonts of its text (the names' fixed-pitch one is chosen by measuring), the collation rules of
// names, and its toolbar's symbols.
void prepareThisThreadForWindows() {
    const QString sample = QStringLiteral("Texelforge");
    QFontMetrics(QApplication::font()).horizontalAdvance(sample);
    QFontMetricsF(TextureItemPainter::nameFont()).horizontalAdvance(sample);
    QFontMetricsF(ViewFonts::sectionHeader(QApplication::font())).horizontalAdvance(sample);
    QFontMetricsF(ViewFonts::caption(QApplication::font())).horizontalAdvance(sample);
    texelforgekit::NameRanks(std::vector<std::string>{"a1", "A2"});
    WindowToolbar::prepareIcons();
}

// The options Qt takes from the command line while its platform starts, known so that they are no mistake
// before it has: those its --help-all lists, in its words, shown when `shown`; the rest never shown.
void addQtOptions(QCommandLineParser& parser, bool shown) {
    const auto flags = shown ? QCommandLineOption::Flags() : QCommandLineOption::HiddenFromHelp;
    const auto add = [&](const char* name, const QString& description, const char* value,
                         QCommandLineOption::Flags optionFlags) {
        QCommandLineOption option(QString::fromLatin1(name), description,
                                  value ? QString::fromLatin1(value) : QString());
        option.setFlags(optionFlags);
        parser.addOption(option);
    };
    const auto qt = [](const char* text) { return QCoreApplication::translate("QGuiApplication", text); };
    add("qmljsdebugger",
        QStringLiteral("Activates the QML/JS debugger with a specified port. The value must be of format "
                       "port:1234[,block]. \"block\" makes the application wait for a connection."),
        "value", flags);
    add("platform",
        qt("QPA plugin. See QGuiApplication documentation for available options for each plugin."),
        "platformName[:options]", flags);
    add("platformpluginpath", qt("Path to the platform plugins."), "path", flags);
    add("platformtheme", qt("Platform theme."), "theme", flags);
    add("plugin", qt("Additional plugins to load, can be specified multiple times."), "plugin", flags);
    add("qwindowgeometry",
        qt("Window geometry for the main window, using the X11-syntax, like 100x100+50+50."), "geometry",
        flags);
    add("qwindowicon", qt("Default window icon."), "icon", flags);
    add("qwindowtitle", qt("Title of the first window."), "title", flags);
    // In our words: Qt's own has a straight apostrophe.
    //: Command-line help of Qt's option -reverse
    add("reverse",
        TexelforgeApp::tr("Sets the application’s layout direction to Qt::RightToLeft (debugging helper)."),
        nullptr, flags);
    add("session", qt("Restores the application from an earlier session."), "session", flags);
    // Taken by the X11 platform and the widgets, never listed.
    for (const char* name : {"display", "name", "visual", "geometry", "title", "icon", "style", "stylesheet"})
        add(name, QString(), "value", QCommandLineOption::HiddenFromHelp);
    for (const char* name : {"testability", "widgetcount", "nograb", "dograb", "sync"})
        add(name, QString(), nullptr, QCommandLineOption::HiddenFromHelp);
}

} // namespace

TexelforgeApp::TexelforgeApp() : TexelforgeApp(programEnvironment()) {}

TexelforgeApp::TexelforgeApp(Environment environment, QObject* parent)
    : QObject(parent), ownPanels_(desktopPanelsUnless(environment.panels)),
      controller_(environment.controller ? *environment.controller : DocumentController::shared()),
      panels_(environment.panels ? *environment.panels : *ownPanels_),
      temporaryFolder_(std::move(environment.temporaryFolder)), singleInstance_(environment.singleInstance),
      instanceFolder_(std::move(environment.instanceFolder)) {
    controller_.setTemporaryFolder(temporaryFolder_);
    MenuBarFocus::keepSelections();
    windows_ = std::make_unique<DocumentWindows>(controller_, openDocuments_, panels_);
    if (environment.recentDocuments) windows_->setRecentDocuments(*environment.recentDocuments);
    // A map's listed WADs open as File ▸ Open does: an open one raised, failures shown.
    ListedWADs::setOpener(
        [windows = QPointer<DocumentWindows>(windows_.get())](const std::filesystem::path& file) {
            if (windows) windows->open({file});
        });
    if (singleInstance_) {
        instance_ = std::make_unique<InstanceServer>();
        instance_->setHandler(InstanceProtocol::openOp, [this](const QJsonObject& request) {
            auto files = InstanceProtocol::openPaths(request);
            // Opening shows windows and alerts: after the answer, not inside the socket's handling.
            QTimer::singleShot(0, this, [this, files = std::move(files)] { openHandedOver(files); });
            return QJsonObject{};
        });
        // texelforge-actions asks before it changes a WAD whether a window has unsaved edits of it.
        instance_->setHandler(InstanceProtocol::documentStateOp,
                              RegistryDocumentStates::handler(openDocuments_));
    }
    // The menus need both controllers: the update controller is made first, the manual's second.
    UpdateController& updates = updates_.get();
    ManualBrowser& manual = manual_.get();
    appWindows_ = std::make_unique<AppWindows>(updates, manual);
    commands_ = std::make_unique<AppCommands>(*windows_, *appWindows_);
    BrowserActions::setExportRunner(&ExportController::run);
    BrowserActions::setContactSheetRunner([](const texelforgekit::ContactSheetOptions& options,
                                             DocumentModel& model, QWidget* window, bool printing) {
        if (printing)
            ContactSheetController::print(options, model, window);
        else
            ContactSheetController::exportSheet(options, model, window);
    });
}

TexelforgeApp::~TexelforgeApp() {
    if (reporting_) InPlaceCopies::setReport({});
    ListedWADs::setOpener({});
    QuickLookController::uninstall();
    // The menus go with the windows, before the actions they show.
    windows_.reset();
    commands_.reset();
    appWindows_.reset();
}

void TexelforgeApp::describeProgram() {
    // The settings' names: organisation "texelforge", application "Texelforge".
    QCoreApplication::setOrganizationName(QStringLiteral("texelforge"));
    QCoreApplication::setApplicationName(QStringLiteral("Texelforge"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TEXELFORGE_VERSION));
}

void TexelforgeApp::describeApplication() {
    describeProgram();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Texelforge"));
    // The windows' icon, and the desktop entry the desktop matches them with (Wayland's application id).
    // The first window goes up with one small picture of the icon, decoded meanwhile on another thread; the
    // rest follows once it is shown.
    QGuiApplication::setDesktopFileName(QStringLiteral("texelforge"));
    AppIcon::setFirstSoon(static_cast<int>(std::ceil(firstIconPoints * qApp->devicePixelRatio())));
    CountedTexts::install();
    ReadableStyle::install();
}

TexelforgeApp::CommandLine TexelforgeApp::readCommandLine(const QStringList& arguments, QTextStream& out,
                                                          QTextStream& err) {
    // `withQt` shows Qt's options in the help, as --help-all does.
    const auto describe = [](QCommandLineParser& parser, bool withQt) {
        // Qt's options take one dash ("-platform xcb"), as its own reading of them does.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        //: Command-line help: what the program does
        parser.setApplicationDescription(tr("Texelforge: texture WADs of Quake, Hexen II and Half-Life."));
        parser.addHelpOption();
        parser.addVersionOption();
        addQtOptions(parser, withQt);
        //: Command-line help: the files the program opens
        parser.addPositionalArgument(QStringLiteral("files"), tr("WAD files to open."), tr("[FILE.wad …]"));
    };
    // The answer on `out`: one it can't take fails, with the system's reason, unless its reader went away.
    const auto answer = [&out, &err](const QString& text) {
        out << text;
        out.flush();
        if (out.status() == QTextStream::Ok) return 0;
        const auto failure = StandardStreams::failureOf(out.device());
        if (failure == std::errc::broken_pipe) StandardStreams::endAsBrokenPipe();
        err << "texelforge: " << FileError(FileError::Kind::standardOutput, {}, failure).errorDescription()
            << '\n';
        err.flush();
        return 1;
    };
    QCommandLineParser parser;
    describe(parser, false);
    CommandLine read;
    if (!parser.parse(arguments)) {
        err << parser.errorText() << "\n\n" << parser.helpText();
        err.flush();
        read.answered = 2;
    } else if (parser.isSet(QStringLiteral("help"))) {
        read.answered = answer(parser.helpText());
    } else if (parser.isSet(QStringLiteral("help-all"))) {
        QCommandLineParser all;
        describe(all, true);
        read.answered = answer(all.helpText());
    } else if (parser.isSet(QStringLiteral("version"))) {
        read.answered = answer(QCoreApplication::applicationName() + QLatin1Char(' ') +
                               QCoreApplication::applicationVersion() + QLatin1Char('\n'));
    } else {
        for (const QString& file : parser.positionalArguments())
            read.files.push_back(Text::toPath(file));
    }
    return read;
}

std::optional<int> TexelforgeApp::answerBeforeStart(int& argc, char** argv) {
    // Only a command line with an option can ask for an answer.
    bool options = false;
    for (int i = 1; i < argc && !options; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") break;
        options = argument.size() > 1 && argument.front() == '-';
    }
    if (!options) return std::nullopt;
    const QCoreApplication program(argc, argv);
    describeProgram();
    CountedTexts::install();
    // Qt's own options are known to the parser and left to the platform's start; any other mistake is
    // answered here, without a display.
    StandardStreams::Output output;
    QTextStream out(&output);
    QTextStream err(stderr);
    return readCommandLine(QCoreApplication::arguments(), out, err).answered;
}

int TexelforgeApp::run(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    if (const auto answered = start(arguments, out, err)) return *answered;
    return QCoreApplication::exec();
}

std::optional<int> TexelforgeApp::start(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const auto read = readCommandLine(arguments, out, err);
    if (read.answered) return read.answered;
    const auto& files = read.files;

    // 1. The update and manual controllers are made the first time they are asked for (Lazy): by the menus.
    // 2. The registry of open documents exists already: one for the whole run.
    // 3. The automation socket: a running instance takes this launch's files, else this one serves the
    //    next launches and texelforge-actions, over the registry.
    if (instance_ && handOverOrServe(files, err)) return 0;
    // 4. The preview controller is handed the registry, and the browsers reach it from now on.
    QuickLookController::install(openDocuments_, commands_->textureItems().quickLook());
    // 5.
    PerformanceLog::event("app_launched");
    // 6.
    SaveFiles::startCleaning(temporaryFolder_);
    LumpPromiseWriter::startCleaning(temporaryFolder_);
    StagingCleanup::atStart(temporaryFolder_);
    // A save that makes another program's cut-short one stale says where that one's copy went.
    InPlaceCopies::setReport(
        [windows = QPointer<DocumentWindows>(windows_.get())](const InPlaceCopies::Outcome& outcome) {
            QMetaObject::invokeMethod(
                qApp,
                [windows, message = outcome.message()] {
                    if (windows)
                        windows->panels().showError(FocusedDocument::activeWindow(), message, QString());
                },
                Qt::QueuedConnection);
        });
    reporting_ = true;
    // Before the files are read: one that an interrupted save left half written is whole again first. Off
    // this thread, which a file another program keeps locked would hold up; what it did is said with the
    // files, or once it is done when there are none. Where the state folder holds no write in place at all
    // (and could be listed), the files are read at once, while this thread prepares their window.
    int unlisted = 0;
    const bool waitForRecovery =
        !files.empty() && (!StateFolder::entries(InPlaceEntry::prefix, &unlisted).empty() || unlisted != 0);
    if (!waitForRecovery) openHandedOver(files);
    runInBackgroundWithOutcome(
        WorkQueues::userInitiated(), QPointer<TexelforgeApp>(this), [] { return InPlaceCopies::recover(); },
        [this, files, waitForRecovery](BackgroundOutcome<std::vector<InPlaceCopies::Outcome>> outcome) {
            // What went wrong is left for the next start; the files' own recovery then comes before they
            // are read.
            const auto* done = std::get_if<0>(&outcome);
            auto recovered = done ? InPlaceCopies::said(*done) : std::vector<QString>();
            // As openHandedOver() does, but what was just looked at isn't looked at again.
            if (waitForRecovery)
                return windows_->open(files, std::move(recovered),
                                      done ? DocumentWindows::CutShortSaves::finishedJustNow
                                           : DocumentWindows::CutShortSaves::finishFirst);
            for (const QString& note : recovered)
                panels_.showError(FocusedDocument::activeWindow(), note, QString());
        });
    if (!files.empty()) {
        // Once the read has its thread.
        startPaintingThreads();
        prepareThisThreadForWindows();
    }
    AppIcon::completeLater();
    loadImagePluginsLater();
    return std::nullopt;
}

bool TexelforgeApp::handOverOrServe(const std::vector<std::filesystem::path>& files, QTextStream& err) {
    // Relative names are the sender's: resolved against its folder before they leave. Without one they
    // stay relative, and the instance refuses them.
    std::error_code noFolder;
    const auto folder = std::filesystem::current_path(noFolder);
    const auto request = InstanceProtocol::openRequest(files, noFolder ? std::filesystem::path() : folder);
    const auto started = instanceFolder_.empty()
                             ? SingleInstance::start(*instance_, request)
                             : SingleInstance::start(*instance_, instanceFolder_, request);
    switch (started.outcome) {
    case SingleInstance::Start::Outcome::handedOver:
        instance_.reset();
        return true;
    case SingleInstance::Start::Outcome::serving:
        return false;
    case SingleInstance::Start::Outcome::alone:
        break;
    }
    // The user still gets the windows, from this process.
    err << "texelforge: " << started.message << '\n';
    err.flush();
    instance_.reset();
    return false;
}

void TexelforgeApp::openHandedOver(const std::vector<std::filesystem::path>& files,
                                   std::vector<QString> notes) {
    // File ▸ Open's way: in order, an open file's window raised, the last one in front. The notes come after
    // the windows, so that none opened later hides them.
    if (!files.empty()) return windows_->open(files, std::move(notes));
    windows_->newDocument();
    for (const QString& note : notes)
        panels_.showError(FocusedDocument::activeWindow(), note, QString());
}

} // namespace texelforge
