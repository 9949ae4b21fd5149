#pragma once
// Turns a sheet content and its options into files: one PDF with a link to the website on every page,
// numbered PNG pages, or a folder with a web page and its images. Everything is first written into a
// staging folder beside the destination (same file system, hidden name); only when all of it is there does
// the caller's placement put each output in place, and the staging folder is removed whatever happens, so
// a cancelled or failed export leaves the old files untouched. Progress is reported after each page or
// texture, on the writing thread, and answering false stops with Cancelled. A plain value for one export;
// it shares nothing, so it may run on any one thread. Throws Cancelled, WriteError, and what the
// placement throws.

#include "TexelforgeKit/Sheets/ContactSheetOptions.h"
#include "TexelforgeKit/Sheets/SheetContent.h"
#include "TexelforgeKit/Sheets/SheetPageRenderer.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace texelforgekit {

class ContactSheetWriter {
public:
    // The progress callback asked to stop; callers end silently.
    struct Cancelled : std::exception {
        const char* what() const noexcept override { return "contact sheet cancelled"; }
    };

    // A file of the sheet that could not be made or written, with the system's reason when there is one.
    class WriteError : public std::exception {
    public:
        explicit WriteError(std::filesystem::path path, std::error_code code = {});
        const std::filesystem::path& path() const { return path_; }
        const std::error_code& code() const { return code_; }
        // "The file “walls.pdf” couldn’t be saved. (No space left on device)", the reason when there is one
        QString errorDescription() const;
        const char* what() const noexcept override { return what_.c_str(); }

    private:
        std::filesystem::path path_;
        std::error_code code_;
        std::string what_;
    };

    // (done, total); false stops.
    using Progress = std::function<bool(std::int64_t done, std::int64_t total)>;
    // Puts one staged output (a file, or the web page's folder) at its destination; throws on failure.
    using Placement =
        std::function<void(const std::filesystem::path& staged, const std::filesystem::path& destination)>;
    // Makes a new, empty staging folder beside the destination and returns it; throws WriteError. Without
    // one, the folder is ".texelforge-contact-sheet-XXXXXX".
    using Staging = std::function<std::filesystem::path(const std::filesystem::path& destination)>;

    // PNG pages have two pixels per point.
    static constexpr qreal pngScale = 2;

    ContactSheetWriter(SheetContent content, ContactSheetOptions options, QDateTime date,
                       std::optional<QByteArray> appIcon = std::nullopt);

    SheetContent content;
    ContactSheetOptions options;
    QDateTime date;
    // PNG of the application's icon: the web page's icon.
    std::optional<QByteArray> appIcon;
    // Pixels per point of PDF tiles; none draws every texture from its full level 0.
    std::optional<qreal> pdfTileScale = 4;

    SheetPageRenderer pages() const;
    // What writing to a chosen location makes, in order: the location itself, or for PNG pages of a sheet
    // of n ≥ 2 pages "name 1.png" … "name n.png" beside it instead.
    std::vector<std::filesystem::path> outputs(const std::filesystem::path& url) const;
    // Writes everything into a staging folder beside `url`, then places each output; returns the outputs.
    std::vector<std::filesystem::path> write(const std::filesystem::path& url, const Progress& progress,
                                             const Placement& place, const Staging& stage = {}) const;

    // The formats on their own, writing straight at the given locations.
    void writePDF(const std::filesystem::path& url, const Progress& progress) const;
    void writePNGs(const std::vector<std::filesystem::path>& urls, const Progress& progress) const;
    void writeHTML(const std::filesystem::path& folder, const Progress& progress) const;
};

} // namespace texelforgekit
