/*
 * Builds the missing-textures column: each texture the connected maps use and this WAD lacks is
 * looked up by lowercase name in the other open WADs, the finds are grouped per source window in
 * registry order, and the column is laid out as folding sections of tiles, one per window, one of
 * textures no open WAD has, and one of the WADs the maps list. Changes to map usage, connected
 * maps, other windows or the thumbnail size queue a single rebuild, which keeps tiles by name and
 * the listed-WAD list and makes the blocks around them anew. The selection is a set of lowercase
 * names shared by the tiles, the header's add button and the Return and Enter shortcuts; adding
 * copies the chosen lumps from the windows that still hold them, then clears it. After scrolling,
 * resizing, folding and each rebuild, the view works out which tiles are in the viewport, so only
 * those draw thumbnails.
 */
#include "Maps/MissingTexturesView.h"

#include "Document/OpenDocuments.h"
#include "Maps/ListedWADList.h"
#include "Maps/ListedWADs.h"
#include "Maps/MapCommandTitles.h"
#include "Maps/MapSummaryBar.h"
#include "Maps/MissingTextureTile.h"
#include "Maps/TileFlowLayout.h"
#include "Maps/WADLocator.h"
#include "Platform/Text.h"
#include "Style/SystemSymbol.h"
#include "Style/Theme.h"
#include "Support/AppSettings.h"
#include "Views/TextStyle.h"
#include "Views/ViewFonts.h"

#include "RADIdu/Games/UnicodeText.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>

#include <algorithm>
#include <unordered_set>

namespace texelforge {

using radidu::Lump;
using radidu::MapUsage;

namespace {

// The key of tiles_, selection_, found_ and sources, lowercased so that "Brick" and "BRICK" share
// one tile.
QString keyOf(const std::string& name) {
    return Text::toQString(radidu::UnicodeText::lowercased(name));
}

QPixmap symbolPixmap(const QString& name, const QColor& colour, const QWidget& widget, qreal points = 12) {
    // The image is drawn at the widget's pixel ratio and tagged with it, so it is laid out at its
    // point size, not its pixel size.
    const qreal scale = widget.devicePixelRatioF();
    QImage image = SystemSymbol::image(name, points, scale, SystemSymbol::Weight::regular, colour);
    image.setDevicePixelRatio(scale);
    return QPixmap::fromImage(image);
}

// A line with a symbol in front: the failed maps and the nothing-missing line.
QWidget* symbolLine(const QPixmap& symbol, const QString& text, QPalette::ColorRole role, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* icon = new QLabel(line);
    icon->setPixmap(symbol);
    // Top-aligned, so a wrapped message keeps the symbol beside its first line.
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon);
    auto* label = new QLabel(text, line);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(TextStyle::callout());
    label->setForegroundRole(role);
    layout->addWidget(label, 1);
    return line;
}

} // namespace

// Sources and groups

MissingTexturesView::Sources MissingTexturesView::sources(const DocumentModel& model, const OpenDocuments& openDocuments,
                                                          const std::vector<MapUsage::Missing>& missing) {
    // Maps each wanted lowercase name to the first other window, in the registry's order, that has
    // a mip texture of that name, together with that lump.
    Sources found;
    if (missing.empty()) return found;
    std::unordered_set<std::string> wanted;
    wanted.reserve(missing.size());
    for (const auto& entry : missing)
        wanted.insert(radidu::UnicodeText::lowercased(entry.name));
    for (DocumentModel* other : openDocuments.others(model)) {
        for (const Lump& lump : other->container().lumps) {
            // A lump of the same name that is not a mip texture is not a source.
            if (!lump.payload().isMipTexture()) continue;
            std::string key = radidu::UnicodeText::lowercased(lump.name());
            if (!wanted.contains(key)) continue;
            // The first window, and its first texture of the name, wins.
            found.try_emplace(std::move(key), Source{other, lump});
        }
        // Once every wanted name has a source, the remaining windows are not read; for example,
        // three missing names all found in the first window leave the rest unscanned.
        if (found.size() == wanted.size()) break;
    }
    return found;
}

