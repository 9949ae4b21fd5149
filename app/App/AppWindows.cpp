/*
 * Opens and raises the windows besides the documents: the manual, settings and About. Settings and
 * About are made on demand with WA_DeleteOnClose and held by QPointer, which turns null once they
 * close, so the next request makes a fresh one. The manual window is kept in a unique_ptr for this
 * object's whole life.
 */
#include "App/AppWindows.h"

#include "Manual/ManualBrowser.h"
#include "Manual/ManualWindow.h"
#include "Settings/SettingsView.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace texelforge {

AppWindows::AppWindows(UpdateController& updates, ManualBrowser& manual, QObject* parent)
    : QObject(parent), updates_(updates), manual_(manual) {}

// Deletes settings and About if they are still open; a closed one's pointer is already null, and
// deleting null does nothing.
AppWindows::~AppWindows() {
    delete settings_.data();
    delete about_.data();
}

SettingsView* AppWindows::settingsWindow() const {
    return settings_.data();
}

QMessageBox* AppWindows::aboutBox() const {
    return about_.data();
}

// Show, raise and activate, so an open window is brought to the front just as a new one is.
void AppWindows::bringForward(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

void AppWindows::showManual(ManualPage page) {
    // The page is set before the window is made or shown, so it opens on the page asked for.
    manual_.show(page);
    if (!manualWindow_) manualWindow_ = std::make_unique<ManualWindow>(manual_);
    bringForward(*manualWindow_);
}

void AppWindows::showSettings() {
    if (!settings_) {
        settings_ = new SettingsView(updates_);
        settings_->setAttribute(Qt::WA_DeleteOnClose);
    }
    bringForward(*settings_);
}

void AppWindows::showAbout() {
    if (!about_) {
        about_ = new QMessageBox();
        about_->setAttribute(Qt::WA_DeleteOnClose);
        about_->setObjectName(QStringLiteral("about"));
        about_->setWindowModality(Qt::NonModal);
        //: Title of the About window
        about_->setWindowTitle(tr("About Texelforge"));
        about_->setTextFormat(Qt::RichText);
        //: About window: the program's name over its version
        about_->setText(tr("<h3>Texelforge</h3><p>Version %1</p>")
                            .arg(QCoreApplication::applicationVersion().toHtmlEscaped()));
        //: About window: what the program is for, and the licences
        about_->setInformativeText(
            tr("Texture WADs of Quake, Hexen II and Half-Life.\n\nTexelforge uses Qt, ICU, libheif, "
               "nlohmann-json and xxHash under their own licences; Help ▸ Licenses & Acknowledgements lists "
               "them."));
        about_->setStandardButtons(QMessageBox::Ok);
    }
    bringForward(*about_);
}

} // namespace texelforge
