/*
 * Exports and prints contact sheets of a document's textures. Content is built from the document
 * model with a ContactSheetWriter. Export shows a save panel, asks before replacing a web folder
 * or numbered PNG pages, and then runs the writer in an ExportProgress. Printing shows a print
 * dialog and draws the writer's pages into the printer in an ExportProgress. At most one such job
 * runs per document: each entry point beeps while the model holds an export progress, and a job
 * clears that progress only if it is still its own. Options and gamma choices are stored in
 * settings, and the hooks installed for testing can watch dialogs or stand in for the print
 * dialog.
 */
#include "ContactSheet/ContactSheetController.h"

#include "ContactSheet/ContactSheetPlacement.h"
#include "ContactSheet/ContactSheetSavePanel.h"
#include "Document/DocumentModel.h"
#include "Platform/FileError.h"
#include "Platform/Text.h"
#include "Style/AppIcon.h"
#include "Style/Beep.h"
#include "Style/WindowModal.h"
#include "Support/AppSettings.h"
#include "Support/HookSlot.h"
#include "Transfer/ExportProgress.h"

#include "TexelforgeKit/Imaging/ImageBridge.h"
#include "TexelforgeKit/Sheets/SheetPageRenderer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

#include <algorithm>
#include <set>
#include <system_error>

