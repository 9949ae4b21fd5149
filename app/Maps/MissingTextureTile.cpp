/*
 * Shows one texture a connected map uses but this WAD lacks: a thumbnail when another open WAD has
 * it, a dashed box with a question mark when none does, and the name with, when found, the size
 * under it. Only found tiles can be selected or added; selecting and adding are callbacks given
 * through setActions, so the tile holds no selection of its own. Thumbnails come from the model's
 * ThumbnailCache asynchronously, keyed on lump, game and display settings: render asks,
 * cancelRender withdraws, and pending_ and imageKey_ keep late or repeated answers out. A
 * class-wide accessibility factory presents each tile as one list item with the add action.
 */
#include "Maps/MissingTextureTile.h"

#include "Platform/Text.h"
#include "Style/Theme.h"
#include "Views/Checkerboard.h"
#include "Views/PixelImage.h"

#include "TexelforgeKit/Text/ListText.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace texelforge {

namespace {

// Space above the picture; with gap and textHeight it fixes the tile's height in tileSize.
constexpr int topSpace = 10;

// One translated string serves the menu item and the accessibility action, so doAction can match
// the name it advertised.
QString addActionName() {
    //: Missing: context menu and accessibility action of a texture another open WAD has
    return QCoreApplication::translate("texelforge::MissingTextureTile", "Add to This WAD");
}

// The tile as assistive technology sees it: one element, selectable when found, with the adding action.
class TileAccessible : public QAccessibleWidget {
public:
    explicit TileAccessible(MissingTextureTile* tile) : QAccessibleWidget(tile, QAccessible::ListItem) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // A tile whose texture no open WAD has can be neither selected nor added.
        state.selectable = tile()->isFound();
        state.selected = tile()->isSelected();
        return state;
    }
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (tile()->isFound()) names.push_back(addActionName());
        return names;
    }
    void doAction(const QString& name) override {
        if (name == addActionName())
            tile()->addToThisWAD();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    MissingTextureTile* tile() const { return static_cast<MissingTextureTile*>(widget()); }
};

QAccessibleInterface* tileAccessible(const QString& className, QObject* object) {
    // Answers only for this class's widgets; returning null leaves every other object to Qt's
    // other factories.
    if (className == QLatin1String(MissingTextureTile::staticMetaObject.className()) && object->isWidgetType())
        return new TileAccessible(static_cast<MissingTextureTile*>(object));
    return nullptr;
}
constexpr int gap = 4;
constexpr int textHeight = 40;

QFont nameFont() {
    // Points as the grid's tiles count them: one a pixel.
    QFont font = Theme::nameFont();
    font.setPixelSize(12);
    return font;
}

QFont detailFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(11);
    return font;
}

// Width and height from the lump's mip texture; none when there is no lump or it holds no mip
// texture.
std::optional<std::pair<std::int64_t, std::int64_t>> textureSize(const std::optional<radidu::Lump>& lump) {
    if (!lump) return std::nullopt;
    const auto* texture = lump->mipTexture();
    if (!texture) return std::nullopt;
    return std::pair{texture->width(), texture->height()};
}

} // namespace

MissingTextureTile::MissingTextureTile(DocumentModel& model, Content content, double size, QWidget* parent)
    : QWidget(parent), model_(&model), content_(std::move(content)), size_(size) {
    setObjectName(QStringLiteral("MissingTexture"));
    // A function-local static, so the factory is installed by the first tile made and never again.
    static const bool accessible = [] {
        QAccessible::installFactory(tileAccessible);
        return true;
    }();
    (void)accessible;
    setFixedSize(tileSize(size_));
    setFocusPolicy(Qt::ClickFocus);
    deferredSelect_.setSingleShot(true);
    // One double-click interval: a plain click on a selected tile waits this long in case a second
    // click makes it a double-click.
    deferredSelect_.setInterval(QApplication::doubleClickInterval());
    connect(&deferredSelect_, &QTimer::timeout, this, [this] {
        // Fires only if no double-click stopped it, then selects with toggle false.
        if (select_) select_(false);
    });
    for (const auto changed :
         {&DocumentModel::profileChanged, &DocumentModel::viewGammaChanged, &DocumentModel::renderingChanged})
        connect(&model, changed, this, &MissingTextureTile::displayChanged);
    updateTexts();
}

MissingTextureTile::~MissingTextureTile() {
    cancelRender();
}

QSize MissingTextureTile::tileSize(double size) {
    // Size 64.4 rounds to 64, giving 84 by 118: 20 wider than the picture, and 10 + 64 + 4 + 40
    // high.
    const int side = static_cast<int>(std::lround(size));
    return {side + 20, topSpace + side + gap + textHeight};
}

