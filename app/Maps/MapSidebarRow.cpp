/*
 * Paints one connected map's sidebar entry itself, the symbol and the elided file name, and holds
 * a single child, the stop button, pushed to the trailing end by a stretch. refresh rewrites the
 * tooltip, the accessibility texts and the stop button's label from map_, so both the constructor
 * and setMap go through it; the symbol and name are read from map_ at each paint. Stopping, from
 * the button or the menu, reaches the model later through the event loop, while opening and
 * revealing the file call MapEditor and FileManager directly.
 */
#include "Maps/MapSidebarRow.h"

#include "Document/DocumentModel.h"
#include "Maps/MapEditor.h"
#include "Maps/WADLocator.h"
#include "Platform/FileManager.h"
#include "Platform/Text.h"
#include "Style/SystemSymbol.h"
#include "Style/Theme.h"
#include "Views/SidebarRowDelegate.h"
#include "Views/SymbolIcon.h"

#include "TexelforgeKit/Text/ListText.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMetaObject>
#include <QPainter>
#include <QToolButton>

namespace texelforge {

namespace {

// Side of the stop button's icon; the button itself is 4 larger, 20 by 20, and sizeHint reserves
// this width for it.
constexpr int stopSide = 16;

} // namespace

MapSidebarRow::MapSidebarRow(DocumentModel& model, ConnectedMap map, QWidget* parent)
    : QWidget(parent), model_(&model), map_(std::move(map)) {
    setObjectName(QStringLiteral("ConnectedMap"));
    setAttribute(Qt::WA_Hover);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, SidebarRowDelegate::trailingInset - 1, 0);
    layout->setSpacing(4);
    layout->addStretch(1);
    stop_ = new QToolButton(this);
    stop_->setObjectName(QStringLiteral("stopComparing"));
    stop_->setAutoRaise(true);
    stop_->setFixedSize(stopSide + 4, stopSide + 4);
    stop_->setIconSize(QSize(stopSide, stopSide));
    // Clicking the stop button leaves keyboard focus where it was.
    stop_->setFocusPolicy(Qt::NoFocus);
    // Hidden until the pointer enters; setHovering shows and hides it.
    stop_->hide();
    connect(stop_, &QToolButton::clicked, this, &MapSidebarRow::stopComparing);
    layout->addWidget(stop_);
    // The icon is tinted from the palette, so it is made now and again on each palette change.
    updateStopIcon();
    refresh();
}

QString MapSidebarRow::fileName() const {
    return Text::fromPath(map_.url.filename());
}

void MapSidebarRow::setMap(ConnectedMap map) {
    // An equal map changes nothing, so the texts and a repaint are skipped.
    if (map == map_) return;
    map_ = std::move(map);
    refresh();
}

void MapSidebarRow::refresh() {
    const QString name = fileName();
    setToolTip(summary(map_));
    setAccessibleName(name);
    setAccessibleDescription(summary(map_));
    //: Tooltip and accessibility label of the stop button of a connected map
    const QString stop = tr("Stop Comparing with “%1”").arg(name);
    stop_->setToolTip(stop);
    stop_->setAccessibleName(stop);
    // The repaint switches the symbol between warning and document as map_.failure now says.
    update();
}

QString MapSidebarRow::summary(const ConnectedMap& map) {
    // A failure wins over any read data; a map with neither failure nor data gets an empty
    // tooltip.
    if (map.failure) return *map.failure;
    if (!map.map) return {};
    //: Tooltip of a connected map: how many textures it uses
    const QString uses = tr("Uses %n textures.", nullptr, static_cast<int>(map.map->textureNames.size()));
    if (map.map->wadPaths.empty())
        //: Tooltip of a connected map whose wad key is empty or missing
        return uses + QLatin1Char(' ') + tr("Lists no WADs.");
    QStringList names;
    // Only file names are shown, one per listed WAD path, joined by ListText as a conjunction
    // list.
    for (const auto& path : map.map->wadPaths)
        names.push_back(Text::toQString(WADLocator::fileName(path)));
    //: Tooltip of a connected map: the WADs its wad key names
    return uses + QLatin1Char(' ') +
           tr("Lists %1.").arg(texelforgekit::ListText::joined(names, texelforgekit::ListText::Type::conjunction));
}