namespace texelforge::ContactSheetController {

namespace fs = std::filesystem;
using radidu::Lump;
using texelforgekit::ContactSheetOptions;
using texelforgekit::ContactSheetWriter;
using texelforgekit::SheetContent;
using texelforgekit::SheetPageRenderer;

namespace {

// The context lupdate gives the texts of this namespace.
QString tr(const char* text, const char* comment = nullptr, int n = -1) {
    // Uses the namespace's full name as the translation context.
    return QCoreApplication::translate("texelforge::ContactSheetController", text, comment, n);
}

// A single slot created on first use and shared by every call; setHooksForTesting writes to it and
// hooks() reads a copy.
HookSlot<Hooks>& hookSlot() {
    static HookSlot<Hooks> slot;
    return slot;
}

Hooks hooks() {
    return hookSlot().get();
}

// The opened hook is called after the dialog is presented, so a test can inspect or answer it.
void present(QDialog& dialog, QWidget* window) {
    WindowModal::present(dialog, window);
    if (const Hooks installed = hooks(); installed.opened) installed.opened(dialog);
}

void showAlert(QWidget* window, const QString& text, const QString& informativeText) {
    present(*WindowModal::makeAlert(window, text, informativeText), window);
}

// A question with Replace first and Cancel; `then` gets true for Replace.
void ask(QWidget* window, const QString& text, const QString& informativeText,
         std::function<void(bool)> then) {
    QMessageBox* box = WindowModal::makeAlert(window, text, informativeText);
    // The standard buttons are cleared first, so only Replace and Cancel are shown; Escape maps to
    // Cancel.
    box->setStandardButtons(QMessageBox::NoButton);
    QPushButton* replace = box->addButton(tr("Replace"), QMessageBox::AcceptRole);
    QPushButton* cancel = box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(replace);
    box->setEscapeButton(cancel);
    QObject::connect(box, &QDialog::finished, box,
                     [box, replace, then = std::move(then)] { then(box->clickedButton() == replace); });
    present(*box, window);
}

// What an alert says of a failure beside its own message.
QString reason(const std::exception_ptr& error) {
    // Failures of any other type give an empty reason, so the alert shows only its main text.
    try {
        std::rethrow_exception(error);
    } catch (const ContactSheetWriter::WriteError& e) {
        return e.errorDescription();
    } catch (const FileError& e) {
        return e.errorDescription();
    } catch (...) {
        return {};
    }
}

// Cancellation by the user is told apart from failures so that it shows no alert.
bool cancelled(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ContactSheetWriter::Cancelled&) {
        return true;
    } catch (...) {
        return false;
    }
}

// The printer could not take the pages.
struct PrintFailed : std::exception {
    const char* what() const noexcept override { return "the printer could not print"; }
};

bool isTaken(const fs::path& path) {
    std::error_code error;
    // symlink_status is used so that a dangling link counts as taken; when the status cannot be
    // read, the path counts as free.
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

bool isFolder(const fs::path& path) {
    std::error_code error;
    // A link to a folder is not treated as a folder here.
    return fs::symlink_status(path, error).type() == fs::file_type::directory;
}

QPageSize pageSize(Paper paper) {
    return QPageSize(paper == Paper::usLetter ? QPageSize::Letter : QPageSize::A4);
}

} // namespace

// Content and names

std::vector<radidu::UUID> textureIDs(Textures textures, DocumentModel& model) {
    // all follows the model's sort order, shown follows the visible order, and selected keeps the
    // visible order, so selected lumps that are hidden are left out.
    std::vector<Lump> lumps;
    switch (textures) {
    case Textures::all:
        lumps = model.sorted(model.container().lumps);
        break;
    case Textures::shown:
        lumps = model.visibleLumps();
        break;
    case Textures::selected:
        for (const auto& lump : model.visibleLumps())
            if (model.selection().contains(lump.id())) lumps.push_back(lump);
        break;
    }
    std::vector<radidu::UUID> ids;
    for (const auto& lump : lumps)
        if (lump.mipTexture()) ids.push_back(lump.id());
    return ids;
}

SheetContent content(Textures textures, DocumentModel& model) {
    const auto& container = model.container();
    radidu::TextureDirectory directory;
    directory.formatID = container.formatID;
    directory.gameProfileID = container.gameProfileID;
    directory.entries.reserve(container.lumps.size());
    // The directory lists every lump with its encoded size; the chosen ids decide which of them
    // the sheet shows.
    for (const auto& lump : container.lumps)
        directory.entries.emplace_back(lump, model.format().encodedSize(lump));
    return SheetContent::contactSheet(directory, textureIDs(textures, model), Text::toUTF8(fileName(model)),
                                      model.format().fileSize(container), model.profilePointer(),
                                      model.formatPointer());
}

QString fileName(const DocumentModel& model) {
    if (const auto& url = model.fileURL()) return Text::fromPath(url->filename());
    //: Contact sheet: name of a WAD that hasn't been saved
    return tr("Untitled");
}

QString exportName(const DocumentModel& model) {
    // completeBaseName drops only the last suffix, so "maps.tex.wad" becomes "maps.tex". An
    // unsaved document keeps "Untitled" whole.
    const QString name = model.fileURL() ? QFileInfo(fileName(model)).completeBaseName() : fileName(model);
    //: Contact sheet: the exported file's name; the placeholder is the WAD's name without .wad
    return tr("%1 contact sheet").arg(name);
}

std::optional<QByteArray> appIcon() {
    const QIcon icon = AppIcon::builtIn();
    if (icon.isNull()) return std::nullopt;
    QImage image(64, 64, QImage::Format_RGBA8888_Premultiplied);
    // A null image means the 64 by 64 buffer could not be made.
    if (image.isNull()) return std::nullopt;
    image.fill(Qt::transparent);
    {
        // The painter is scoped so that it finishes before the image is encoded as PNG.
        QPainter painter(&image);
        icon.paint(&painter, image.rect());
    }
    return texelforgekit::ImageBridge::pngData(image);
}

// Stored options and gamma

ContactSheetOptions savedOptions() {
    const QVariant stored = AppSettings::store().value(optionsKey);
    // Accepts the JSON stored as either bytes or a string. Anything unreadable falls back to the
    // defaults, with the paper chosen from the printer or locale.
    if (stored.typeId() == QMetaType::QByteArray || stored.typeId() == QMetaType::QString)
        if (auto options = ContactSheetOptions::fromJSON(stored.toByteArray())) return *options;
    ContactSheetOptions defaults;
    defaults.paper = defaultPaper();
    return defaults;
}

void save(const ContactSheetOptions& options) {
    const QByteArray json = options.json();
    // An empty JSON removes the key, so the next read gives the defaults again.
    if (json.isEmpty())
        AppSettings::store().remove(optionsKey);
    else
        AppSettings::store().setValue(optionsKey, json);
}

Paper defaultPaper() {
    std::optional<QSizeF> printerPaper;
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    // The printer's paper size is taken in points, the unit paperClosestTo receives.
    if (!printer.isNull() && printer.defaultPageSize().isValid())
        printerPaper = printer.defaultPageSize().size(QPageSize::Point);
    return defaultPaper(printerPaper, QLocale().territory());
}

Paper defaultPaper(const std::optional<QSizeF>& printerPaper, QLocale::Territory territory) {
    if (printerPaper) return ContactSheetOptions::paperClosestTo(*printerPaper);
    // Without a printer, the United States or Canada gives US Letter and any other territory gives
    // A4.
    return territory == QLocale::UnitedStates || territory == QLocale::Canada ? Paper::usLetter : Paper::a4;
}

GammaChoice savedGamma(const DocumentModel& model, bool screen) {
    auto& memory =
        screen ? DocumentModel::contactSheetScreenGammaMemory() : DocumentModel::contactSheetGammaMemory();
    // The choice remembered for the file comes first, where a negative value means automatic. Next
    // comes the document's own remembered choice, and then the defaults: 1.0 for screen and
    // automatic for print.
    if (const auto stored = memory.value(model.fileURL()))
        return *stored < 0 ? GammaChoice::automatic() : GammaChoice::fixed(*stored);
    const auto& remembered = screen ? model.contactSheetScreenGamma() : model.contactSheetGamma();
    if (remembered) return *remembered;
    return screen ? GammaChoice::fixed(1.0) : GammaChoice::automatic();
}

void saveGamma(const GammaChoice& choice, DocumentModel& model, bool screen) {
    std::optional<double> stored;
    if (screen) {
        model.setContactSheetScreenGamma(choice);
        // For screen, automatic is stored as -1 and a fixed 1.0 as nothing, since 1.0 is the
        // default savedGamma returns. Example: 2.2 is stored as 2.2, and 1.0 clears the memory.
        if (choice.isAutomatic())
            stored = -1.0;
        else if (const double value = std::get<double>(choice.value); value != 1.0)
            stored = value;
        DocumentModel::contactSheetScreenGammaMemory().set(stored, model.fileURL());
    } else {
        model.setContactSheetGamma(choice);
        // For print, automatic is the default, so it is stored as nothing.
        if (!choice.isAutomatic()) stored = std::get<double>(choice.value);
        DocumentModel::contactSheetGammaMemory().set(stored, model.fileURL());
    }
}

// Export

void confirmReplacing(const std::vector<fs::path>& urls, QWidget* window, std::function<void(bool)> then) {
    QStringList names;
    // At most three names are listed, followed by an ellipsis when there are more; the count in
    // the question covers them all.
    for (std::size_t i = 0; i < std::min<std::size_t>(3, urls.size()); ++i)
        names << Text::fromPath(urls[i].filename());
    QString listed = names.join(QStringLiteral(", "));
    if (urls.size() > 3) listed += QStringLiteral(", …");
    //: Contact sheet export: numbered PNG pages that are already there
    ask(window,
        tr("%n files with these names already exist. Do you want to replace them?", nullptr,
           static_cast<int>(urls.size())),
        listed, std::move(then));
}

void run(ContactSheetWriter writer, const fs::path& url, DocumentModel& model, QWidget* window) {
    //: Contact sheet export in progress; the placeholder is the file's name
    auto progress = ExportProgress::make(tr("Exporting “%1”…").arg(Text::fromPath(url.filename())));
    model.setExportProgress(progress);
    // The writer runs on the progress's worker. report gives true once the user cancels, so the
    // write callback answers true to go on.
    progress->run<std::vector<fs::path>>(
        [writer = std::move(writer), url](ExportProgress::Reporter& reporter) {
            return ContactSheetPlacement::write(
                writer, url,
                [&reporter](std::int64_t done, std::int64_t total) { return !reporter.report(done, total); });
        },
        [guard = QPointer<DocumentModel>(&model), window = QPointer<QWidget>(window),
         owner = progress.get()](ExportProgress::Result<std::vector<fs::path>> result) {
            // The progress is cleared only if the model still exists and still holds this job's
            // progress.
            if (guard && guard->exportProgress().get() == owner) guard->setExportProgress(nullptr);
            if (result.succeeded() || cancelled(result.error())) return;
            showAlert(window, tr("The contact sheet could not be exported."), reason(result.error()));
        });
}

void exportSheet(const ContactSheetOptions& options, DocumentModel& model, QWidget* window) {
    SheetContent sheet = content(options.textures, model);
    // Beeps when there is no texture to export or another export or print is running.
    if (sheet.textureCount() == 0 || model.exportProgress()) return Beep::sound();
    const QString name = exportName(model);
    // The content and the date are taken now, so the exported sheet shows the document as it was
    // when the panel opened.
    ContactSheetWriter writer(std::move(sheet), options, QDateTime::currentDateTime(), appIcon());

    auto* panel = new ContactSheetSavePanel(options.format == ContactSheetOptions::Format::html, window);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    //: Contact sheet save panel: its button
    panel->setLabelText(QFileDialog::Accept, tr("Export"));
    switch (options.format) {
    case ContactSheetOptions::Format::pdf:
        panel->setNameFilter(tr("PDF (*.pdf)"));
        panel->setDefaultSuffix(QStringLiteral("pdf"));
        panel->selectFile(name + QStringLiteral(".pdf"));
        break;
    case ContactSheetOptions::Format::png:
        panel->setNameFilter(tr("PNG (*.png)"));
        panel->setDefaultSuffix(QStringLiteral("png"));
        panel->selectFile(name + QStringLiteral(".png"));
        break;
    case ContactSheetOptions::Format::html:
        // A web page is saved as a folder, so no suffix or filter is set, and the title explains
        // this instead.
        panel->setWindowTitle(tr("The contact sheet is saved as a folder with a web page and its images."));
        panel->selectFile(name);
        break;
    }

    QObject::connect(
        panel, &QFileDialog::finished, panel,
        [panel, writer = std::move(writer), guard = QPointer<DocumentModel>(&model),
         sheetWindow = QPointer<QWidget>(window)](int result) {
            const QString chosen = panel->chosen();
            // Nothing happens when the panel was cancelled, no name was chosen, or the document is
            // gone.
            if (result != QDialog::Accepted || chosen.isEmpty() || !guard) return;
            const fs::path url = Text::toPath(chosen);

            // The last step, once everything that would be replaced may be.
            auto start = [writer, url, guard, sheetWindow] {
                // The job checks again for a running export, since one may have started while the
                // questions were open.
                if (!guard) return;
                if (guard->exportProgress()) return Beep::sound();
                run(writer, url, *guard, sheetWindow);
            };
            // The numbered PNG pages beside the chosen name.
            auto confirmPages = [writer, url, sheetWindow, start] {
                std::vector<fs::path> existing;
                // Only the outputs other than the chosen name are checked; the panel has already
                // confirmed that one.
                for (const auto& output : writer.outputs(url))
                    if (output != url && isTaken(output)) existing.push_back(output);
                if (existing.empty()) return start();
                confirmReplacing(existing, sheetWindow, [start](bool replace) {
                    if (replace) start();
                });
            };
            // The panel confirms replacing files, not folders: a web page's folder is asked about here.
            if (writer.options.format == ContactSheetOptions::Format::html && isFolder(url)) {
                ask(sheetWindow,
                    tr("“%1” already exists. Do you want to replace it?").arg(Text::fromPath(url.filename())),
                    QString(), [confirmPages](bool replace) {
                        if (replace) confirmPages();
                    });
                return;
            }
            confirmPages();
        });
    present(*panel, window);
}

// Printing

std::vector<std::int64_t> printedPages(const QPrinter& printer, std::int64_t pageCount) {
    // Without page ranges every page is printed, counted from 0. The ranges are 1-based and
    // clamped to the page count: 2 to 4 of 3 pages gives pages 1 and 2.
    std::vector<std::int64_t> pages;
    const QPageRanges ranges = printer.pageRanges();
    if (ranges.isEmpty()) {
        for (std::int64_t page = 0; page < pageCount; ++page)
            pages.push_back(page);
        return pages;
    }
    for (const QPageRanges::Range& range : ranges.toRangeList())
        for (std::int64_t page = std::max(1, range.from); page <= std::min<std::int64_t>(range.to, pageCount);
             ++page)
            pages.push_back(page - 1);
    return pages;
}

namespace {

// Draws the pages into the printer, each scaled down to fit its paper and centred on it, never rotated;
// copies the printer does not make itself are drawn here. Stops with Cancelled at the first report after
// the user asked to.
void printPages(QPrinter& printer, const SheetPageRenderer& renderer, std::optional<qreal> tileScale,
                ExportProgress::Reporter& reporter) {
    const std::vector<std::int64_t> pages = printedPages(printer, renderer.pageCount());
    std::vector<std::int64_t> sequence;
    // When the printer makes copies itself, each page is drawn once.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    // With pages [0,1] and 2 copies, collated gives 0,1,0,1 and uncollated gives 0,0,1,1.
    for (int copy = 0; copy < copies && printer.collateCopies(); ++copy)
        sequence.insert(sequence.end(), pages.begin(), pages.end());
    if (!printer.collateCopies())
        for (const auto page : pages)
            sequence.insert(sequence.end(), static_cast<std::size_t>(copies), page);
    // With nothing to print, this returns before the painter begins, so no job is started.
    if (sequence.empty()) return;

    QPainter painter;
    if (!painter.begin(&printer)) throw PrintFailed();
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
    const QSizeF page = renderer.pageSize();
    const QSizeF paper = printer.pageLayout().fullRectPoints().size();
    // fit never exceeds 1, so pages smaller than the paper keep their size. pointsToDevice is
    // about 8.33 at 600 dpi.
    const qreal fit = std::min({1.0, paper.width() / page.width(), paper.height() / page.height()});
    const qreal pointsToDevice = printer.resolution() / 72.0;
    const auto total = static_cast<std::int64_t>(sequence.size());
    for (std::int64_t i = 0; i < total; ++i) {
        if (i > 0 && !printer.newPage()) {
            painter.end();
            throw PrintFailed();
        }
        painter.save();
        painter.scale(pointsToDevice, pointsToDevice);
        // The offsets, in points, centre the scaled page on the paper.
        painter.translate((paper.width() - page.width() * fit) / 2,
                          (paper.height() - page.height() * fit) / 2);
        painter.scale(fit, fit);
        renderer.draw(sequence[static_cast<std::size_t>(i)], tileScale, true, painter);
        painter.restore();
        // A cancelled report aborts the printer job before throwing, so the pages drawn so far are
        // dropped.
        if (reporter.report(i + 1, total)) {
            printer.abort();
            painter.end();
            throw ContactSheetWriter::Cancelled();
        }
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error) throw PrintFailed();
}

void showPrintDialog(QPrinter& printer, std::int64_t pageCount, QWidget* window,
                     std::function<void(bool)> done) {
    // An installed print dialog hook replaces the dialog, answering done itself.
    if (const Hooks installed = hooks(); installed.printDialog)
        return installed.printDialog(printer, pageCount, window, std::move(done));
    auto* dialog = new QPrintDialog(&printer, window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCollateCopies |
                       QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintToFile);
    // The page count is clamped to fit the dialog's int range.
    dialog->setMinMax(1, static_cast<int>(std::min<std::int64_t>(pageCount, INT32_MAX)));
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [done = std::move(done)](int result) { done(result == QDialog::Accepted); });
    present(*dialog, window);
}

} // namespace

