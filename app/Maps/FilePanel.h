#pragma once
// The open panels of map comparison (maps to compare, a listed WAD, the level editor, the game folder):
// modal file dialogs asked through one function, which tests replace. Main thread only; throws nothing.

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace texelforge::FilePanel {

// What an open panel asks for.
struct Question {
    // The panel's message, shown as its title.
    QString message;
    QString acceptLabel;
    QStringList nameFilters;
    bool multipleFiles = false;
    // A folder rather than files.
    bool folder = false;
    // Where the panel starts.
    std::optional<std::filesystem::path> start;
    // Places offered in the panel's side bar, besides the usual ones.
    std::vector<std::filesystem::path> places;
};

// Shows the panel and returns what was chosen; empty when the user cancels.
using Function = std::function<std::vector<std::filesystem::path>(const Question&)>;

// Null puts back the desktop's modal file dialog.
void set(Function function);
std::vector<std::filesystem::path> ask(const Question& question);

} // namespace texelforge::FilePanel
