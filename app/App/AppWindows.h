#pragma once
// The application's windows besides the documents: the manual window (made the first time it is asked
// for, then kept with its page and history), the settings window (one at a time, not modal, made afresh
// from what is stored each time it opens) and About. Main thread only; throws nothing.

#include "Manual/ManualPage.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QMessageBox;
class QWidget;

namespace texelforge {

class ManualBrowser;
class ManualWindow;
class SettingsView;
class UpdateController;

class AppWindows : public QObject {
    Q_OBJECT

public:
    AppWindows(UpdateController& updates, ManualBrowser& manual, QObject* parent = nullptr);
    ~AppWindows() override;

    UpdateController& updates() const { return updates_; }
    ManualBrowser& manual() const { return manual_; }

    // The Help items: the page first, then the manual window, shown and raised.
    void showManual(ManualPage page);
    // Null until the manual was first shown.
    ManualWindow* manualWindow() const { return manualWindow_.get(); }

    // The settings window, or the one already open raised.
    void showSettings();
    // Null while none is open.
    SettingsView* settingsWindow() const;

    // About Texelforge: the name, the version and the licences; the one already open is raised.
    void showAbout();
    QMessageBox* aboutBox() const;

private:
    static void bringForward(QWidget& window);

    UpdateController& updates_;
    ManualBrowser& manual_;
    std::unique_ptr<ManualWindow> manualWindow_;
    QPointer<SettingsView> settings_;
    QPointer<QMessageBox> about_;
};

} // namespace texelforge
