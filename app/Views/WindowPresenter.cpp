/*
 * Presents, one at a time, the dialog for the first model property that asks for one, and records
 * which presentation and which item it shows. refresh runs step in a loop guarded by refreshing_
 * and pending_, so changes signalled during a look or a close cause one more look instead of
 * reentering. step keeps the open dialog, closes it when its property is cleared or its item
 * changes, or makes and opens the next asked dialog. finished handles each close: it clears the
 * model property of the item shown, then looks again.
 */
#include "Views/WindowPresenter.h"

#include "ContactSheet/ContactSheetRequest.h"
#include "ContactSheet/ContactSheetSheet.h"
#include "Document/DocumentModel.h"
#include "Import/ImportSession.h"
#include "Import/ImportSheet.h"
#include "Transfer/ExportProgress.h"
#include "Views/ConflictSheet.h"
#include "Views/ExportProgressView.h"
#include "Views/ImportPanel.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace texelforge {

namespace {

// step presents the first asked entry of this list only while nothing is open. An open dialog is
// not displaced when an earlier entry becomes asked.
constexpr WindowPresenter::Presentation order[] = {
    WindowPresenter::Presentation::importSheet,    WindowPresenter::Presentation::openPanel,
    WindowPresenter::Presentation::importAlert,    WindowPresenter::Presentation::mapNoteAlert,
    WindowPresenter::Presentation::conflictSheet,  WindowPresenter::Presentation::contactSheet,
    WindowPresenter::Presentation::exportProgress,
};

// Each alert has one OK button that is both the default and the escape button, so Enter and Escape
// end it the same way. Plain-text format keeps model text from being read as markup.
QMessageBox* makeAlert(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                       const QString& informativeText = QString()) {
    auto* box = new QMessageBox(parent);
    box->setIcon(icon);
    box->setWindowTitle(QGuiApplication::applicationDisplayName());
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setInformativeText(informativeText);
    QPushButton* ok = box->addButton(QMessageBox::Ok);
    //: The button of the window's alerts
    ok->setText(WindowPresenter::tr("OK"));
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    return box;
}

} // namespace

WindowPresenter::Sheets WindowPresenter::windowSheets() {
    Sheets sheets;
    // The cast gives the lambda a QDialog* return type to match the maker's signature.
    sheets.importSheet = [](DocumentModel& model, std::shared_ptr<ImportSession> session, QWidget* parent) {
        return static_cast<QDialog*>(new ImportSheet(model, std::move(session), parent));
    };
    sheets.contactSheet = [](DocumentModel& model, const ContactSheetRequest& request,
                             QWidget* parent) -> QDialog* {
        return new ContactSheetSheet(model, request, parent);
    };
    sheets.exportProgress = [](DocumentModel&, std::shared_ptr<ExportProgress> progress,
                               QWidget* parent) -> QDialog* {
        return new ExportProgressView(std::move(progress), parent);
    };
    sheets.exportProgressShown = [](const ExportProgress& progress) { return progress.isShown(); };
    sheets.cancelExport = [](ExportProgress& progress) { progress.cancel(); };
    return sheets;
}

WindowPresenter::WindowPresenter(DocumentModel& model, QWidget& window, Sheets sheets)
    : QObject(&window), model_(model), window_(&window), sheets_(std::move(sheets)) {
    // Any of these properties changing leads to one more look.
    for (const auto signal :
         {&DocumentModel::importSessionChanged, &DocumentModel::importPanelPresentedChanged,
          &DocumentModel::replaceImageRequestChanged, &DocumentModel::importAlertChanged,
          &DocumentModel::mapNoteChanged, &DocumentModel::pendingInsertionChanged,
          &DocumentModel::contactSheetRequestChanged, &DocumentModel::exportProgressChanged})
        connect(&model_, signal, this, &WindowPresenter::refresh);
    // An export's sheet asks to be shown only once the export has run for a while.
    connect(&model_, &DocumentModel::exportProgressChanged, this, [this] {
        // UniqueConnection stops repeated exportProgressChanged signals for the same progress
        // object from connecting isShownChanged twice.
        if (const auto& progress = model_.exportProgress())
            connect(progress.get(), &ExportProgress::isShownChanged, this, &WindowPresenter::refresh,
                    Qt::UniqueConnection);
    });
    // Nothing is presented before the window is on screen.
    window.installEventFilter(this);
    // This does nothing while the window is hidden; the Show filter schedules the first real look.
    refresh();
}

WindowPresenter::~WindowPresenter() {
    // The dialog goes with the window; its end must not reach back into a presenter being destroyed.
    if (dialog_) disconnect(dialog_, nullptr, this, nullptr);
}