// Makes one Group per source window, with textures in the order of `missing` and names without a
// source left out. Groups are then ordered by the window's place in the registry.
std::vector<MissingTexturesView::Group> MissingTexturesView::groups(const std::vector<MapUsage::Missing>& missing,
                                                                    const Sources& sources,
                                                                    const OpenDocuments& openDocuments) {
    std::vector<Group> made;
    for (const auto& entry : missing) {
        const auto source = sources.find(radidu::UnicodeText::lowercased(entry.name));
        if (source == sources.end()) continue;
        // The group is found by the window pointer, so two windows with the same file name still
        // get separate groups.
        auto group = std::ranges::find(made, source->second.wad, &Group::wad);
        if (group == made.end()) {
            const auto& file = source->second.wad->fileURL();
            //: An open WAD without a file
            const QString name = file ? Text::fromPath(file->filename()) : tr("Untitled");
            // The id embeds the window's pointer value and becomes the section key. A window's
            // fold state therefore carries over across rebuilds for as long as it stays open.
            made.push_back({source->second.wad, name, {},
                            QStringLiteral("wad:%1").arg(reinterpret_cast<quintptr>(source->second.wad))});
            group = made.end() - 1;
        }
        group->textures.emplace_back(entry, source->second.lump);
    }
    const auto models = openDocuments.models();
    // A window missing from models() gets models.size() as its position, so its group sorts last.
    const auto position = [&models](const Group& group) {
        return std::ranges::find(models, group.wad) - models.begin();
    };
    // Stable, so groups at the same position keep the order in which their first texture appeared.
    std::ranges::stable_sort(made, {}, position);
    return made;
}

// The view

