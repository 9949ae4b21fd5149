/*
 * Gives the application's settings: one SettingsStore shared by every caller, and readers that
 * turn stored values into typed values, with a fixed default whenever nothing valid is stored.
 */
#include "App/AppSettings.h"

#include "Platform/Text.h"

#include <QCoreApplication>
#include <QThread>

namespace texelforge::AppSettings {

SettingsStore& store() {
    // A function-local static is made once, even when several threads race to be first, and is
    // never deleted, so it lives until the process exits. It only moves to the main thread if an
    // application already exists.
    static SettingsStore* const shared = [] {
        auto* made = new SettingsStore(
            std::make_unique<QSettings>(QStringLiteral("texelforge"), QStringLiteral("Texelforge")));
        // Listeners expect the store on the main thread, whoever touched it first.
        if (auto* application = QCoreApplication::instance();
            application && made->thread() != application->thread())
            made->moveToThread(application->thread());
        return made;
    }();
    return *shared;
}

radidu::GameProfileRegistry::ProfilePointer defaultGame() {
    const auto& registry = radidu::GameProfileRegistry::standard();
    const QVariant stored = store().value(Keys::defaultGame);
    // Only a string naming a known profile is used; any other type, or an unknown name, falls back
    // to the registry's default.
    if (stored.typeId() == QMetaType::QString) {
        if (auto profile = registry.profile(Text::toUTF8(stored.toString()))) return profile;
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
    // Any stored value other than "list", including a mistyped one, gives "grid".
    const QString layout = store().stringValue(Keys::browserLayout, QStringLiteral("grid"));
    return layout == QLatin1String("list") ? layout : QStringLiteral("grid");
}

bool includeBetaVersions() {
    return store().boolValue(Keys::includeBetaVersions, false);
}

} // namespace texelforge::AppSettings