bool WindowPresenter::isAsked(Presentation presentation) const {
    switch (presentation) {
    case Presentation::importSheet:
        return model_.importSession() != nullptr;
    case Presentation::openPanel:
        return model_.isImportPanelPresented() || model_.replaceImageRequest().has_value();
    case Presentation::importAlert:
        return model_.importAlert().has_value();
    case Presentation::mapNoteAlert:
        return model_.mapNote().has_value();
    case Presentation::conflictSheet:
        return model_.pendingInsertion().has_value();
    case Presentation::contactSheet:
        return model_.contactSheetRequest().has_value();
    case Presentation::exportProgress:
        // Without an exportProgressShown maker, an export is never presented.
        return model_.exportProgress() && sheets_.exportProgressShown &&
               sheets_.exportProgressShown(*model_.exportProgress());
    }
    return false;
}

// openPanel and importAlert have no item. Their nullopt always equals the stored nullopt, so only
// isAsked decides whether they stay.
WindowPresenter::Item WindowPresenter::itemOf(Presentation presentation) const {
    switch (presentation) {
    case Presentation::importSheet:
        if (const auto& session = model_.importSession()) return session->id();
        break;
    case Presentation::mapNoteAlert:
        if (const auto& note = model_.mapNote()) return note->id;
        break;
    case Presentation::conflictSheet:
        if (const auto& pending = model_.pendingInsertion()) return pending->id;
        break;
    case Presentation::contactSheet:
        if (const auto& request = model_.contactSheetRequest()) return request->id;
        break;
    case Presentation::exportProgress:
        // The export is identified by its progress object's address, so a new export object counts
        // as a new item.
        if (const auto& progress = model_.exportProgress()) return static_cast<const void*>(progress.get());
        break;
    case Presentation::openPanel:
    case Presentation::importAlert:
        break;
    }
    return std::nullopt;
}

// Called only after isAsked returned true, so the optionals dereferenced below hold values. A
// maker that returns nullptr makes step try the next presentation.
QDialog* WindowPresenter::make(Presentation presentation) {
    QWidget* parent = window_;
    switch (presentation) {
    case Presentation::importSheet:
        return sheets_.importSheet ? sheets_.importSheet(model_, model_.importSession(), parent) : nullptr;
    case Presentation::openPanel:
        // A pending replace request opens the panel for replacing; otherwise it opens for
        // importing.
        return new ImportPanel(model_.replaceImageRequest() ? ImportPanel::Purpose::replace
                                                            : ImportPanel::Purpose::import,
                               parent);
    case Presentation::importAlert:
        return makeAlert(parent, QMessageBox::Warning, *model_.importAlert());
    case Presentation::mapNoteAlert:
        return makeAlert(parent, QMessageBox::Information, model_.mapNote()->title,
                         model_.mapNote()->message);
    case Presentation::conflictSheet:
        return new ConflictSheet(model_, parent);
    case Presentation::contactSheet:
        return sheets_.contactSheet ? sheets_.contactSheet(model_, *model_.contactSheetRequest(), parent)
                                    : nullptr;
    case Presentation::exportProgress:
        if (!sheets_.exportProgress) return nullptr;
        if (QDialog* dialog = sheets_.exportProgress(model_, model_.exportProgress(), parent)) {
            // Escape and the close button cancel the export instead of closing its sheet.
            dialog->installEventFilter(this);
            return dialog;
        }
        return nullptr;
    }
    return nullptr;
}

void WindowPresenter::refresh() {
    // A refresh during a look or a close is not run nested; it marks one more pass for the outer
    // loop.
    if (refreshing_) {
        pending_ = true;
        return;
    }
    refreshing_ = true;
    // Each pass is one step. The loop continues while steps set pending_, for example a close
    // followed by the presentation of the next asked item.
    do {
        pending_ = false;
        step();
    } while (pending_);
    refreshing_ = false;
}

void WindowPresenter::step() {
    // window_ is a QPointer, so it is null once the window is destroyed.
    if (!window_ || !window_->isVisible()) return;
    if (dialog_ && current_) {
        // Same presentation, still asked, same item: the dialog stays open, and only the import
        // alert's text may change.
        if (isAsked(*current_) && itemOf(*current_) == item_) {
            updateAlert();
            return;
        }
        // Cleared, or replaced by another item: this one closes, and the next look presents what is asked.
        QPointer<QDialog> closing = dialog_;
        closing->done(QDialog::Rejected);
        // done normally reaches finished through the QDialog::finished connection, which clears
        // dialog_. If dialog_ still points at it, finished is called directly. Its own check keeps
        // the close from being handled twice.
        if (closing && dialog_ == closing) finished(*current_, item_, closing, QDialog::Rejected);
        // Makes the refresh loop look again so that what is asked now gets presented.
        pending_ = true;
        return;
    }
    for (const Presentation presentation : order) {
        if (!isAsked(presentation)) continue;
        if (QDialog* dialog = make(presentation)) {
            present(presentation, dialog);
            return;
        }
    }
}