std::unique_ptr<QMenu> MapSidebarRow::makeContextMenu() {
    auto menu = std::make_unique<QMenu>(this);
    // Copied so each action's lambda holds the path as it was when the menu was made, independent
    // of the row.
    const std::filesystem::path url = map_.url;
    const MapEditor::Choice choice = MapEditor::choice(url);
    // Only a "map" suffix, compared in lower case, counts as a map source here.
    const bool source = QFileInfo(Text::fromPath(url)).suffix().toLower() == QStringLiteral("map");
    QAction* editor = nullptr;
    switch (choice.kind) {
    case MapEditor::Choice::Kind::editor:
        //: Context menu of a connected map source: the level editor's name
        editor = menu->addAction(tr("Open in %1").arg(choice.editor->name));
        break;
    case MapEditor::Choice::Kind::ask:
        editor = menu->addAction(tr("Open in Editor…"));
        break;
    case MapEditor::Choice::Kind::none:
        // A map source gone from disk keeps its item, disabled.
        if (source) {
            editor = menu->addAction(tr("Open in Editor…"));
            editor->setEnabled(false);
        }
        break;
    }
    if (editor) {
        editor->setObjectName(QStringLiteral("openInEditor"));
        // One connection serves every kind that made an item; the disabled item cannot fire.
        connect(editor, &QAction::triggered, this, [url] { MapEditor::open(url); });
    }
    //: Context menu of a connected map
    QAction* show = menu->addAction(tr("Show in File Manager"));
    show->setObjectName(QStringLiteral("showInFileManager"));
    connect(show, &QAction::triggered, this, [url] { FileManager::show(url); });
    menu->addSeparator();
    //: Context menu of a connected map
    QAction* stop = menu->addAction(tr("Stop Comparing"));
    stop->setObjectName(QStringLiteral("stopComparing"));
    connect(stop, &QAction::triggered, this, &MapSidebarRow::stopComparing);
    return menu;
}

void MapSidebarRow::stopComparing() {
    // Queued, so disconnectMap runs after the click handler has returned; the lambda holds its own
    // copies of the model pointer and the url, and does nothing if the model is gone by then.
    QMetaObject::invokeMethod(
        model_, [model = model_, url = map_.url] {
            if (model) model->disconnectMap(url);
        },
        Qt::QueuedConnection);
}

QSize MapSidebarRow::sizeHint() const {
    // Room for the symbol, the whole file name and the stop button; the height is the taller of a
    // text line and the 20-point button.
    return {SidebarRowDelegate::leadingInset + SidebarRowDelegate::symbolSide + SidebarRowDelegate::spacing +
                fontMetrics().horizontalAdvance(fileName()) + stopSide + SidebarRowDelegate::trailingInset,
            std::max(fontMetrics().height(), stopSide + 4)};
}

void MapSidebarRow::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHovering(true);
}

void MapSidebarRow::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovering(false);
}

void MapSidebarRow::setHovering(bool hovering) {
    // Repeated enter or leave events change nothing.
    if (hovering_ == hovering) return;
    hovering_ = hovering;
    stop_->setVisible(hovering);
    update();
}

void MapSidebarRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette::ColorGroup group = isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    const int left = SidebarRowDelegate::leadingInset;
    const qreal side = SidebarRowDelegate::symbolSide;
    // Centred vertically, one point lower than the exact middle.
    const QRectF symbol(left, height() / 2.0 + 1 - side / 2, side, side);
    if (map_.failure)
        SystemSymbol::paint(painter, symbol, QStringLiteral("exclamationmark.triangle"),
                            SystemSymbol::Weight::regular, Theme::warning());
    else
        SystemSymbol::paint(painter, symbol, QStringLiteral("doc.text"), SystemSymbol::Weight::regular,
                            palette().color(group, QPalette::PlaceholderText));

    const int textLeft = left + SidebarRowDelegate::symbolSide + SidebarRowDelegate::spacing;
    // While the button shows, the name ends 4 points before it; otherwise at the trailing inset.
    // The width is clamped to zero for a row narrower than its symbol.
    const int textRight = stop_->isVisible() ? stop_->geometry().left() - 4 : width() - SidebarRowDelegate::trailingInset;
    const QRect text(textLeft, 0, std::max(0, textRight - textLeft), height());
    painter.setPen(palette().color(group, QPalette::Text));
    // Elided in the middle, so both the start and the end of the name stay visible.
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(fileName(), Qt::ElideMiddle, text.width()));
}

void MapSidebarRow::mouseDoubleClickEvent(QMouseEvent* event) {
    // Accepted so the double-click goes no further up the widget tree.
    event->accept();
    // Nothing for a compiled map, an RMF file or a map source gone from disk.
    MapEditor::open(map_.url);
}

void MapSidebarRow::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    const QPointer<MapSidebarRow> guard(this);
    std::unique_ptr<QMenu> menu = makeContextMenu();
    menu->exec(event->globalPos());
    // The row may have gone meanwhile, and the menu with it as its child.
    if (!guard) (void)menu.release();
}

void MapSidebarRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The stop icon is baked with the placeholder colour, so a new palette needs a new icon.
    if (event->type() == QEvent::PaletteChange) updateStopIcon();
}

void MapSidebarRow::updateStopIcon() {
    stop_->setIcon(SymbolIcon::make(QStringLiteral("xmark.circle.fill"), 12, palette().color(QPalette::PlaceholderText)));
}

} // namespace texelforge