void MissingTextureTile::setContent(Content content) {
    // The same lump in the same game draws the same picture, so only the texts and a repaint
    // follow; a change of game alone does redraw.
    const bool sameTexture = content.lump == content_.lump &&
                             (content.game ? content.game->id() : std::string()) ==
                                 (content_.game ? content_.game->id() : std::string());
    content_ = std::move(content);
    updateTexts();
    update();
    if (!sameTexture) {
        cancelRender();
        // With no lump the old picture is dropped; render then returns without asking, and
        // paintEvent draws the placeholder.
        if (!content_.lump) {
            image_.reset();
            imageKey_.reset();
        }
        render();
    }
}

void MissingTextureTile::setSize(double size) {
    if (size == size_) return;
    size_ = size;
    setFixedSize(tileSize(size_));
    // Drawn again for the new size.
    imageKey_.reset();
    cancelRender();
    render();
}

void MissingTextureTile::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

void MissingTextureTile::setActions(Select select, Add add) {
    select_ = std::move(select);
    add_ = std::move(add);
}

void MissingTextureTile::addToThisWAD() {
    // Does nothing for a tile not found or with no add callback, whichever caller it comes from,
    // the accessibility action included.
    if (isFound() && add_) add_();
}

void MissingTextureTile::setOnScreen(bool onScreen) {
    if (onScreen_ == onScreen) return;
    onScreen_ = onScreen;
    // An off-screen tile gives up its request; back on screen it asks again unless its image
    // already matches.
    if (onScreen_)
        render();
    else
        cancelRender();
}

QString MissingTextureTile::summary() const {
    return tr("Used by %1").arg(texelforgekit::ListText::joined(content_.maps, texelforgekit::ListText::Type::conjunction));
}

QString MissingTextureTile::accessibleValue() const {
    if (const auto size = textureSize(content_.lump))
        //: Missing: accessibility value of a texture found in another WAD
        return tr("%1 by %2 pixels").arg(size->first).arg(size->second);
    //: Missing: accessibility value of a texture no open WAD has
    return tr("Not in an open WAD");
}

void MissingTextureTile::updateTexts() {
    setToolTip(summary());
    setAccessibleName(Text::toQString(content_.missing.name));
    setAccessibleDescription(accessibleValue());
}

// The thumbnail

MissingTextureTile::Key MissingTextureTile::currentKey() const {
    // The display key makes a profile, gamma or rendering change give a new key, so displayChanged
    // draws again.
    return {content_.lump, content_.game ? content_.game->id() : std::string(),
            model_ ? model_->displayKey() : DocumentModel::DisplayKey{}};
}

void MissingTextureTile::render() {
    if (!onScreen_ || !model_ || !content_.lump) return;
    const Key key = currentKey();
    // An image already drawn for this key, or a request under way for it, needs no new request.
    if (imageKey_ == key || pending_ == key) return;
    cancelRender();
    pending_ = key;
    // Converted here, on the main thread: the model remembers the conversion per lump.
    const radidu::Lump drawn = content_.game ? model_->inThisGame(*content_.lump, content_.game) : *content_.lump;
    // A fresh token for this request; the previous one was cancelled just above.
    token_ = CancelToken();
    // Asked at twice the tile's side: size 64 asks for 128.
    model_->thumbnails().thumbnail(drawn, static_cast<std::int64_t>(size_ * 2), model_->displayRendering(), 0, token_,
                                   this, [this, key](ThumbnailCache::Answer answer) {
                                       // A newer drawing, or none wanted any more.
                                       if (pending_ != key) return;
                                       pending_.reset();
                                       // Content or display may have changed since the request
                                       // left; an answer for an older key is not kept.
                                       if (currentKey() != key) return;
                                       image_ = std::move(answer);
                                       imageKey_ = key;
                                       update();
                                       emit rendered();
                                   });
}

void MissingTextureTile::cancelRender() {
    // Nothing pending means nothing to cancel; a finished image stays.
    if (!pending_) return;
    token_.cancel();
    pending_.reset();
}

void MissingTextureTile::displayChanged() {
    // Off screen the tile draws when it comes back.
    render();
}

// Drawing

void MissingTextureTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette::ColorGroup group = isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    const QColor accent = palette().color(group, QPalette::Highlight);
    const QColor secondary = palette().color(group, QPalette::PlaceholderText);
    QColor tertiary = secondary;
    // The placeholder box and question mark use the secondary colour at 70% of its opacity.
    tertiary.setAlphaF(tertiary.alphaF() * 0.7f);

    if (selected_) {
        QColor fill = accent;
        fill.setAlphaF(0.14f);
        painter.setPen(QPen(accent, 2));
        painter.setBrush(fill);
        // Inset by one so the 2-point outline stays inside the tile.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }

    const QRectF picture((width() - size_) / 2, topSpace, size_, size_);
    if (!content_.lump) {
        // Dash and gap in pen widths: 5 and 4 points at 1.5.
        QPen dashed(tertiary, 1.5);
        dashed.setDashPattern({5 / 1.5, 4 / 1.5});
        painter.setPen(dashed);
        painter.setBrush(Qt::NoBrush);
        // Inset by half the pen width so the stroke stays inside the picture square.
        painter.drawRoundedRect(picture.adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
        QFont question = QApplication::font();
        // The question mark is a quarter of the picture side: 64 gives 16 pixels, never under 1.
        question.setPixelSize(std::max(1, static_cast<int>(std::lround(size_ * 0.25))));
        painter.setFont(question);
        painter.setPen(tertiary);
        painter.drawText(picture, Qt::AlignCenter, QStringLiteral("?"));
    } else if (image_ && !image_->isNull()) {
        // The image is fitted into the picture square, and the checkerboard is laid under exactly
        // that frame.
        const QRectF frame = PixelImage::fitted(image_->deviceIndependentSize(), picture);
        Checkerboard::paint(painter, frame, Theme::Checkerboard::light(palette()), Theme::Checkerboard::dark(palette()));
        PixelImage::paint(painter, frame, *image_);
    }

    const QRectF text(0, topSpace + size_ + gap, width(), textHeight);
    const QFont name = nameFont();
    const QFontMetricsF nameMetrics(name);
    painter.setFont(name);
    painter.setPen(palette().color(group, QPalette::Text));
    // Two points in from each side and one name-font line high.
    const QRectF nameLine(text.left() + 2, text.top(), text.width() - 4, nameMetrics.height());
    painter.drawText(nameLine, Qt::AlignHCenter | Qt::AlignTop,
                     nameMetrics.elidedText(Text::toQString(content_.missing.name), Qt::ElideMiddle, nameLine.width()));
    // The size line shows only for a found texture, under the name in the smaller detail font.
    if (const auto size = textureSize(content_.lump)) {
        painter.setFont(detailFont());
        painter.setPen(secondary);
        //: Missing: the size of a found texture, width × height
        painter.drawText(QRectF(text.left(), nameLine.bottom() + 1, text.width(), text.bottom() - nameLine.bottom() - 1),
                         Qt::AlignHCenter | Qt::AlignTop, tr("%1 × %2").arg(size->first).arg(size->second));
    }
}

// What the tile does

void MissingTextureTile::mousePressEvent(QMouseEvent* event) {
    // Ignored events go on to the parent widget, so clicks on a tile not found reach what lies
    // behind it.
    if (!isFound() || event->button() != Qt::LeftButton) return event->ignore();
    event->accept();
    // Control or Shift makes the click a toggle.
    const bool toggle = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (!toggle && selected_) {
        // It may be the first click of a double-click, which adds the whole selection.
        deferredSelect_.start();
        return;
    }
    if (select_) select_(toggle);
}

void MissingTextureTile::mouseReleaseEvent(QMouseEvent* event) {
    // A release is accepted only on a found tile, as the press is.
    if (!isFound()) return event->ignore();
    event->accept();
}

void MissingTextureTile::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!isFound() || event->button() != Qt::LeftButton) return event->ignore();
    event->accept();
    // The double-click cancels the waiting single select, so the whole selection stays for the
    // add.
    deferredSelect_.stop();
    addToThisWAD();
}

std::unique_ptr<QMenu> MissingTextureTile::makeContextMenu() {
    auto menu = std::make_unique<QMenu>(this);
    // An empty menu for a tile not found; contextMenuEvent never shows it for one.
    if (!isFound()) return menu;
    QAction* add = menu->addAction(addActionName());
    add->setObjectName(QStringLiteral("addToThisWAD"));
    connect(add, &QAction::triggered, this, &MissingTextureTile::addToThisWAD);
    return menu;
}

void MissingTextureTile::contextMenuEvent(QContextMenuEvent* event) {
    if (!isFound()) return event->ignore();
    event->accept();
    const QPointer<MissingTextureTile> guard(this);
    std::unique_ptr<QMenu> menu = makeContextMenu();
    menu->exec(event->globalPos());
    // If the tile was destroyed while the menu ran, the menu went with it as its child, so the
    // pointer is released rather than deleted a second time.
    if (!guard) (void)menu.release();
}

} // namespace texelforge