void print(const ContactSheetOptions& options, DocumentModel& model, QWidget* window) {
    if (model.exportProgress()) return Beep::sound();
    ContactSheetOptions printed = options;
    // The pages are laid out as for PDF, and the PDF tile scale is passed to the renderer.
    printed.format = ContactSheetOptions::Format::pdf;
    const ContactSheetWriter writer(content(options.textures, model), printed, QDateTime::currentDateTime(),
                                    appIcon());
    auto renderer = std::make_shared<const SheetPageRenderer>(writer.pages());

    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setPageSize(pageSize(options.paper));
    printer->setPageOrientation(QPageLayout::Portrait);
    // With full page and zero margins, the page layout's full rect is the whole paper, which
    // printPages fits the pages into.
    printer->setFullPage(true);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    printer->setDocName(fileName(model));

    showPrintDialog(
        *printer, renderer->pageCount(), window,
        [printer, renderer, tileScale = writer.pdfTileScale, guard = QPointer<DocumentModel>(&model),
         sheetWindow = QPointer<QWidget>(window)](bool accepted) {
            if (!accepted || !guard) return;
            if (guard->exportProgress()) return Beep::sound();
            //: Print in progress; the placeholder is the WAD's file name
            auto progress = ExportProgress::make(tr("Preparing “%1” for printing…").arg(fileName(*guard)));
            guard->setExportProgress(progress);
            // The printer lives until the continuation, which runs after the work.
            QPrinter* device = printer.get();
            progress->run<bool>(
                [device, renderer, tileScale](ExportProgress::Reporter& reporter) {
                    printPages(*device, *renderer, tileScale, reporter);
                    return true;
                },
                [printer, guard, sheetWindow, owner = progress.get()](ExportProgress::Result<bool> result) {
                    if (guard && guard->exportProgress().get() == owner) guard->setExportProgress(nullptr);
                    if (result.succeeded() || cancelled(result.error())) return;
                    // No reason is shown, since print failures throw PrintFailed, which reason()
                    // does not describe.
                    showAlert(sheetWindow, tr("The contact sheet could not be printed."), QString());
                });
        });
}

// Replaces the hooks for every later dialog and print until the next call.
void setHooksForTesting(Hooks hooks) {
    hookSlot().set(std::move(hooks));
}

} // namespace texelforge::ContactSheetController
