#include "Style/FullAppIcon.h"

#include "Style/AppIcon.h"
#include "Support/WorkQueues.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <vector>

namespace texelforge::FullAppIcon {

void installLater() {
    QTimer::singleShot(0, qApp, [] {
        // The name the desktop entries give as their Icon. Themes are looked up on the main thread; only
        // the built-in pictures are worth reading elsewhere.
        const QString name = QStringLiteral("texelforge");
        if (QIcon::hasThemeIcon(name)) {
            QGuiApplication::setWindowIcon(QIcon::fromTheme(name));
            return;
        }
        QtConcurrent::run(&WorkQueues::utility(), [] {
            std::vector<QImage> pictures;
            for (const int side : AppIcon::sizes())
                pictures.emplace_back(AppIcon::picturePath(side));
            return pictures;
        }).then(qApp, [](const std::vector<QImage>& pictures) {
            QIcon full;
            for (const QImage& picture : pictures)
                if (!picture.isNull()) full.addPixmap(QPixmap::fromImage(picture));
            if (!full.isNull()) QGuiApplication::setWindowIcon(full);
        });
    });
}

} // namespace texelforge::FullAppIcon
