#pragma once
// The pane of the missing-textures category: what the connected maps use and the WAD lacks, each looked up
// by name in the other open WADs and grouped by the WAD that has it (the first registered window wins),
// the ones no open WAD has with advice on finding them, the maps that failed to be read, and the WADs the
// maps list. Textures are selected with clicks (Ctrl or Shift toggles), added one, a group, the selection
// or all found at once, as one undoable step of this window's model. The pane reads the other windows on
// every rebuild and never writes to them; rebuilds are coalesced to one per turn of the event loop and
// follow this model's map usage and maps, the registry of windows and the containers, files and games of
// the other windows. It keeps its selection and folded sections across rebuilds and its tiles by name;
// thumbnails are drawn only for tiles in view. Main thread only; throws nothing.

#include "Document/DocumentModel.h"

#include "RADIdu/Formats/MapUsage.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QShortcut;
class QToolButton;
class QVBoxLayout;

namespace texelforge {

class ListedWADList;
class MapSummaryBar;
class MissingTextureTile;
class OpenDocuments;

class MissingTexturesView : public QWidget {
    Q_OBJECT

public:
    // The texture found for a missing name.
    struct Source {
        DocumentModel* wad;
        radidu::Lump lump;
    };
    using Sources = std::unordered_map<std::string, Source>;
    // The missing textures one open WAD has.
    struct Group {
        DocumentModel* wad;
        QString name;
        std::vector<std::pair<radidu::MapUsage::Missing, radidu::Lump>> textures;
        // "wad:" and a number of the window's model.
        QString id;
    };

    // For each lower-cased name among `missing`, the first mip texture of that name in the other windows,
    // in their order of registration and then in container order.
    static Sources sources(const DocumentModel& model, const OpenDocuments& openDocuments,
                           const std::vector<radidu::MapUsage::Missing>& missing);
    // The found textures by window, the windows in registration order, each group's textures in missing order.
    static std::vector<Group> groups(const std::vector<radidu::MapUsage::Missing>& missing, const Sources& sources,
                                     const OpenDocuments& openDocuments);

    MissingTexturesView(DocumentModel& model, OpenDocuments& openDocuments, QWidget* parent = nullptr);
    ~MissingTexturesView() override;

    // What tests look at.
    MapSummaryBar& header() const { return *header_; }
    QScrollArea& scrollArea() const { return *scroll_; }
    const std::set<QString>& selection() const { return selection_; }
    const std::set<QString>& folded() const { return folded_; }
    // The tiles in the order shown, found ones first; by lower-cased name.
    std::vector<MissingTextureTile*> tiles() const;
    MissingTextureTile* tile(const QString& name) const;
    // A section's parts by its key ("wad:…", "unfound", "listed"); null when it is not shown.
    QWidget* section(const QString& key) const;
    QToolButton* sectionToggle(const QString& key) const;
    QPushButton* sectionAction(const QString& key) const;
    QLabel* advice() const { return advice_; }
    ListedWADList* listedList() const { return listedList_; }
    QShortcut& returnShortcut() const { return *returnShortcut_; }
    // Runs a pending rebuild now.
    void rebuildIfPending();

signals:
    // A rebuild ended.
    void rebuilt();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Section {
        QWidget* widget = nullptr;
        QToolButton* toggle = nullptr;
        QPushButton* action = nullptr;
        QWidget* content = nullptr;
    };

    void scheduleRebuild();
    void rebuild();
    void watchOtherWindows();
    Section makeSection(const QString& key, const QString& title, std::int64_t count, QPushButton* action,
                        QWidget* content);
    QWidget* makeGrid(const std::vector<MissingTextureTile*>& tiles);
    MissingTextureTile* tileFor(const radidu::MapUsage::Missing& missing, const std::optional<radidu::Lump>& lump,
                                DocumentModel* wad, double size);
    void select(const QString& key, bool toggle);
    void applySelection();
    void updateHeader();
    // The lumps a tile adds: the whole selection when its texture is selected, else itself.
    std::vector<radidu::Lump> addable(const radidu::Lump& lump) const;
    void add(const std::vector<radidu::Lump>& lumps);
    void updateVisibleTiles();
    void showListedWADs();

    QPointer<DocumentModel> model_;
    QPointer<OpenDocuments> openDocuments_;
    MapSummaryBar* header_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* column_ = nullptr;
    QVBoxLayout* blocks_ = nullptr;
    QShortcut* returnShortcut_ = nullptr;
    QShortcut* enterShortcut_ = nullptr;
    QLabel* advice_ = nullptr;
    ListedWADList* listedList_ = nullptr;
    std::map<QString, Section> sections_;
    // By lower-cased missing name; kept across rebuilds with their images.
    std::map<QString, QPointer<MissingTextureTile>> tiles_;
    std::vector<QPointer<MissingTextureTile>> order_;
    std::set<QString> selection_;
    std::set<QString> folded_;
    // The found pairs of the last rebuild, in order.
    std::vector<std::pair<QString, radidu::Lump>> found_;
    std::vector<QString> foundNames_;
    bool shownOnce_ = false;
    std::size_t openCount_ = 0;
    std::size_t foundCount_ = 0;
    bool rebuildPending_ = false;
    std::vector<QMetaObject::Connection> otherWindows_;
};

} // namespace texelforge