void WindowPresenter::present(Presentation presentation, QDialog* dialog) {
    current_ = presentation;
    item_ = itemOf(presentation);
    dialog_ = dialog;
    // The lambda captures the presentation, item and dialog by value, so finished can tell this
    // dialog's end from that of a dialog replaced later.
    connect(dialog, &QDialog::finished, this, [this, presentation, item = item_, dialog](int result) {
        finished(presentation, item, dialog, result);
    });
    // open() shows the dialog window-modally and returns at once; its result comes later through
    // finished.
    dialog->open();
}

void WindowPresenter::updateAlert() {
    // The import alert has no item, so a new text while it is open changes the box in place
    // instead of reopening it.
    auto* box = qobject_cast<QMessageBox*>(dialog_.data());
    if (box && current_ == Presentation::importAlert && model_.importAlert() &&
        box->text() != *model_.importAlert())
        box->setText(*model_.importAlert());
}

void WindowPresenter::finished(Presentation presentation, Item item, QDialog* dialog, int result) {
    // Ignores the end of a dialog that is no longer the current one.
    if (dialog_ != dialog) return;
    current_.reset();
    item_.reset();
    dialog_ = nullptr;
    // Disconnecting before deleteLater keeps this dialog from reaching finished again.
    disconnect(dialog, nullptr, this, nullptr);
    dialog->deleteLater();

    // What the closing writes into the model is looked at once it is all written.
    const bool outer = refreshing_;
    // Holding refreshing_ while the model is written turns the resulting signals into one later
    // look.
    refreshing_ = true;
    // Only the item that was shown is touched: a newer one is presented next.
    const bool same = itemOf(presentation) == item;
    switch (presentation) {
    case Presentation::importSheet:
        if (same) model_.setImportSession(nullptr);
        break;
    case Presentation::openPanel:
        closeOpenPanel(dialog, result);
        break;
    case Presentation::importAlert:
        // Cleared without the item check, since the import alert has no item.
        model_.setImportAlert(std::nullopt);
        break;
    case Presentation::mapNoteAlert:
        if (same) model_.dismissMapNote();
        break;
    case Presentation::conflictSheet:
        if (same) model_.cancelInsertion();
        break;
    case Presentation::contactSheet:
        if (same) model_.setContactSheetRequest(std::nullopt);
        break;
    case Presentation::exportProgress:
        // Closed only by the export itself.
        break;
    }
    refreshing_ = outer;
    // Inside an outer loop, that loop looks again; otherwise a look starts here.
    if (outer)
        pending_ = true;
    else
        refresh();
}

void WindowPresenter::closeOpenPanel(QDialog* dialog, int result) {
    // The flags are cleared and the replace request becomes the target whatever the result, so a
    // cancelled panel also leaves nothing asked.
    model_.setImportPanelPresented(false);
    model_.setReplaceImageTarget(model_.replaceImageRequest());
    model_.setReplaceImageRequest(std::nullopt);

    auto* panel = qobject_cast<ImportPanel*>(dialog);
    // A rejected panel, or one that is not an ImportPanel, starts nothing.
    if (result != QDialog::Accepted || !panel) return;
    const auto paths = panel->chosen();
    if (paths.empty()) return;
    if (const auto target = model_.replaceImageTarget()) {
        // A replacement uses only the first chosen path.
        model_.beginReplace(*target, ImportSource::file(paths.front()));
        return;
    }
    std::vector<ImportSource> sources;
    sources.reserve(paths.size());
    for (const auto& path : paths)
        sources.push_back(ImportSource::file(path));
    model_.beginImport(std::move(sources));
}

bool WindowPresenter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Show) {
        // Queued, so the look runs after the show, when isVisible is true. The event itself passes
        // on.
        QMetaObject::invokeMethod(this, &WindowPresenter::refresh, Qt::QueuedConnection);
        return false;
    }
    // Other events, and all events while a sheet other than export progress is open, pass through.
    if (watched != dialog_ || current_ != Presentation::exportProgress) return false;
    const bool escape =
        event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    if (event->type() != QEvent::Close && !escape) return false;
    if (const auto& progress = model_.exportProgress(); progress && sheets_.cancelExport)
        sheets_.cancelExport(*progress);
    // Ignoring Close keeps the dialog open; returning true also keeps Escape from reaching the
    // dialog.
    event->ignore();
    return true;
}

} // namespace texelforge
