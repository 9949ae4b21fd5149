#pragma once
// The application's side of contact sheets: the sheet content of all, shown or selected textures of a
// window; the last options, kept in the settings, and two gamma choices per window and per WAD file (one
// for paper: PDF files and printing; one for the screen: PNG pages and the web page); and the two flows,
// export (save panel, confirmation of what would be replaced, background writing under the window's
// export progress, failure alert) and printing (print dialog, then the pages drawn straight into the
// printer in the background under the same progress). Panels and alerts are window-modal on the window,
// application-modal without one. Main thread only, but for the work handed to the progress. Throws
// nothing; failures are shown in alerts.

#include "TexelforgeKit/Sheets/ContactSheetOptions.h"
#include "TexelforgeKit/Sheets/ContactSheetWriter.h"
#include "TexelforgeKit/Sheets/SheetContent.h"

#include "RADIdu/Model/UUID.h"

#include <QByteArray>
#include <QLocale>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QDialog;
class QPrinter;
class QWidget;

namespace texelforge {

class DocumentModel;

namespace ContactSheetController {

// A contact sheet's gamma: a fixed value, or the one derived from how light the textures are.
struct GammaChoice {
    struct Automatic {
        bool operator==(const Automatic&) const = default;
    };
    std::variant<double, Automatic> value;

    static GammaChoice fixed(double gamma) { return {gamma}; }
    static GammaChoice automatic() { return {Automatic{}}; }
    bool isAutomatic() const { return std::holds_alternative<Automatic>(value); }

    bool operator==(const GammaChoice&) const = default;
};

using Textures = texelforgekit::ContactSheetOptions::Textures;
using Paper = texelforgekit::ContactSheetOptions::Paper;

inline const QString optionsKey = QStringLiteral("contactSheetOptions");

// The ids of the mip textures of a choice, in sheet order: all in the browser's sort order, those shown,
// or the shown ones that are selected.
std::vector<radidu::UUID> textureIDs(Textures textures, DocumentModel& model);
// The sheet content of a choice, over a directory of the whole container.
texelforgekit::SheetContent content(Textures textures, DocumentModel& model);
// The WAD's file name, or "Untitled".
QString fileName(const DocumentModel& model);
// "walls contact sheet": the default name of an export, without extension.
QString exportName(const DocumentModel& model);
// The application's icon as a 64 × 64 PNG; none without one.
std::optional<QByteArray> appIcon();

// The stored options; without them, or when they are no options, the defaults on the default paper.
texelforgekit::ContactSheetOptions savedOptions();
void save(const texelforgekit::ContactSheetOptions& options);
// The default printer's paper, else US Letter in the United States and Canada, else A4.
Paper defaultPaper();
// The same from its parts: the default printer's paper size in points (none without a printer) and the
// territory of the locale.
Paper defaultPaper(const std::optional<QSizeF>& printerPaper, QLocale::Territory territory);

// The file's stored choice, else the window's last one, else automatic (paper) or 1.0 (screen).
GammaChoice savedGamma(const DocumentModel& model, bool screen);
// Remembers the choice in the window and, for a window with a file, in the file's memory: for paper
// automatic is no entry, for the screen 1.0 is no entry and automatic is −1.
void saveGamma(const GammaChoice& choice, DocumentModel& model, bool screen);

// The two flows. Each beeps while the window's export progress is set; export beeps too for a choice
// without textures.
void exportSheet(const texelforgekit::ContactSheetOptions& options, DocumentModel& model, QWidget* window);
void print(const texelforgekit::ContactSheetOptions& options, DocumentModel& model, QWidget* window);

// Asks whether the existing files may be replaced; `then` gets true for Replace.
void confirmReplacing(const std::vector<std::filesystem::path>& urls, QWidget* window,
                      std::function<void(bool)> then);
// Writes the prepared writer to the location under a new progress in the model (the caller has made sure
// none runs); a failure other than a cancel is shown in an alert.
void run(texelforgekit::ContactSheetWriter writer, const std::filesystem::path& url, DocumentModel& model,
         QWidget* window);

// The pages a print covers, 0-based, in order, within 0 … pageCount − 1: the printer's page ranges, or all.
std::vector<std::int64_t> printedPages(const QPrinter& printer, std::int64_t pageCount);

// For tests: `opened` sees every panel and alert once it is open; `printDialog` stands in for the print
// dialog, given the printer to set up and the page count, and answers whether to print. Empty to remove.
struct Hooks {
    std::function<void(QDialog&)> opened;
    std::function<void(QPrinter&, std::int64_t pageCount, QWidget* window, std::function<void(bool)> done)>
        printDialog;
};
void setHooksForTesting(Hooks hooks);

} // namespace ContactSheetController

} // namespace texelforge
