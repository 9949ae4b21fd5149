#include "App/DesktopPanels.h"

#include "Import/MapImport.h"
#include "Platform/Text.h"
#include "Support/ContentType.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>

namespace texelforge {

namespace {

QMessageBox* makeAlert(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                       const QString& informativeText) {
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(icon);
    box->setWindowTitle(QGuiApplication::applicationDisplayName());
    box->setText(text);
    box->setInformativeText(informativeText);
    return box;
}

// A panel that opens existing files of the filters; `done` gets the files chosen, none when cancelled.
QFileDialog* makeOpenPanel(QWidget* parent, const QString& title, const QStringList& filters,
                           std::function<void(std::vector<std::filesystem::path>)> done) {
    auto* dialog = new QFileDialog(parent, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilters(filters);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        std::vector<std::filesystem::path> files;
        if (result == QDialog::Accepted) {
            for (const QString& file : dialog->selectedFiles())
                files.push_back(Text::toPath(file));
        }
        done(std::move(files));
    });
    return dialog;
}

// A warning with a button that does what it names and Cancel; `done(true)` for the first. Escape cancels,
// and so does Return where the action isn't the default.
void askToConfirm(QWidget& window, const QString& text, const QString& informativeText, const QString& action,
                  bool actionIsDefault, std::function<void(bool)> done) {
    QMessageBox* box = makeAlert(&window, QMessageBox::Warning, text, informativeText);
    QPushButton* confirm = box->addButton(action, QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(actionIsDefault ? confirm : cancel);
    box->setEscapeButton(cancel);
    QObject::connect(box, &QDialog::finished, box,
                     [box, confirm, done = std::move(done)] { done(box->clickedButton() == confirm); });
    box->open();
}

} // namespace

QStringList DesktopPanels::wadFilters() {
    return {tr("WAD files (*.wad)"), tr("All files (*)")};
}

void DesktopPanels::chooseFilesToOpen(QWidget* parent,
                                      std::function<void(std::vector<std::filesystem::path>)> done) {
    //: Title of the open panel
    makeOpenPanel(parent, tr("Open"), wadFilters(), std::move(done))->open();
}

QStringList DesktopPanels::compiledMapFilters() {
    // Ours first: the system need not know our types.
    const QMimeDatabase database;
    QStringList patterns;
    for (const QString& name : MapImport::mapTypes()) {
        const ContentType* ours = ContentType::withMimeType(name);
        const QStringList suffixes = ours ? ours->suffixes : database.mimeTypeForName(name).suffixes();
        for (const QString& suffix : suffixes) {
            const QString pattern = QStringLiteral("*.") + suffix;
            if (!patterns.contains(pattern)) patterns.push_back(pattern);
        }
    }
    //: File type filter of the open panel of File ▸ New from BSP…
    return {tr("Compiled Maps (%1)").arg(patterns.join(QLatin1Char(' ')))};
}

void DesktopPanels::chooseMapsForNewWAD(std::function<void(std::vector<std::filesystem::path>)> done) {
    //: Message of the open panel of File ▸ New from BSP…
    QFileDialog* dialog = makeOpenPanel(nullptr, tr("Choose maps whose textures make up the new WAD."),
                                        compiledMapFilters(), std::move(done));
    //: Button of the open panel of File ▸ New from BSP…
    dialog->setLabelText(QFileDialog::Accept, tr("Create"));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
}

void DesktopPanels::chooseSaveFile(QWidget& window, const std::filesystem::path& suggested,
                                   std::function<void(std::optional<std::filesystem::path>)> done) {
    //: Title of the save panel
    auto* dialog = new QFileDialog(&window, tr("Save As"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(wadFilters());
    dialog->setDefaultSuffix(QStringLiteral("wad"));
    // A new WAD is saved where documents live, never in whatever folder the program was started from.
    if (suggested.has_parent_path())
        dialog->setDirectory(Text::fromPath(suggested.parent_path()));
    else
        dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->selectFile(Text::fromPath(suggested.filename()));
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result != QDialog::Accepted || files.isEmpty()) return done(std::nullopt);
        done(Text::toPath(files.front()));
    });
    dialog->open();
}

