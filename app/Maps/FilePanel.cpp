/*
 * Sends every open-panel request through ask. ask calls the function installed with set when there
 * is one, and otherwise builds a modal QFileDialog from the Question. The replacement is a
 * function-local static, so it stays until set is called again, and an empty function brings back
 * the dialog.
 */
#include "Maps/FilePanel.h"

#include "Platform/Text.h"

#include <QApplication>
#include <QFileDialog>
#include <QUrl>

namespace texelforge::FilePanel {

namespace fs = std::filesystem;

namespace {

Function& replacement() {
    // Constructed on first use and empty until set stores a function.
    static Function function;
    return function;
}

std::vector<fs::path> desktop(const Question& question) {
    QFileDialog dialog(QApplication::activeWindow(), question.message);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (question.folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setFileMode(question.multipleFiles ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        dialog.setNameFilters(question.nameFilters);
    }
    dialog.setLabelText(QFileDialog::Accept, question.acceptLabel);
    if (question.start) dialog.setDirectory(Text::fromPath(*question.start));
    if (!question.places.empty()) {
        QList<QUrl> places = dialog.sidebarUrls();
        for (const auto& place : question.places) {
            const QUrl url = QUrl::fromLocalFile(Text::fromPath(place));
            // Places already in the sidebar are not added twice, so the usual places keep their
            // order and the extra ones follow.
            if (!places.contains(url)) places.push_back(url);
        }
        dialog.setSidebarUrls(places);
    }
    std::vector<fs::path> chosen;
    // A cancelled or closed dialog gives the empty vector.
    if (dialog.exec() != QDialog::Accepted) return chosen;
    for (const QString& file : dialog.selectedFiles())
        chosen.push_back(Text::toPath(file));
    return chosen;
}

} // namespace

void set(Function function) {
    replacement() = std::move(function);
}

std::vector<fs::path> ask(const Question& question) {
    return replacement() ? replacement()(question) : desktop(question);
}

} // namespace texelforge::FilePanel
