#include "Views/ImportPanel.h"

#include "Document/DocumentModel.h"
#include "Import/MapImport.h"
#include "Platform/Text.h"
#include "Support/ContentType.h"
#include "Views/TypedPath.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace texelforge {

namespace {

QString typeFilter(const QString& name, const QStringList& patterns) {
    return QStringLiteral("%1 (%2)").arg(name, patterns.join(QLatin1Char(' ')));
}

} // namespace

ImportPanel::ImportPanel(Purpose purpose, QWidget* parent) : QFileDialog(parent), purpose_(purpose) {
    setObjectName(QStringLiteral("importPanel"));
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(purpose_ == Purpose::import ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    setNameFilters(filtersFor(purpose_));
    //: Title of the open panel of Import Images… and Replace Image…
    setWindowTitle(purpose_ == Purpose::import ? tr("Import Images") : tr("Replace Image"));
}

QStringList ImportPanel::patterns(const QStringList& mimeTypes) {
    const QMimeDatabase database;
    QStringList result;
    for (const QString& name : mimeTypes) {
        QStringList suffixes;
        if (const ContentType* ours = ContentType::withMimeType(name))
            suffixes = ours->suffixes;
        else if (const QMimeType type = database.mimeTypeForName(name); type.isValid())
            suffixes = type.suffixes();
        for (const QString& suffix : suffixes) {
            const QString pattern = QStringLiteral("*.") + suffix;
            if (!result.contains(pattern)) result.push_back(pattern);
        }
    }
    return result;
}

QStringList ImportPanel::filtersFor(Purpose purpose) {
    const QStringList pictures = patterns(DocumentModel::importableTypes());
    //: File type filter of the open panel
    const QString picturesFilter = typeFilter(tr("Images"), pictures);
    if (purpose == Purpose::replace) return {picturesFilter};
    // Folders always show; the first filter is everything the import takes.
    const QStringList everything = patterns(DocumentModel::importableTypesAndFolders());
    const QStringList maps = patterns(MapImport::mapTypes());
    //: File type filters of the Import Images open panel
    return {typeFilter(tr("Images and Compiled Maps"), everything), picturesFilter,
            typeFilter(tr("Compiled Maps"), maps)};
}

void ImportPanel::accept() {
    // A folder's path typed into the name field opens the folder, as in every file dialog.
    if (const QString typed = TypedPath::path(*this); !typed.isEmpty() && QFileInfo(typed).isDir()) {
        setDirectory(typed);
        TypedPath::clear(*this);
        return;
    }
    const QStringList files = selectedFiles();
    chosen_ = files;
    // Qt's dialog opens a folder chosen in the list; an import takes it as it is.
    if (purpose_ == Purpose::import && !files.isEmpty() &&
        std::all_of(files.begin(), files.end(),
                    [](const QString& file) { return QFileInfo::exists(file); })) {
        QDialog::accept();
        return;
    }
    QFileDialog::accept();
}

std::vector<std::filesystem::path> ImportPanel::chosen() const {
    std::vector<std::filesystem::path> paths;
    if (result() != QDialog::Accepted) return paths;
    for (const QString& file : chosen_)
        paths.push_back(Text::toPath(file));
    return paths;
}

} // namespace texelforge