void DesktopPanels::askToSaveChanges(QWidget& window, const QString& documentName,
                                     std::function<void(UnsavedChangesAnswer)> done) {
    QMessageBox* box =
        makeAlert(&window, QMessageBox::Warning,
                  //: Alert when a document with unsaved changes closes
                  tr("Do you want to save the changes made to the document “%1”?").arg(documentName),
                  tr("Your changes will be lost if you don’t save them."));
    QPushButton* save = box->addButton(QMessageBox::Save);
    QPushButton* dontSave = box->addButton(QMessageBox::Discard);
    //: Button of the unsaved-changes alert; Alt+D, as the desktops give it
    dontSave->setText(tr("&Don’t Save"));
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(save);
    box->setEscapeButton(cancel);
    QObject::connect(box, &QDialog::finished, box, [box, save, dontSave, done = std::move(done)] {
        const QAbstractButton* clicked = box->clickedButton();
        done(clicked == save       ? UnsavedChangesAnswer::save
             : clicked == dontSave ? UnsavedChangesAnswer::dontSave
                                   : UnsavedChangesAnswer::cancel);
    });
    box->open();
}

void DesktopPanels::askAboutChangedFile(QWidget& window, const QString& documentName,
                                        std::function<void(ChangedFileAnswer)> done) {
    QMessageBox* box =
        makeAlert(&window, QMessageBox::Warning,
                  //: Alert before saving over a file that another program changed
                  tr("“%1” was changed by another application.").arg(documentName),
                  tr("Saving replaces what the other application wrote with this window’s version."));
    //: Button of the changed-file alert
    QPushButton* save = box->addButton(tr("Save Anyway"), QMessageBox::DestructiveRole);
    //: Button of the changed-file alert
    QPushButton* revert = box->addButton(tr("Revert to the File on Disk"), QMessageBox::ActionRole);
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    // Nothing is lost by a Return pressed without reading.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    QObject::connect(box, &QDialog::finished, box, [box, save, revert, done = std::move(done)] {
        const QAbstractButton* clicked = box->clickedButton();
        done(clicked == save     ? ChangedFileAnswer::saveAnyway
             : clicked == revert ? ChangedFileAnswer::revert
                                 : ChangedFileAnswer::cancel);
    });
    box->open();
}

void DesktopPanels::askAboutUnfinishedFile(QWidget& window, const QString& text,
                                           std::function<void(bool)> done) {
    askToConfirm(window, text,
                 //: Alert before saving over a file that another program's interrupted save left unfinished
                 tr("Saving replaces it with this window’s version."),
                 //: Button of the alert before saving over an unfinished file
                 tr("Save Anyway"), false, std::move(done));
}

std::function<void()> DesktopPanels::showSaveWaiting(QWidget& window, const QString& documentName,
                                                     std::function<void()> stop) {
    QMessageBox* box = makeAlert(&window, QMessageBox::Information,
                                 //: Notice while a save waits for another program that writes the same file
                                 tr("Another program is writing “%1”.").arg(documentName),
                                 tr("Texelforge will save it as soon as that program is done."));
    //: Button of the notice while a save waits for another program
    QPushButton* stopButton = box->addButton(tr("Stop Waiting"), QMessageBox::RejectRole);
    box->setDefaultButton(stopButton);
    box->setEscapeButton(stopButton);
    const auto over = std::make_shared<bool>(false);
    QObject::connect(box, &QDialog::finished, box, [over, stop = std::move(stop)] {
        if (!*over) stop();
    });
    box->open();
    return [over, box = QPointer<QMessageBox>(box)] {
        *over = true;
        if (box) box->done(QDialog::Accepted);
    };
}

void DesktopPanels::askToRevert(QWidget& window, const QString& documentName,
                                std::function<void(bool)> done) {
    askToConfirm(window,
                 //: Alert before Revert to Saved
                 tr("Do you want to revert to the most recently saved version of the document “%1”?")
                     .arg(documentName),
                 tr("Your current changes will be lost."),
                 //: Button of the revert alert
                 tr("Revert"), true, std::move(done));
}

void DesktopPanels::showError(QWidget* parent, const QString& text, const QString& informativeText) {
    QMessageBox* box = makeAlert(parent, QMessageBox::Warning, text, informativeText);
    box->setStandardButtons(QMessageBox::Ok);
    box->open();
}

} // namespace texelforge
