/*
 * Writes a contact sheet as one PDF, as PNG page images or as a folder holding a web page. write
 * asks outputs for the destination paths and creates a StagingFolder. It maps each destination to
 * a path with the same name inside that folder and lets writePDF, writePNGs or writeHTML fill
 * those paths. Only then does it hand each staged path to the placement callback, in order. Each
 * writer draws from a SheetPageRenderer built from the same content, options and date, and reports
 * progress through the caller's callback, where false throws Cancelled; file failures become
 * WriteError with the path and, when known, a system error code.
 */
#include "TexelforgeKit/Sheets/ContactSheetWriter.h"

#include "TexelforgeKit/Imaging/ImageBridge.h"
#include "TexelforgeKit/Sheets/ContactSheetHTML.h"

#include <QCoreApplication>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cerrno>
#include <cstdlib>
#include <unordered_map>
#include <utility>

namespace texelforgekit {

namespace fs = std::filesystem;

namespace {

// The shared progress step of the PNG and HTML writers. A missing callback means the writer never
// stops; a false answer unwinds the writer by exception, leaving any staged files to the staging
// folder's cleanup.
void report(const ContactSheetWriter::Progress& progress, std::int64_t done, std::int64_t total) {
    if (progress && !progress(done, total)) throw ContactSheetWriter::Cancelled();
}

// Writes the whole buffer and replaces any earlier contents. A short write or a failed flush is an
// error just like a failed open, and EIO is reported when errno is zero.
void writeData(const fs::path& path, const QByteArray& data) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ContactSheetWriter::WriteError(path, {errno ? errno : EIO, std::generic_category()});
    if (file.write(data) != data.size() || !file.flush())
        throw ContactSheetWriter::WriteError(path, {errno ? errno : EIO, std::generic_category()});
    file.close();
    // Closing can still fail while it writes out buffered data; that failure is caught afterwards
    // through error(), without a system code.
    if (file.error() != QFileDevice::NoError) throw ContactSheetWriter::WriteError(path);
}

// The staging folder; removed with everything still in it when the write ends.
class StagingFolder {
public:
    // A Staging function supplied by the caller takes over entirely. Otherwise mkdtemp replaces
    // XXXXXX with a unique suffix and creates the folder in the destination's own directory, or in
    // the working directory for a bare file name, so the later placement stays on one file system.
    StagingFolder(const fs::path& destination, const ContactSheetWriter::Staging& stage) {
        if (stage) {
            path_ = stage(destination);
            return;
        }
        const fs::path folder = destination.has_parent_path() ? destination.parent_path() : fs::path(".");
        std::string pattern = (folder / ".texelforge-contact-sheet-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw ContactSheetWriter::WriteError(destination, {errno, std::generic_category()});
        path_ = pattern;
    }
    // Errors are ignored because this destructor may run while an exception such as Cancelled is
    // already unwinding.
    ~StagingFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // Not copyable, because each copy would remove the same folder when destroyed.
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

} // namespace

ContactSheetWriter::WriteError::WriteError(fs::path path, std::error_code code)
    : path_(std::move(path)), code_(code) {
    // The message is built once here so what() can return a stable pointer, e.g. "cannot write
    // /tmp/a.pdf: No such file or directory".
    what_ = "cannot write " + path_.string();
    if (code_) what_ += ": " + code_.message();
}

QString ContactSheetWriter::WriteError::errorDescription() const {
    // Only the file name is shown to the user, decoded from the file system's local 8-bit
    // encoding.
    const QString name = QFile::decodeName(QByteArray::fromStdString(path_.filename().string()));
    const QString text =
        QCoreApplication::translate("ContactSheetWriter", "The file “%1” couldn’t be saved.").arg(name);
    if (!code_) return text;
    //: A file error's text, then the system's reason, e.g. No space left on device
    return QCoreApplication::translate("ContactSheetWriter", "%1 (%2)")
        .arg(text, QString::fromLocal8Bit(code_.message()));
}

ContactSheetWriter::ContactSheetWriter(SheetContent content_, ContactSheetOptions options_, QDateTime date_,
                                       std::optional<QByteArray> appIcon_)
    : content(std::move(content_)), options(options_), date(std::move(date_)), appIcon(std::move(appIcon_)) {}

SheetPageRenderer ContactSheetWriter::pages() const {
    return SheetPageRenderer(content, options, date);
}

// Only PNG output with two or more pages splits into numbered files, and counting the pages builds
// a renderer. E.g. "walls.png" with 3 pages gives "walls 1.png", "walls 2.png" and "walls 3.png"
// in the same folder. PDF, HTML and single-page PNG keep the chosen path.
std::vector<fs::path> ContactSheetWriter::outputs(const fs::path& url) const {
    if (options.format != ContactSheetOptions::Format::png) return {url};
    const std::int64_t count = pages().pageCount();
    if (count < 2) return {url};
    std::vector<fs::path> result;
    const std::string stem = url.stem().string();
    for (std::int64_t i = 1; i <= count; ++i)
        result.push_back(url.parent_path() / (stem + " " + std::to_string(i) + ".png"));
    return result;
}

std::vector<fs::path> ContactSheetWriter::write(const fs::path& url, const Progress& progress,
                                                const Placement& place, const Staging& stage) const {
    // Each staged path reuses its destination's file name, so staged[i] and destinations[i] stay
    // paired by index for the placement loop.
    const std::vector<fs::path> destinations = outputs(url);
    // Declared before any writing, so its destructor removes the folder after the placement loop,
    // or on any throw before that.
    const StagingFolder staging(url, stage);
    std::vector<fs::path> staged;
    for (const auto& destination : destinations)
        staged.push_back(staging.path() / destination.filename());

    switch (options.format) {
    case ContactSheetOptions::Format::pdf:
        // PDF and HTML have exactly one output, the url itself.
        writePDF(staged.front(), progress);
        break;
    case ContactSheetOptions::Format::png:
        writePNGs(staged, progress);
        break;
    case ContactSheetOptions::Format::html:
        writeHTML(staged.front(), progress);
        break;
    }
    // Placement starts only after the format writer has returned, and handles one output at a time
    // in page order.
    for (std::size_t i = 0; i < staged.size(); ++i)
        place(staged[i], destinations[i]);
    return destinations;
}

void ContactSheetWriter::writePDF(const fs::path& url, const Progress& progress) const {
    const SheetPageRenderer renderer = pages();
    QFile file(url);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw WriteError(url, {errno ? errno : EIO, std::generic_category()});
    {
        // Scoped so that the painter and the PDF writer finish and let go of the file before its
        // final flush and close.
        QPdfWriter pdf(&file);
        // One unit a point, the page exactly the paper, no margins.
        pdf.setResolution(72);
        pdf.setPageSize(QPageSize(renderer.pageSize(), QPageSize::Point, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        pdf.setTitle(renderer.runningHeader());
        pdf.setCreator(QStringLiteral("Texelforge"));
        QPainter painter(&pdf);
        if (!painter.isActive()) throw WriteError(url);
        // Without it Qt stores images as JPEG, which smears texels.
        painter.setRenderHint(QPainter::LosslessImageRendering, true);
        const std::int64_t count = renderer.pageCount();
        for (std::int64_t i = 0; i < count; ++i) {
            // The writer already starts with one page, so only the second and later pages need
            // newPage.
            if (i > 0 && !pdf.newPage()) throw WriteError(url);
            // The link annotation is written by the page's anchored host text.
            renderer.draw(i, pdfTileScale, true, painter);
            // Checked inline rather than through report, so the painter is ended before the
            // exception unwinds the writer.
            if (progress && !progress(i + 1, count)) {
                painter.end();
                throw Cancelled();
            }
        }
        if (!painter.end()) throw WriteError(url);
    }
    if (!file.flush() || file.error() != QFileDevice::NoError)
        throw WriteError(url, {errno ? errno : EIO, std::generic_category()});
    file.close();
}

void ContactSheetWriter::writePNGs(const std::vector<fs::path>& urls, const Progress& progress) const {
    const SheetPageRenderer renderer = pages();
    // The pixel size is the page size in points times pngScale; e.g. a 612×792 point page becomes
    // a 1224×1584 image, with any fractional pixels cut off.
    const QSizeF size = renderer.pageSize() * pngScale;
    const auto total = static_cast<std::int64_t>(urls.size());
    for (std::int64_t i = 0; i < total; ++i) {
        const fs::path& url = urls[static_cast<std::size_t>(i)];
        QImage image(static_cast<int>(size.width()), static_cast<int>(size.height()),
                     QImage::Format_RGBA8888_Premultiplied);
        if (image.isNull()) throw WriteError(url);
        image.setColorSpace(ImageBridge::colorSpace());
        // Cleared first, because a newly made QImage holds undefined pixels, and undrawn areas
        // should stay see-through.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // The painter is scaled so the renderer draws in points, and the same factor is passed to
        // it as the pixel density.
        painter.scale(pngScale, pngScale);
        renderer.draw(i, pngScale, false, painter);
        // Ended before encoding, so everything drawn is in the image.
        painter.end();
        const auto data = ImageBridge::pngData(image);
        if (!data) throw WriteError(url);
        writeData(url, *data);
        report(progress, i + 1, total);
    }
}

void ContactSheetWriter::writeHTML(const fs::path& folder, const Progress& progress) const {
    std::error_code error;
    fs::create_directories(folder / "textures", error);
    if (error) throw WriteError(folder / "textures", error);

    // Flattens all sections in section order. numbers maps each id to its 1-based position in that
    // order, and a repeated id keeps its last position.
    std::vector<const radidu::TextureDirectory::Entry*> entries;
    std::unordered_map<radidu::UUID, std::int64_t> numbers;
    for (const auto& section : content.sections()) {
        for (const auto& entry : section.entries) {
            entries.push_back(&entry);
            numbers.insert_or_assign(entry.id(), static_cast<std::int64_t>(entries.size()));
        }
    }
    const ContactSheetHTML page(content, options, date, appIcon, std::move(numbers));
    const TextureRendering rendering(content.profilePointer(), options.effectiveGamma(), std::nullopt,
                                     content.fileName());

    const auto count = static_cast<std::int64_t>(entries.size());
    for (std::int64_t k = 0; k < count; ++k) {
        const auto& entry = *entries[static_cast<std::size_t>(k)];
        // Every entry is decoded here. Lumps that are not mip textures write no image but still
        // count toward progress.
        const radidu::Lump lump = entry.decode();
        if (const radidu::MipTexture* texture = lump.mipTexture()) {
            const radidu::SurfaceKind kind = rendering.profile().classify(entry.facts);
            // Only level 0, the full-size image, is exported.
            const radidu::IndexedImage& level = texture->mips.front();
            const radidu::Palette palette = rendering.palette(*texture, kind);
            std::optional<QImage> image;
            // See-through textures become RGBA, using the rendering's alpha when it gives one and
            // otherwise clearing the profile's transparent indices; every other texture stays an
            // indexed image.
            if (kind == radidu::SurfaceKind::transparent && rendering.profile().transparentIndex()) {
                const auto alpha = rendering.alpha(*texture, kind);
                image = ImageBridge::qImage(alpha ? palette.rgba(level, *alpha)
                                                  : palette.rgba(level, rendering.transparentIndices(kind)));
            } else {
                image = ImageBridge::indexedQImage(level, palette);
            }
            // A texture that can't be drawn or encoded only goes without its file.
            const auto data = image ? ImageBridge::pngData(*image) : std::nullopt;
            if (data) {
                const fs::path file = folder / "textures" / page.fileName(entry).toStdString();
                writeData(file, *data);
            }
        }
        // The total is count + 1 so that the page itself is the last step; e.g. 40 textures report
        // 1/41 … 40/41, then 41/41 after index.html.
        report(progress, k + 1, count + 1);
    }
    writeData(folder / "index.html", page.html().toUtf8());
    // The last report goes straight to the callback, and its answer is not acted on because
    // everything has already been written.
    if (progress) progress(count + 1, count + 1);
}

} // namespace texelforgekit