MissingTexturesView::MissingTexturesView(DocumentModel& model, OpenDocuments& openDocuments, QWidget* parent)
    : QWidget(parent), model_(&model), openDocuments_(&openDocuments) {
    setObjectName(QStringLiteral("MissingTextures"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header_ = new MapSummaryBar(this);
    layout->addWidget(header_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("missingScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    // With a resizable widget and no horizontal bar, the column takes the viewport's width and
    // tiles wrap to fit it.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setBackgroundRole(QPalette::Base);
    column_ = new QWidget;
    column_->setObjectName(QStringLiteral("missingColumn"));
    column_->setBackgroundRole(QPalette::Base);
    column_->setAutoFillBackground(true);
    // Background clicks on the column reach eventFilter, which clears the selection.
    column_->installEventFilter(this);
    blocks_ = new QVBoxLayout(column_);
    blocks_->setContentsMargins(20, 0, 20, 20);
    blocks_->setSpacing(0);
    scroll_->setWidget(column_);
    layout->addWidget(scroll_, 1);
    // Scrolling changes which tiles are in the viewport.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &MissingTexturesView::updateVisibleTiles);

    // The default button's key, while "Add … Selected" shows and the keyboard is in the pane: Return
    // typed into any other part of the window (the search field, the inspector) is that part's own.
    returnShortcut_ = new QShortcut(QKeySequence(Qt::Key_Return), this);
    enterShortcut_ = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    for (QShortcut* shortcut : {returnShortcut_, enterShortcut_}) {
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // Stays off until updateHeader finds a selection.
        shortcut->setEnabled(false);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // Collects the selected lumps in found_ order, not in the order they were clicked.
            std::vector<Lump> selected;
            for (const auto& [key, lump] : found_) {
                if (selection_.contains(key)) selected.push_back(lump);
            }
            if (!selected.empty()) add(selected);
        });
    }

    // Made once and kept: each rebuild moves it into the listed section, or leaves it hidden.
    listedList_ = new ListedWADList(model, openDocuments, column_);
    listedList_->hide();

    for (const auto changed : {&DocumentModel::mapUsageChanged, &DocumentModel::connectedMapsChanged})
        connect(&model, changed, this, &MissingTexturesView::scheduleRebuild);
    // A registry change can add or remove other windows, so the watched set is renewed before the
    // rebuild.
    connect(&openDocuments, &OpenDocuments::entriesChanged, this, [this] {
        watchOtherWindows();
        scheduleRebuild();
    });
    connect(&AppSettings::store(), &SettingsStore::valueChanged, this, [this](const QString& key) {
        if (key == AppSettings::Keys::thumbnailSize) scheduleRebuild();
    });
    watchOtherWindows();
    // The first rebuild runs at once, so the view is filled when constructed; later rebuilds are
    // queued.
    rebuild();
}

MissingTexturesView::~MissingTexturesView() {
    for (const auto& connection : otherWindows_)
        disconnect(connection);
}

void MissingTexturesView::watchOtherWindows() {
    // Old connections are dropped first, so calling this after each registry change leaves one set
    // per other window.
    for (const auto& connection : otherWindows_)
        disconnect(connection);
    otherWindows_.clear();
    // With the model or the registry gone, no window is watched.
    if (!model_ || !openDocuments_) return;
    for (DocumentModel* other : openDocuments_->others(*model_)) {
        for (const auto changed :
             {&DocumentModel::containerChanged, &DocumentModel::fileURLChanged, &DocumentModel::profileChanged})
            otherWindows_.push_back(connect(other, changed, this, &MissingTexturesView::scheduleRebuild));
        // A window gone without leaving the registry is skipped from then on.
        otherWindows_.push_back(connect(other, &QObject::destroyed, this, &MissingTexturesView::scheduleRebuild));
    }
}

// Coalesces bursts: the first call queues rebuildIfPending and later calls before it runs do
// nothing. For example, a container change and a file-name change in the same event cause one
// rebuild.
void MissingTexturesView::scheduleRebuild() {
    if (rebuildPending_) return;
    rebuildPending_ = true;
    QMetaObject::invokeMethod(this, &MissingTexturesView::rebuildIfPending, Qt::QueuedConnection);
}

void MissingTexturesView::rebuildIfPending() {
    // A direct rebuild in between has already cleared the flag, so the queued call then does
    // nothing.
    if (rebuildPending_) rebuild();
}

MissingTextureTile* MissingTexturesView::tileFor(const MapUsage::Missing& missing, const std::optional<Lump>& lump,
                                                 DocumentModel* wad, double size) {
    // Returns the tile for this name, reusing the one in tiles_ with updated content and size, or
    // making a new one in the column.
    const QString key = keyOf(missing.name);
    QStringList maps;
    if (const auto& usage = model_->mapUsage()) {
        for (const auto index : missing.maps) {
            // Map indices outside the usage's list of maps are skipped.
            if (index >= 0 && static_cast<std::size_t>(index) < usage->maps.size())
                maps.push_back(Text::toQString(usage->maps[static_cast<std::size_t>(index)].name));
        }
    }
    MissingTextureTile::Content content{missing, lump, wad ? wad->profilePointer() : nullptr, maps};
    // For a new name, operator[] inserts an empty pointer, and a deleted tile's pointer also reads
    // null; both cases get a new tile.
    MissingTextureTile* tile = tiles_[key];
    if (tile) {
        tile->setContent(std::move(content));
        tile->setSize(size);
    } else {
        tile = new MissingTextureTile(*model_, std::move(content), size, column_);
        tiles_[key] = tile;
    }
    // Only found tiles get actions; unfound tiles get empty ones and ignore clicks.
    if (lump) {
        tile->setActions([this, key](bool toggle) { select(key, toggle); },
                         [this, lump = *lump] { add(addable(lump)); });
    } else {
        tile->setActions({}, {});
    }
    // An unfound tile is never shown selected, even when its key is in selection_.
    tile->setSelected(lump && selection_.contains(key));
    return tile;
}

void MissingTexturesView::rebuild() {
    // Cleared first, so a change signalled during the rebuild queues another rebuild instead of
    // being lost.
    rebuildPending_ = false;
    if (!model_ || !openDocuments_) return;
    const auto& usage = model_->mapUsage();
    const std::vector<MapUsage::Missing> missing = usage ? usage->missing : std::vector<MapUsage::Missing>{};
    const Sources found = sources(*model_, *openDocuments_, missing);
    const std::vector<Group> grouped = groups(missing, found, *openDocuments_);

    std::vector<std::pair<QString, Lump>> pairs;
    std::vector<QString> names;
    for (const auto& group : grouped) {
        for (const auto& [entry, lump] : group.textures) {
            pairs.emplace_back(keyOf(entry.name), lump);
            names.push_back(keyOf(entry.name));
        }
    }
    // Selected textures no longer found leave the selection.
    if (shownOnce_ && names != foundNames_) {
        std::erase_if(selection_, [&names](const QString& key) { return std::ranges::find(names, key) == names.end(); });
    }
    foundNames_ = std::move(names);
    found_ = std::move(pairs);
    const auto& listed = ListedWADs::listed(*model_);
    const double size = AppSettings::thumbnailSize();

    // The tiles and the listed WADs stay; the blocks around them are made anew.
    const int scrollValue = scroll_->verticalScrollBar()->value();
    for (auto& [key, tile] : tiles_) {
        // Tiles and the listed list are moved onto the column before the old blocks that contain
        // them are deleted, so deleteLater on a block does not take them with it.
        if (tile) tile->setParent(column_);
    }
    listedList_->setParent(column_);
    listedList_->hide();
    // Removes spacings too; widgets are hidden at once and deleted once control returns to the
    // event loop.
    while (QLayoutItem* item = blocks_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Both refer to widgets of the old blocks.
    sections_.clear();
    advice_ = nullptr;
    // Collects the tiles used in this rebuild; the others are deleted near the end.
    std::map<QString, QPointer<MissingTextureTile>> kept;
    order_.clear();
    // Records each placed tile under its key and in display order.
    const auto take = [&](MissingTextureTile* tile) {
        kept[keyOf(tile->content().missing.name)] = tile;
        order_.emplace_back(tile);
        return tile;
    };

    // The maps that failed.
    std::vector<QString> failures;
    for (const auto& map : model_->connectedMaps()) {
        if (map.failure) failures.push_back(*map.failure);
    }
    if (!failures.empty()) {
        auto* block = new QWidget(column_);
        auto* lines = new QVBoxLayout(block);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(6);
        for (const QString& failure : failures)
            lines->addWidget(symbolLine(symbolPixmap(QStringLiteral("exclamationmark.triangle"), Theme::warning(), *this),
                                        failure, QPalette::Text, block));
        blocks_->addSpacing(16);
        blocks_->addWidget(block);
    }
    // Only maps that were read can say that nothing is missing.
    const std::size_t compared = ConnectedMap::compared(model_->connectedMaps()).size();
    // The all-clear line appears only when nothing is missing and either some map was compared or
    // none failed. For example, two maps that both failed to read show only their failures.
    if (missing.empty() && (compared > 0 || failures.empty())) {
        blocks_->addSpacing(16);
        blocks_->addWidget(symbolLine(symbolPixmap(QStringLiteral("checkmark.circle"), palette().color(QPalette::PlaceholderText), *this),
                                      MapCommandTitles::nothingMissing(compared),
                                      QPalette::PlaceholderText, column_));
    }

    for (const auto& group : grouped) {
        std::vector<MissingTextureTile*> groupTiles;
        std::vector<Lump> lumps;
        for (const auto& [entry, lump] : group.textures) {
            groupTiles.push_back(take(tileFor(entry, lump, group.wad, size)));
            lumps.push_back(lump);
        }
        //: Missing: adds every texture of one open WAD
        auto* action = new QPushButton(tr("Add %1 to This WAD").arg(static_cast<qlonglong>(lumps.size())));
        //: Missing: tooltip of the button adding the textures of one open WAD
        action->setToolTip(tr("Copy these textures from “%1” into this WAD").arg(group.name));
        connect(action, &QPushButton::clicked, this, [this, lumps] { add(lumps); });
        //: Missing: header of the textures an open WAD has
        makeSection(group.id, tr("In “%1”").arg(group.name), static_cast<std::int64_t>(group.textures.size()), action,
                    makeGrid(groupTiles));
    }

    std::vector<MapUsage::Missing> unfound;
    // Unfound entries stay in the order of `missing`.
    for (const auto& entry : missing) {
        if (!found.contains(radidu::UnicodeText::lowercased(entry.name))) unfound.push_back(entry);
    }
    // Also true when the maps list no WADs, since all_of on an empty list is true.
    const bool allListedOpen = std::ranges::all_of(
        listed, [this](const ListedWADs::Listed& wad) { return ListedWADs::isOpen(wad.path, *openDocuments_); });
    if (!unfound.empty()) {
        std::vector<MissingTextureTile*> unfoundTiles;
        for (const auto& entry : unfound)
            unfoundTiles.push_back(take(tileFor(entry, std::nullopt, nullptr, size)));
        auto* content = new QWidget;
        auto* rows = new QVBoxLayout(content);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(10);
        rows->addWidget(makeGrid(unfoundTiles));
        QString note;
        // The advice depends on the case: the maps list no WADs, every listed WAD is already open,
        // or some listed WADs are still closed.
        if (listed.empty())
            note = tr("The maps list no WADs. Open the WADs that have these textures, and Texelforge shows which has "
                      "each.");
        else if (allListedOpen)
            note = tr("None of the open WADs has these textures. Open others that have them, and Texelforge shows "
                      "which has each.");
        else
            note = tr("Open the WADs listed below, or others that have these textures, and Texelforge shows which has "
                      "each.");
        advice_ = new QLabel(note, content);
        advice_->setObjectName(QStringLiteral("advice"));
        advice_->setWordWrap(true);
        advice_->setTextFormat(Qt::PlainText);
        advice_->setFont(TextStyle::callout());
        advice_->setForegroundRole(QPalette::PlaceholderText);
        rows->addWidget(advice_);
        //: Missing: header of the textures no open WAD has
        makeSection(QStringLiteral("unfound"), tr("Not in an Open WAD"), static_cast<std::int64_t>(unfound.size()),
                    nullptr, content);
    }

    if (!listed.empty()) {
        //: Missing: opens every WAD the maps list that isn't open
        auto* action = new QPushButton(tr("Open Listed WADs"));
        // Greyed out when there is nothing left to open.
        action->setEnabled(!allListedOpen);
        connect(action, &QPushButton::clicked, this, [this] {
            if (model_ && openDocuments_) ListedWADs::open(*model_, *openDocuments_);
        });
        listedList_->refresh();
        makeSection(QStringLiteral("listed"), MapCommandTitles::listedWADs(model_->connectedMaps().size()),
                    static_cast<std::int64_t>(listed.size()), action, listedList_);
    } else {
        // Refreshed even without a section, while it stays hidden.
        listedList_->refresh();
    }
    // Keeps the blocks at the top when they are shorter than the viewport.
    blocks_->addStretch(1);

    // Tiles of names no longer missing go.
    for (auto& [key, tile] : tiles_) {
        // Tiles of names that are no longer shown are deleted.
        if (tile && !kept.contains(key)) tile->deleteLater();
    }
    tiles_ = std::move(kept);

    updateHeader();
    scroll_->verticalScrollBar()->setValue(scrollValue);

    const std::size_t openCount = openDocuments_->models().size();
    // Scrolls to the listed WADs only after the first rebuild, when the maps list some, and when a
    // window opened or more textures were found since the last rebuild. For example, opening a
    // listed WAD raises the open count from 2 to 3.
    const bool bringListed = shownOnce_ && !listed.empty() &&
                             (openCount > openCount_ || found_.size() > foundCount_);
    openCount_ = openCount;
    foundCount_ = found_.size();
    shownOnce_ = true;
    // Once the new blocks have their places.
    QMetaObject::invokeMethod(
        this,
        [this, bringListed] {
            // The new blocks' layouts first, and with them the scroll area's range.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            // Only once layouts have run do tile positions and the listed section's bottom edge
            // match what is on screen.
            updateVisibleTiles();
            if (bringListed) showListedWADs();
        },
        Qt::QueuedConnection);
    // Emitted synchronously, before the queued pass that marks tiles on screen.
    emit rebuilt();
}

MissingTexturesView::Section MissingTexturesView::makeSection(const QString& key, const QString& title,
                                                              std::int64_t count, QPushButton* action,
                                                              QWidget* content) {
    // Builds a folding section and registers it in sections_ under `key`. Folding is stored in
    // folded_ by key, so it survives rebuilds that recreate the section.
    Section section;
    section.widget = new QWidget(column_);
    section.widget->setObjectName(QStringLiteral("section:") + key);
    // Clicks on the section's background clear the selection.
    section.widget->installEventFilter(this);
    auto* rows = new QVBoxLayout(section.widget);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);

    auto* headerRow = new QHBoxLayout;
    headerRow->setSpacing(6);
    section.toggle = new QToolButton(section.widget);
    section.toggle->setObjectName(QStringLiteral("fold"));
    section.toggle->setAutoRaise(true);
    section.toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    section.toggle->setText(title);
    section.toggle->setFont(TextStyle::headline());
    section.toggle->setAccessibleName(title);
    const bool folded = folded_.contains(key);
    section.toggle->setArrowType(folded ? Qt::RightArrow : Qt::DownArrow);
    //: Missing: state of a section
    section.toggle->setAccessibleDescription(folded ? tr("Collapsed") : tr("Expanded"));
    headerRow->addWidget(section.toggle);
    auto* countLabel = new QLabel(QLocale().toString(static_cast<qlonglong>(count)), section.widget);
    countLabel->setObjectName(QStringLiteral("count"));
    countLabel->setFont(ViewFonts::monospacedDigits(TextStyle::body()));
    countLabel->setForegroundRole(QPalette::PlaceholderText);
    headerRow->addWidget(countLabel);
    headerRow->addStretch(1);
    // Moves the button into the header row; the unfound section passes none.
    if (action) {
        action->setParent(section.widget);
        headerRow->addWidget(action);
    }
    section.action = action;
    rows->addLayout(headerRow);

    // The content is moved into the section and stays hidden while the section is folded.
    content->setParent(section.widget);
    content->setVisible(!folded);
    rows->addWidget(content);
    section.content = content;
    connect(section.toggle, &QToolButton::clicked, this, [this, key] {
        // Flips the key: erase returns 0 when the section was open, and the key is then inserted,
        // folding it.
        if (!folded_.erase(key)) folded_.insert(key);
        const Section& shown = sections_.at(key);
        const bool nowFolded = folded_.contains(key);
        shown.toggle->setArrowType(nowFolded ? Qt::RightArrow : Qt::DownArrow);
        shown.toggle->setAccessibleDescription(nowFolded ? tr("Collapsed") : tr("Expanded"));
        shown.content->setVisible(!nowFolded);
        // Queued, because the visibility change is laid out later.
        QMetaObject::invokeMethod(this, &MissingTexturesView::updateVisibleTiles, Qt::QueuedConnection);
    });

    blocks_->addSpacing(16);
    blocks_->addWidget(section.widget);
    // An existing section with the same key is replaced.
    sections_[key] = section;
    return section;
}

QWidget* MissingTexturesView::makeGrid(const std::vector<MissingTextureTile*>& tiles) {
    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("tiles"));
    grid->installEventFilter(this);
    // The layout gets the thumbnail size plus 20 as its minimum; for example, a 64-point thumbnail
    // gives 84.
    const int minimum = static_cast<int>(AppSettings::thumbnailSize()) + 20;
    auto* flow = new TileFlowLayout(minimum, 12, grid);
    for (MissingTextureTile* tile : tiles) {
        tile->setParent(grid);
        flow->addWidget(tile);
        // Changing a widget's parent hides it, so each tile is shown again.
        tile->show();
    }
    return grid;
}

// Selection and adding

void MissingTexturesView::select(const QString& key, bool toggle) {
    if (toggle) {
        // A toggle flips a single name in or out; a plain select makes that name the only one
        // selected.
        if (!selection_.erase(key)) selection_.insert(key);
    } else {
        selection_ = {key};
    }
    applySelection();
}

void MissingTexturesView::applySelection() {
    for (const auto& [key, tile] : tiles_) {
        // Unfound tiles always stay unselected, then the header's button is remade to match.
        if (tile) tile->setSelected(tile->isFound() && selection_.contains(key));
    }
    updateHeader();
}

void MissingTexturesView::updateHeader() {
    const auto missing =
        static_cast<qlonglong>(model_ && model_->mapUsage() ? model_->mapUsage()->missing.size() : 0);
    //: Missing: the summary's title
    header_->setTitle(tr("%n textures missing", nullptr, static_cast<int>(missing)));
    //: Missing: under the summary's title
    header_->setSubtitle(missing > 0 ? std::optional(tr("%1 of them in open WADs").arg(static_cast<qlonglong>(found_.size())))
                                     : std::nullopt);
    std::vector<Lump> selected;
    for (const auto& [key, lump] : found_) {
        if (selection_.contains(key)) selected.push_back(lump);
    }
    QPushButton* button = nullptr;
    // The header button adds the selected textures if any are selected, otherwise every found
    // texture; there is no button when nothing is found.
    if (!selected.empty()) {
        //: Missing: adds the selected textures, the window's default button
        button = new QPushButton(tr("Add %1 Selected to This WAD").arg(static_cast<qlonglong>(selected.size())));
        button->setObjectName(QStringLiteral("addSelected"));
        // Makes it the default button, so pressing Return activates it.
        button->setDefault(true);
        connect(button, &QPushButton::clicked, this, [this, selected] { add(selected); });
    } else if (!found_.empty()) {
        std::vector<Lump> all;
        for (const auto& [key, lump] : found_)
            all.push_back(lump);
        //: Missing: adds every found texture
        button = new QPushButton(tr("Add All Found to This WAD"));
        button->setObjectName(QStringLiteral("addAllFound"));
        button->setToolTip(tr("Copy every missing texture an open WAD has into this WAD"));
        connect(button, &QPushButton::clicked, this, [this, all] { add(all); });
    }
    header_->setTrailing(button);
    // With no selection, Return and Enter go back to whichever widget has focus.
    returnShortcut_->setEnabled(!selected.empty());
    enterShortcut_->setEnabled(!selected.empty());
}

std::vector<Lump> MissingTexturesView::addable(const Lump& lump) const {
    // A lump outside the selection is added alone; a selected lump brings the whole selection with
    // it, in found_ order.
    if (!selection_.contains(keyOf(lump.name()))) return {lump};
    std::vector<Lump> selected;
    for (const auto& [key, found] : found_) {
        if (selection_.contains(key)) selected.push_back(found);
    }
    return selected;
}

void MissingTexturesView::add(const std::vector<Lump>& lumps) {
    if (!model_ || !openDocuments_) return;
    std::vector<DocumentModel::LumpFromGame> items;
    const auto others = openDocuments_->others(*model_);
    for (const Lump& lump : lumps) {
        // The window it came from, if it is still open and still has it.
        const auto source = std::ranges::find_if(others, [&lump](const DocumentModel* other) {
            return other->container().lump(lump.id()) != nullptr;
        });
        if (source != others.end()) items.push_back({lump, (*source)->profilePointer()});
    }
    model_->addMissingTextures(items);
    // The selection is cleared even when no lumps are added.
    selection_.clear();
    applySelection();
}

// Scrolling

void MissingTexturesView::updateVisibleTiles() {
    // The viewport in the column's coordinates, with the scroll value as its top edge.
    const QRect viewport(QPoint(0, scroll_->verticalScrollBar()->value()), scroll_->viewport()->size());
    for (const auto& [key, tile] : tiles_) {
        if (!tile) continue;
        // Tiles inside folded sections are not visible to the column, so they count as off screen
        // wherever they sit.
        const bool shown = tile->isVisibleTo(column_) &&
                           QRect(tile->mapTo(column_, QPoint(0, 0)), tile->QWidget::size()).intersects(viewport);
        tile->setOnScreen(shown);
    }
    listedList_->showVisibleRows();
}

void MissingTexturesView::showListedWADs() {
    const auto found = sections_.find(QStringLiteral("listed"));
    if (found == sections_.end()) return;
    QWidget* section = found->second.widget;
    const int bottom = section->mapTo(column_, QPoint(0, section->height())).y();
    QScrollBar* bar = scroll_->verticalScrollBar();
    // Scrolls so the listed section's bottom edge meets the viewport's bottom, clamped to the
    // bar's range. For example, a bottom edge at 900 in a viewport 600 high scrolls to 300.
    bar->setValue(std::clamp(bottom - scroll_->viewport()->height(), bar->minimum(), bar->maximum()));
}

void MissingTexturesView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Queued, so the new viewport size is in place when tiles are checked.
    QMetaObject::invokeMethod(this, &MissingTexturesView::updateVisibleTiles, Qt::QueuedConnection);
}

