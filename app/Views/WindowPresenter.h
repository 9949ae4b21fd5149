#pragma once
// Presents, modally to its window, what the window's model asks for: the import sheet, the open panel,
// the import alert, the map-note alert, the conflict sheet, the contact-sheet sheet and the export
// progress sheet. One at a time, in that order; what is asked meanwhile waits its turn. A presentation
// closes when its model property is cleared, and closing it clears the property. Items with an id (the
// import session, the map note, the pending insertion, the contact-sheet request) are presented once
// each: an item of another id closes the presentation and presents it again for the new item, and the
// closing of the old one touches nothing of the new one. The sheets of other parts of the window come
// from makers; a sheet whose maker makes nothing is not presented and blocks nothing. Main thread only;
// throws nothing.

#include "RADIdu/Model/UUID.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QWidget;

namespace texelforge {

class DocumentModel;
class ExportProgress;
class ImportSession;
struct ContactSheetRequest;

class WindowPresenter : public QObject {
    Q_OBJECT

public:
    // In the order they are looked at.
    enum class Presentation {
        importSheet,
        openPanel,
        importAlert,
        mapNoteAlert,
        conflictSheet,
        contactSheet,
        exportProgress,
    };

    // The dialogs of the sheets that other parts of the window build, each given its parent.
    struct Sheets {
        std::function<QDialog*(DocumentModel&, std::shared_ptr<ImportSession>, QWidget*)> importSheet;
        std::function<QDialog*(DocumentModel&, const ContactSheetRequest&, QWidget*)> contactSheet;
        std::function<QDialog*(DocumentModel&, std::shared_ptr<ExportProgress>, QWidget*)> exportProgress;
        // Whether the export progress asks to be shown; call refresh() when that changes.
        std::function<bool(const ExportProgress&)> exportProgressShown;
        // What Escape and the close button of the export progress sheet do in place of closing it.
        std::function<void(ExportProgress&)> cancelExport;
    };
    // The window's own makers.
    static Sheets windowSheets();

    WindowPresenter(DocumentModel& model, QWidget& window, Sheets sheets = windowSheets());
    ~WindowPresenter() override;

    // What is presented now, and its dialog; none while nothing is.
    std::optional<Presentation> current() const { return current_; }
    QDialog* dialog() const { return dialog_; }

    // Looks again at what the model asks for.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The item a presentation shows: an id, or the address of a shared object; none for a flag.
    using Item = std::optional<std::variant<radidu::UUID, const void*>>;

    bool isAsked(Presentation presentation) const;
    Item itemOf(Presentation presentation) const;
    QDialog* make(Presentation presentation);
    // One look: keeps, closes or presents.
    void step();
    void present(Presentation presentation, QDialog* dialog);
    void finished(Presentation presentation, Item item, QDialog* dialog, int result);
    void closeOpenPanel(QDialog* dialog, int result);
    void updateAlert();

    DocumentModel& model_;
    QPointer<QWidget> window_;
    Sheets sheets_;
    std::optional<Presentation> current_;
    Item item_;
    QPointer<QDialog> dialog_;
    bool refreshing_ = false;
    // Something changed during a look: look again.
    bool pending_ = false;
};

} // namespace texelforge
