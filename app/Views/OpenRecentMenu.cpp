#include "Views/OpenRecentMenu.h"

#include "Document/RecentDocuments.h"
#include "Platform/Text.h"

#include <map>

namespace texelforge {

OpenRecentMenu::OpenRecentMenu(RecentDocuments& recent, QWidget* parent)
    //: File menu: the submenu of the files opened lately
    : QMenu(tr("Open &Recent"), parent), recent_(recent) {
    //: File ▸ Open Recent: forgets the files listed above.
    clear_ = new QAction(tr("Clear Menu"), this);
    connect(clear_, &QAction::triggered, &recent_, &RecentDocuments::clear);
    setToolTipsVisible(true);
    connect(&recent_, &RecentDocuments::changed, this, &OpenRecentMenu::rebuild);
    rebuild();
}

void OpenRecentMenu::rebuild() {
    for (auto* action : actions()) {
        removeAction(action);
        if (action != clear_) action->deleteLater();
    }
    const auto paths = recent_.paths();
    std::map<std::filesystem::path, int> nameCounts;
    for (const auto& path : paths)
        ++nameCounts[path.filename()];
    for (const auto& path : paths) {
        QString text = Text::fromPath(path.filename());
        // Two files of one name tell themselves apart by their folders.
        if (nameCounts[path.filename()] > 1)
            //: File ▸ Open Recent, a file whose name is listed twice: %1 the file's name, %2 its folder's.
            text = tr("%1 — %2").arg(text, Text::fromPath(path.parent_path().filename()));
        // An ampersand in a file name is not a shortcut mark.
        text.replace(QLatin1Char('&'), QLatin1String("&&"));
        auto* action = addAction(text);
        action->setToolTip(Text::fromPath(path));
        connect(action, &QAction::triggered, this, [this, path] { emit openRequested(path); });
    }
    if (!paths.empty()) addSeparator();
    addAction(clear_);
    clear_->setEnabled(!paths.empty());
}

} // namespace texelforge
