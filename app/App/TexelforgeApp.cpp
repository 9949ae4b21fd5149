#include "App/TexelforgeApp.h"

#include "App/DesktopPanels.h"
#include "App/PerformanceLog.h"
#include "Document/DocumentController.h"
#include "Platform/Text.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

#include <vector>

#ifndef TEXELFORGE_VERSION
#define TEXELFORGE_VERSION "0"
#endif

namespace texelforge {

namespace {

std::unique_ptr<Panels> desktopPanelsUnless(Panels* given) {
    if (given) return nullptr;
    return std::make_unique<DesktopPanels>();
}

} // namespace

TexelforgeApp::TexelforgeApp() : TexelforgeApp(Environment{}) {}

TexelforgeApp::TexelforgeApp(Environment environment, QObject* parent)
    : QObject(parent), ownPanels_(desktopPanelsUnless(environment.panels)),
      controller_(environment.controller ? *environment.controller : DocumentController::shared()),
      panels_(environment.panels ? *environment.panels : *ownPanels_),
      temporaryFolder_(std::move(environment.temporaryFolder)) {
    controller_.setTemporaryFolder(temporaryFolder_);
    windows_ = std::make_unique<DocumentWindows>(controller_, openDocuments_, panels_);
    commands_ = std::make_unique<AppCommands>(*windows_);
}

TexelforgeApp::~TexelforgeApp() {
    // The menus go with the windows, before the actions they show.
    windows_.reset();
    commands_.reset();
}

void TexelforgeApp::describeApplication() {
    // The settings' names: organisation "texelforge", application "Texelforge".
    QCoreApplication::setOrganizationName(QStringLiteral("texelforge"));
    QCoreApplication::setApplicationName(QStringLiteral("Texelforge"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TEXELFORGE_VERSION));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Texelforge"));
}

int TexelforgeApp::run(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    if (const auto answered = start(arguments, out, err)) return *answered;
    return QCoreApplication::exec();
}

std::optional<int> TexelforgeApp::start(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QCommandLineParser parser;
    //: Command-line help: what the program does
    parser.setApplicationDescription(tr("Texelforge: texture WADs of Quake, Hexen II and Half-Life."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    //: Command-line help: the files the program opens
    parser.addPositionalArgument(QStringLiteral("files"), tr("WAD files to open."), tr("[FILE.wad …]"));
    if (!parser.parse(arguments)) {
        err << parser.errorText() << "\n\n" << parser.helpText();
        err.flush();
        return 2;
    }
    if (parser.isSet(help)) {
        out << parser.helpText();
        out.flush();
        return 0;
    }
    if (parser.isSet(version)) {
        out << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion() << '\n';
        out.flush();
        return 0;
    }

    // 1. The update and manual controllers are made the first time they are asked for (Lazy), not here.
    // 2. The registry of open documents exists already: one for the whole run.
    // 3. The automation socket (a second launch, texelforge-actions) listens here, over the registry.
    // 4. The preview controller is handed the registry here.
    // 5.
    PerformanceLog::event("app_launched");
    // 6.
    SaveFiles::startCleaning(temporaryFolder_);

    std::vector<std::filesystem::path> files;
    for (const QString& file : parser.positionalArguments())
        files.push_back(Text::toPath(file));
    if (files.empty())
        windows_->newDocument();
    else
        windows_->open(files);
    return std::nullopt;
}

} // namespace texelforge
