/*
 * Mirrors a DocumentModel in a sidebar tree. Every model signal it listens to runs refresh.
 * refresh derives a list of row keys, rebuilds the item model only when those keys differ from the
 * last ones, and then pushes map readings, counts, selection and footer text. Rows are header
 * items with their entries as children, and rows that need controls (the Maps header's plus
 * button, the compare button, each map row) get index widgets laid over them. Selection flows both
 * ways, and the showingCategory_ flag stops the view's own selection changes from being sent back
 * to the model as a user's choice.
 */
#include "Views/SidebarView.h"

#include "Document/DocumentModel.h"
#include "Maps/MapSidebarRow.h"
#include "Platform/Text.h"
#include "Views/GameMenuButton.h"
#include "Views/GamePicker.h"
#include "Views/SidebarList.h"
#include "Views/SidebarRowDelegate.h"
#include "Views/SymbolIcon.h"
#include "Views/ViewFonts.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>

#include <utility>

namespace texelforge {

namespace {

// A row whose accessible description is its count, written in the locale of the moment.
class CountedItem : public QStandardItem {
public:
    using QStandardItem::QStandardItem;

    // Computed at each call, so the description follows the locale and the count at that moment;
    // every other role and row kind falls through to the stored data.
    QVariant data(int role) const override {
        if (role == Qt::AccessibleDescriptionRole && QStandardItem::data(SidebarView::kindRole).toInt() ==
                                                         static_cast<int>(SidebarView::RowKind::category))
            return SidebarView::badgeText(QStandardItem::data(SidebarView::countRole).toLongLong());
        return QStandardItem::data(role);
    }
};

} // namespace

// Which section a row belongs to, in the order of the list.
enum class Section { contents, checks, maps };

// The list and footer must exist before connectModel and refresh, since refresh writes to rows_,
// list_, gameMenuButton_ and formatLabel_.
SidebarView::SidebarView(DocumentModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("sidebar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    makeList();
    layout->addWidget(list_, 1);
    layout->addWidget(makeFooter());
    connectModel();
    refresh();
}

// The window's model may go first: its connections go with it.
SidebarView::~SidebarView() = default;

void SidebarView::makeList() {
    rows_ = new QStandardItemModel(this);
    // Only category rows satisfy this predicate, so SidebarList's keyboard moves pass over
    // headers, map rows and the compare button.
    list_ = new SidebarList(
        [](const QModelIndex& index) { return index.data(kindRole).toInt() == static_cast<int>(RowKind::category); },
        this);
    list_->setObjectName(QStringLiteral("sidebarList"));
    list_->setModel(rows_);
    list_->setHeaderHidden(true);
    list_->setRootIsDecorated(false);
    // Sections cannot be collapsed by the user; rebuildRows opens all of them.
    list_->setItemsExpandable(false);
    list_->setExpandsOnDoubleClick(false);
    list_->setIndentation(0);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setFrameShape(QFrame::NoFrame);
    list_->viewport()->setBackgroundRole(QPalette::Window);
    list_->setItemDelegate(new SidebarRowDelegate(list_));
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SidebarView::selectionChanged);
}

QWidget* SidebarView::makeFooter() {
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("sidebarFooter"));
    footer->setFont(ViewFonts::caption(font()));
    auto* layout = new QVBoxLayout(footer);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(2);

    gameMenuButton_ = new GameMenuButton(footer);
    gameMenuButton_->setObjectName(QStringLiteral("gameMenu"));
    //: Sidebar footer: tooltip of the game menu
    gameMenuButton_->setToolTip(tr("Choose the game this WAD is for"));
    gameMenu_ = new QMenu(gameMenuButton_);
    gamePicker_ = new GamePicker(*gameMenu_, &model_);
    gameMenuButton_->setMenu(gameMenu_);
    layout->addWidget(gameMenuButton_, 0, Qt::AlignLeft);

    formatLabel_ = new QLabel(footer);
    formatLabel_->setObjectName(QStringLiteral("format"));
    formatLabel_->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(formatLabel_, 0, Qt::AlignLeft);
    return footer;
}

void SidebarView::connectModel() {
    // The same slot serves all five signals, because refresh works out by comparison what actually
    // changed.
    for (const auto changed :
         {&DocumentModel::containerChanged, &DocumentModel::profileChanged, &DocumentModel::countsChanged,
          &DocumentModel::categoryChanged, &DocumentModel::connectedMapsChanged})
        connect(&model_, changed, this, &SidebarView::refresh);
}

