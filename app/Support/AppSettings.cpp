#include "Support/AppSettings.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>

#include <atomic>

namespace texelforge::AppSettings {

namespace {

// The store once made; it is never destroyed, so nothing writes it at exit unless told to.
std::atomic<SettingsStore*> made{nullptr};

void syncIfMade() {
    if (auto* store = made.load()) store->sync();
}

// Each application object, when it is made: a program that quits, or closes its last window, right after
// changing a setting leaves no event loop to write it.
void writeAtTheEnd() {
    auto* application = QCoreApplication::instance();
    QObject::connect(application, &QCoreApplication::aboutToQuit, application, syncIfMade);
    if (auto* gui = qobject_cast<QGuiApplication*>(application))
        QObject::connect(gui, &QGuiApplication::lastWindowClosed, gui, syncIfMade);
}
Q_COREAPP_STARTUP_FUNCTION(writeAtTheEnd)

} // namespace

SettingsStore& store() {
    static SettingsStore* const shared = [] {
        auto* store = new SettingsStore(
            std::make_unique<QSettings>(QStringLiteral("texelforge"), QStringLiteral("Texelforge")));
        // Listeners expect the store on the main thread, whoever touched it first; its QSettings goes along.
        if (auto* application = QCoreApplication::instance();
            application && store->thread() != application->thread())
            store->moveToThread(application->thread());
        made.store(store);
        return store;
    }();
    return *shared;
}

void flush() {
    store().sync();
}

radidu::GameProfileRegistry::ProfilePointer defaultGame() {
    const auto& registry = radidu::GameProfileRegistry::standard();
    const QVariant stored = store().value(Keys::defaultGame);
    if (stored.typeId() == QMetaType::QString) {
        if (auto profile = registry.profile(stored.toString().toStdString())) return profile;
    }
    return registry.defaultProfile();
}

double thumbnailSize() {
    return store().doubleValue(Keys::thumbnailSize, 96);
}

bool groupAnimations() {
    return store().boolValue(Keys::groupAnimations, false);
}

QString browserLayout() {
    const QString layout = store().stringValue(Keys::browserLayout, QStringLiteral("grid"));
    return layout == QLatin1String("list") ? layout : QStringLiteral("grid");
}

bool includeBetaVersions() {
    return store().boolValue(Keys::includeBetaVersions, false);
}

} // namespace texelforge::AppSettings
