#include "CountedTexts.h"

#include <QCoreApplication>
#include <QTranslator>

namespace texelforge::CountedTexts {

namespace {
const QString installedName = QStringLiteral("texelforgeCountedTexts");
} // namespace

bool install() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return false;
    if (application->findChild<QTranslator*>(installedName, Qt::FindDirectChildrenOnly)) return true;
    // Owned by the application, so it is there as long as texts are looked up.
    auto* translator = new QTranslator(application);
    translator->setObjectName(installedName);
    if (!translator->load(QStringLiteral(":/translations/texelforge_en.qm")) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

} // namespace texelforge::CountedTexts