std::vector<SidebarCategory> SidebarView::categories() const {
    // A WAD with no lumps gets no Contents categories, and rowKeys then leaves out the Checks
    // section as well.
    if (model_.container().lumps.empty()) return {};
    return SidebarCategory::contents(model_.profile());
}

QString SidebarView::badgeText(std::int64_t count) {
    // Uses the default locale at each call: 1234567 in an English locale gives "1,234,567".
    return QLocale().toString(static_cast<qlonglong>(count));
}

void SidebarView::setCompareWithMaps(std::function<void()> action) {
    compareWithMaps_ = std::move(action);
    // Every key list has a Maps header, so the plus button exists after construction; the compare
    // button exists only while no map is connected and is reached through the QPointer.
    addMapsButton_->setEnabled(compareWithMaps_ != nullptr);
    if (QAbstractButton* button = compareButton()) button->setEnabled(compareWithMaps_ != nullptr);
}

std::vector<MapSidebarRow*> SidebarView::mapRows() const {
    std::vector<MapSidebarRow*> rows;
    for (const auto& row : mapRows_) {
        // Null entries are skipped, so callers get only live rows.
        if (row) rows.push_back(row);
    }
    return rows;
}

void SidebarView::compareWithMaps() {
    if (compareWithMaps_) compareWithMaps_();
}

// The rows

std::vector<SidebarView::RowKey> SidebarView::rowKeys() const {
    // With lumps and no maps: Contents header, the game's categories, Checks header,
    // needsAttention, Maps header, compare button. With two maps, the last part becomes two map
    // keys followed by the used, unused and missing categories.
    std::vector<RowKey> keys;
    const auto header = [&keys](Section section, QString title) {
        keys.push_back({RowKind::header, static_cast<int>(section), std::move(title)});
    };
    const auto category = [&keys](SidebarCategory value) {
        keys.push_back({RowKind::category, value.value(), value.title()});
    };

    //: Sidebar section header
    header(Section::contents, tr("Contents"));
    for (const SidebarCategory value : categories())
        category(value);
    if (!model_.container().lumps.empty()) {
        //: Sidebar section header
        header(Section::checks, tr("Checks"));
        category(SidebarCategory::needsAttention);
    }
    //: Sidebar section header
    header(Section::maps, tr("Maps"));
    const auto& maps = model_.connectedMaps();
    for (std::size_t i = 0; i < maps.size(); ++i)
        keys.push_back({RowKind::map, static_cast<int>(i), Text::fromPath(maps[i].url)});
    if (maps.empty()) {
        //: Sidebar, under Maps while no map is connected
        keys.push_back({RowKind::compareButton, 0, tr("Compare with Maps…")});
    } else {
        for (const SidebarCategory value :
             {SidebarCategory::usedByMaps, SidebarCategory::unusedByMaps, SidebarCategory::missingFromWAD})
            category(value);
    }
    return keys;
}

void SidebarView::refresh() {
    auto keys = rowKeys();
    // RowKey equality compares kind, value and text; equal keys keep the existing items, index
    // widgets and selection untouched.
    if (keys != keys_) {
        rebuildRows(keys);
        keys_ = std::move(keys);
    }
    // A map read again keeps its row, which shows the new reading.
    const auto& maps = model_.connectedMaps();
    // Bounded by both sizes; after a rebuild the two sizes match.
    for (std::size_t i = 0; i < mapRows_.size() && i < maps.size(); ++i) {
        if (mapRows_[i]) mapRows_[i]->setMap(maps[i]);
    }
    // Counts and selection come after any rebuild, which resets every count to 0 and loses the
    // selection.
    updateCounts();
    updateSelection();
    updateFooter();
}