bool MissingTexturesView::eventFilter(QObject* watched, QEvent* event) {
    // A click on the background, not on a tile, clears the selection.
    if (event->type() == QEvent::MouseButtonPress && !selection_.empty()) {
        selection_.clear();
        applySelection();
    }
    return QWidget::eventFilter(watched, event);
}

// For tests

std::vector<MissingTextureTile*> MissingTexturesView::tiles() const {
    std::vector<MissingTextureTile*> shown;
    // Tiles in display order, with deleted ones skipped.
    for (const auto& tile : order_) {
        if (tile) shown.push_back(tile);
    }
    return shown;
}

MissingTextureTile* MissingTexturesView::tile(const QString& name) const {
    // Looks the tile up by the name lowercased with QString::toLower.
    const auto found = tiles_.find(name.toLower());
    return found == tiles_.end() ? nullptr : found->second.data();
}

QWidget* MissingTexturesView::section(const QString& key) const {
    const auto found = sections_.find(key);
    // Null when no section has that key, such as "listed" when the maps list no WADs.
    return found == sections_.end() ? nullptr : found->second.widget;
}

QToolButton* MissingTexturesView::sectionToggle(const QString& key) const {
    const auto found = sections_.find(key);
    return found == sections_.end() ? nullptr : found->second.toggle;
}

QPushButton* MissingTexturesView::sectionAction(const QString& key) const {
    const auto found = sections_.find(key);
    return found == sections_.end() ? nullptr : found->second.action;
}

} // namespace texelforge
