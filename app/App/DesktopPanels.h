#pragma once
// The panels as the desktop shows them: QFileDialog and QMessageBox, window-modal on their window (opened
// with open(), never exec()), application-modal without one. Main thread only; throws nothing.

#include "App/Panels.h"

#include <QCoreApplication>

namespace texelforge {

class DesktopPanels : public Panels {
    Q_DECLARE_TR_FUNCTIONS(DesktopPanels)

public:
    void chooseFilesToOpen(QWidget* parent,
                           std::function<void(std::vector<std::filesystem::path>)> done) override;
    void chooseMapsForNewWAD(std::function<void(std::vector<std::filesystem::path>)> done) override;
    void chooseSaveFile(QWidget& window, const std::filesystem::path& suggested,
                        std::function<void(std::optional<std::filesystem::path>)> done) override;
    void askToSaveChanges(QWidget& window, const QString& documentName,
                          std::function<void(UnsavedChangesAnswer)> done) override;
    void askAboutChangedFile(QWidget& window, const QString& documentName,
                             std::function<void(ChangedFileAnswer)> done) override;
    void askAboutUnfinishedFile(QWidget& window, const QString& text,
                                std::function<void(bool)> done) override;
    std::function<void()> showSaveWaiting(QWidget& window, const QString& documentName,
                                          std::function<void()> stop) override;
    void askToRevert(QWidget& window, const QString& documentName, std::function<void(bool)> done) override;
    void showError(QWidget* parent, const QString& text, const QString& informativeText) override;

    // The name filters of the open and save panels.
    static QStringList wadFilters();
    static QStringList compiledMapFilters();
};

} // namespace texelforge