void SidebarView::rebuildRows(const std::vector<RowKey>& keys) {
    // The rows go and come back whole: a few dozen at most, and the selection is put back below.
    const bool showing = std::exchange(showingCategory_, true);
    // The scroll position is saved because clearing the model resets it.
    const int scroll = list_->verticalScrollBar() ? list_->verticalScrollBar()->value() : 0;
    rows_->clear();
    // These pointed into the rows being cleared; they stay null until makeMapsHeader and
    // makeCompareButton recreate them.
    addMapsButton_ = nullptr;
    compareButton_ = nullptr;
    mapRows_.clear();
    // rowKeys always begins with a header, so section is set before any entry is appended under
    // it.
    QStandardItem* section = nullptr;
    std::vector<std::pair<QStandardItem*, RowKind>> withWidgets;
    std::vector<std::pair<QStandardItem*, std::size_t>> maps;
    for (const RowKey& key : keys) {
        auto* item = new CountedItem(key.text);
        item->setData(static_cast<int>(key.kind), kindRole);
        switch (key.kind) {
        case RowKind::header:
            item->setFlags(Qt::ItemIsEnabled);
            rows_->appendRow(item);
            section = item;
            // Only the Maps header carries a widget; rows collected here get their widgets once
            // the tree is filled and expanded.
            if (key.value == static_cast<int>(Section::maps)) withWidgets.emplace_back(item, key.kind);
            continue;
        case RowKind::category:
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setData(key.value, categoryRole);
            // Starts at 0; updateCounts writes the real values once the rebuild is done.
            item->setData(QVariant::fromValue<qlonglong>(0), countRole);
            break;
        case RowKind::map:
            item->setFlags(Qt::ItemIsEnabled);
            item->setText(
                Text::fromPath(model_.connectedMaps()[static_cast<std::size_t>(key.value)].url.filename()));
            // The row shows only the filename; the full path is kept under mapRole.
            item->setData(key.text, mapRole);
            maps.emplace_back(item, static_cast<std::size_t>(key.value));
            break;
        case RowKind::compareButton:
            item->setFlags(Qt::ItemIsEnabled);
            withWidgets.emplace_back(item, key.kind);
            break;
        }
        section->appendRow(item);
    }
    // Every section is opened here, since the user has no way to expand one.
    list_->expandAll();
    for (const auto& [item, kind] : withWidgets)
        list_->setIndexWidget(item->index(),
                              kind == RowKind::header ? makeMapsHeader() : makeCompareButton());
    for (const auto& [item, index] : maps) {
        auto* row = new MapSidebarRow(model_, model_.connectedMaps()[index]);
        mapRows_.emplace_back(row);
        list_->setIndexWidget(item->index(), row);
    }
    list_->verticalScrollBar()->setValue(scroll);
    showingCategory_ = showing;
}

QWidget* SidebarView::makeMapsHeader() {
    // Over the header row, whose title the delegate draws: the plus button at its trailing edge.
    auto* header = new QWidget;
    auto* layout = new QHBoxLayout(header);
    // The stretch pushes the button to the trailing edge, 14 pixels in, leaving the title that the
    // delegate draws visible at the leading side.
    layout->setContentsMargins(0, 0, 14, 0);
    layout->setSpacing(8);
    layout->addStretch(1);
    addMapsButton_ = new QToolButton(header);
    addMapsButton_->setObjectName(QStringLiteral("addMaps"));
    addMapsButton_->setAutoRaise(true);
    // Must follow the assignment above, since updateMapsIcon returns early while addMapsButton_ is
    // null.
    updateMapsIcon();
    addMapsButton_->setIconSize(QSize(16, 16));
    //: Sidebar: tooltip of the plus button in the Maps header
    addMapsButton_->setToolTip(tr("Compare with more maps"));
    addMapsButton_->setAccessibleName(tr("Compare with Maps…"));
    // Follows the action current at rebuild time, since a rebuild can create the button after
    // setCompareWithMaps has run.
    addMapsButton_->setEnabled(compareWithMaps_ != nullptr);
    connect(addMapsButton_, &QToolButton::clicked, this, &SidebarView::compareWithMaps);
    layout->addWidget(addMapsButton_);
    return header;
}

QWidget* SidebarView::makeCompareButton() {
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    // The leading inset less 4 gives a 6-pixel leading margin.
    layout->setContentsMargins(SidebarRowDelegate::leadingInset - 4, 0, 0, 0);
    auto* button = new QToolButton(holder);
    button->setObjectName(QStringLiteral("compareWithMaps"));
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setText(tr("Compare with Maps…"));
    button->setForegroundRole(QPalette::PlaceholderText);
    button->setEnabled(compareWithMaps_ != nullptr);
    connect(button, &QToolButton::clicked, this, &SidebarView::compareWithMaps);
    // Held in a QPointer, which goes null once the view deletes the index widget.
    compareButton_ = button;
    layout->addWidget(button);
    layout->addStretch(1);
    return holder;
}

