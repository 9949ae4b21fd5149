#pragma once
// The open panel of Import Images… and Replace Image…. Importing offers pictures, compiled maps and
// folders and takes several items: the desktop's file dialogs cannot choose files and folders in one
// mode, so this is Qt's own dialog choosing existing files, whose Open button also takes a selected
// folder (a double click still opens it). Replacing offers pictures only and takes one. Main thread only;
// throws nothing.

#include <QFileDialog>
#include <QStringList>

#include <filesystem>
#include <vector>

namespace texelforge {

class ImportPanel : public QFileDialog {
    Q_OBJECT

public:
    enum class Purpose { import, replace };

    ImportPanel(Purpose purpose, QWidget* parent = nullptr);

    Purpose purpose() const { return purpose_; }
    // What was chosen, in the panel's order; empty unless accepted.
    std::vector<std::filesystem::path> chosen() const;

    // The name filters for the MIME types: all of them first, then each kind on its own.
    static QStringList filtersFor(Purpose purpose);
    // "*.png"-style patterns of the types, in order, each once.
    static QStringList patterns(const QStringList& mimeTypes);

    void accept() override;

private:
    Purpose purpose_;
    QStringList chosen_;
};

} // namespace texelforge