void SidebarView::updateMapsIcon() {
    if (!addMapsButton_) return;
    addMapsButton_->setIcon(
        SymbolIcon::make(QStringLiteral("plus.circle"), 13, palette().color(QPalette::WindowText)));
}

void SidebarView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) updateMapsIcon();
}

std::optional<QModelIndex> SidebarView::indexOf(SidebarCategory category) const {
    // Two-level search: the top-level items are headers, and categories are their children. It
    // returns nullopt when the category has no row, such as the map categories while no map is
    // connected.
    for (int section = 0; section < rows_->rowCount(); ++section) {
        const QStandardItem* header = rows_->item(section);
        for (int row = 0; row < header->rowCount(); ++row) {
            const QStandardItem* item = header->child(row);
            if (item->data(kindRole).toInt() == static_cast<int>(RowKind::category) &&
                item->data(categoryRole).toInt() == category.value())
                return item->index();
        }
    }
    return std::nullopt;
}

void SidebarView::updateCounts() {
    const auto& counts = model_.counts();
    for (int section = 0; section < rows_->rowCount(); ++section) {
        QStandardItem* header = rows_->item(section);
        for (int row = 0; row < header->rowCount(); ++row) {
            QStandardItem* item = header->child(row);
            if (item->data(kindRole).toInt() != static_cast<int>(RowKind::category)) continue;
            const auto value = static_cast<SidebarCategory::Value>(item->data(categoryRole).toInt());
            const auto found = counts.find(value);
            const qlonglong count = found == counts.end() ? 0 : found->second;
            // Written only when the value differs, so unchanged rows send no dataChanged; a
            // category missing from the model's counts shows 0.
            if (item->data(countRole).toLongLong() != count) item->setData(count, countRole);
        }
    }
}

// The selection

void SidebarView::updateSelection() {
    // Raised so that the selection made here is not taken for the user's choice.
    const bool showing = std::exchange(showingCategory_, true);
    QItemSelectionModel& selection = *list_->selectionModel();
    if (const auto index = indexOf(model_.category())) {
        // Skipped when the row is already selected, so a refresh after the user's own click leaves
        // the current index alone; otherwise the keyboard's place moves to the row too.
        if (!selection.isSelected(*index))
            selection.setCurrentIndex(*index,
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        // When the model's category has no row, nothing stays selected.
        selection.clearSelection();
    }
    showingCategory_ = showing;
}

void SidebarView::selectionChanged() {
    // Changes made by the view itself are ignored.
    if (showingCategory_) return;
    const QModelIndexList selected = list_->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        // Deselecting is no choice: the category's row comes back, the keyboard's place stays where it
        // is so that the arrow keys still pass over headers.
        if (const auto index = indexOf(model_.category())) {
            const bool showing = std::exchange(showingCategory_, true);
            // select rather than setCurrentIndex leaves the current index, and so the keyboard's
            // place, where it was.
            list_->selectionModel()->select(*index,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            showingCategory_ = showing;
        }
        return;
    }
    const QModelIndex index = selected.front();
    // Only category rows are selectable, so this return is just a guard.
    if (index.data(kindRole).toInt() != static_cast<int>(RowKind::category)) return;
    const SidebarCategory category(static_cast<SidebarCategory::Value>(index.data(categoryRole).toInt()));
    // The model's categoryChanged then runs refresh, whose updateSelection finds the row already
    // selected and does nothing.
    if (category != model_.category()) model_.setCategory(category);
}

// The footer

void SidebarView::updateFooter() {
    // The name always comes from the profile; only the suffix tells a chosen game from a detected
    // one.
    const QString game = QString::fromStdString(model_.profile().gameName());
    // Not observed: read again at each redraw.
    if (model_.document()->chosenGame())
        //: Sidebar footer: the game chosen for the WAD
        gameMenuButton_->setText(tr("Game: %1").arg(game));
    else
        //: Sidebar footer: the game Texelforge decided the WAD is for
        gameMenuButton_->setText(tr("Game: %1 (detected)").arg(game));
    // The menu and its chevron are offered only when at least two games are available.
    const bool choice = GamePicker::games(&model_).size() >= 2;
    gameMenuButton_->setEnabled(choice);
    gameMenuButton_->setShowsChevron(choice);
    // The button's text width has changed, so the layout must ask for its size again.
    gameMenuButton_->updateGeometry();
    //: Sidebar footer: the WAD's container format
    formatLabel_->setText(tr("Format: %1").arg(QString::fromStdString(model_.format().displayName())));
}

} // namespace texelforge
