/*
 * Builds the Background popover as a two-face stack: index 0 is the settings face, with the Alpha
 * column (liquids only), the Background pop-up with its note, and the light column; index 1 is the
 * chooser, with a search field over either the texture list or a "No Textures" page. Every control
 * writes through the QuickLookController, and refresh() reads the controller back into the
 * widgets. The controller's changed and modelContentChanged signals drive that refresh.
 * setChoosing() flips between the faces and resizes the frame to the shown one, and choose()
 * routes what the pop-up picks. The sliders are rebuilt when the window becomes key, and hiding
 * stops pending thumbnails before emitting closed.
 */
#include "Preview/AlphaPopover.h"

#include "Platform/Text.h"
#include "Preview/AlphaSlider.h"
#include "Preview/BackgroundListModel.h"
#include "Preview/BackgroundThumbnail.h"
#include "Preview/LightSlider.h"
#include "Preview/QuickLookController.h"
#include "Style/Theme.h"
#include "Views/MakesWindowKey.h"
#include "Views/SliderColumn.h"
#include "Views/SymbolIcon.h"
#include "Views/ToolTipArea.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

#include <filesystem>

namespace texelforge {

namespace {

// Keeps only the last component of a path given as a QString, passing through Text's path helpers
// both ways; menu titles and notes use it to name a WAD.
QString fileName(const QString& path) {
    return Text::fromPath(Text::toPath(path).filename());
}

// A label drawn in the palette's placeholder colour, used for the note and the empty-list text.
QLabel* secondaryLabel(const QString& text = {}) {
    auto* label = new QLabel(text);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// A row of the chooser: the thumbnail, the name in the fixed-pitch font and the size at the right; a header
// in small bold secondary text over the window colour.
class ChooserDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Headers are 20 px tall. Texture rows are the thumbnail side plus 4, which leaves the 2 px
    // that paint() puts above the thumbnail and as much below it. The width given is always 100.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        return index.data(BackgroundListModel::isHeaderRole).toBool() ? QSize(100, 20)
                                                                       : QSize(100, BackgroundThumbnail::side + 4);
    }

    // The painter is saved and restored so that its font, pen and render-hint changes don't reach
    // the next row. The header branch restores before its early return for the same reason.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QPalette& colours = option.palette;
        const QRect area = option.rect;
        painter->save();
        QColor secondary = colours.color(QPalette::PlaceholderText);
        if (index.data(BackgroundListModel::isHeaderRole).toBool()) {
            painter->fillRect(area, colours.color(QPalette::Window));
            QFont font = Theme::QuickLook::caption();
            font.setWeight(QFont::DemiBold);
            painter->setFont(font);
            painter->setPen(secondary);
            painter->drawText(area.adjusted(4, 3, -4, -3), Qt::AlignLeft | Qt::AlignVCenter,
                              index.data().toString());
            painter->restore();
            return;
        }
        // A selected row gets the full highlight, and a row that is only hovered gets it at 25 %
        // alpha. The list's mouse tracking, set in the constructor, is what makes State_MouseOver
        // arrive.
        const bool selected = option.state & QStyle::State_Selected;
        const bool hovered = option.state & QStyle::State_MouseOver;
        if (selected || hovered) {
            QColor fill = colours.color(QPalette::Highlight);
            if (!selected) fill.setAlphaF(0.25f);
            painter->fillRect(area, fill);
        }
        const QRect thumb(area.left() + 4, area.top() + 2, BackgroundThumbnail::side, BackgroundThumbnail::side);
        const QImage image = index.data(BackgroundListModel::thumbnailRole).value<QImage>();
        // A row whose thumbnail has no image yet shows a faint square at 15 % of the secondary
        // colour instead.
        if (image.isNull()) {
            QColor placeholder = secondary;
            placeholder.setAlphaF(0.15f);
            painter->fillRect(thumb, placeholder);
        } else {
            // Scaling is unsmoothed so that texture pixels stay sharp. The image is fitted with
            // its aspect ratio kept, so a 128×64 texture in a square of side s is drawn s wide and
            // s/2 tall, centred on thumb.center() plus half a pixel, since QRect::center() rounds
            // down.
            painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
            const QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(thumb.size()), Qt::KeepAspectRatio);
            painter->drawImage(QRectF(QPointF(thumb.center()) - QPointF(fitted.width(), fitted.height()) / 2 +
                                          QPointF(0.5, 0.5),
                                      fitted),
                               image);
        }
        // The size text is right-aligned 6 px from the row's edge. Its width is measured in the
        // caption font, before the name font is set, so that the name can stop short of it.
        const QColor text = colours.color(selected ? QPalette::HighlightedText : QPalette::Text);
        const QString size = index.data(BackgroundListModel::sizeTextRole).toString();
        QRect sizeRect = area.adjusted(0, 0, -6, 0);
        int sizeWidth = 0;
        if (!size.isEmpty()) {
            painter->setFont(Theme::QuickLook::caption());
            painter->setPen(selected ? text : secondary);
            sizeWidth = painter->fontMetrics().horizontalAdvance(size);
            painter->drawText(sizeRect, Qt::AlignRight | Qt::AlignVCenter, size);
        }
        painter->setFont(Theme::nameFont());
        painter->setPen(text);
        // The name starts 9 px right of the thumbnail and ends 14 px before the size text. For
        // example, with a row right edge of 299, a thumbnail right edge of 40 and a 30 px size:
        // 299 − 40 − 9 − 30 − 14 = 206 px, elided on the right.
        const QRect nameRect(thumb.right() + 9, area.top(), area.right() - thumb.right() - 9 - sizeWidth - 14,
                             area.height());
        painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, nameRect.width()));
        painter->restore();
    }
};

} // namespace

// A Qt::Popup frame that is not deleted on close, so popUp() can show the same instance again. The
// stack's insertion order (settings, then chooser) is what setChoosing()'s indices 0 and 1 rely
// on.
AlphaPopover::AlphaPopover(QuickLookController& controller, bool alpha, QWidget* parent)
    : QFrame(parent, Qt::Popup), controller_(&controller), alpha_(alpha) {
    setObjectName(QStringLiteral("alphaPopover"));
    setFrameShape(QFrame::StyledPanel);
    setAttribute(Qt::WA_DeleteOnClose, false);
    faces_ = new QStackedLayout(this);

    // The settings face.
    auto* settings = new QWidget;
    auto* column = new QVBoxLayout(settings);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(14);
    // The profile is null when the controller has no model; AlphaSlider::help then gives its
    // generic tooltip.
    const radidu::GameProfile* profile = controller.model() ? &controller.model()->profile() : nullptr;
    // Without alpha, alphaColumn_ and alphaSlider_ stay null, which rebuildSliders() and refresh()
    // test before using them.
    if (alpha_) {
        alphaSlider_ = new AlphaSlider(controller);
        alphaValue_ = new QLabel;
        alphaValue_->setObjectName(QStringLiteral("alphaValue"));
        //: Quick Look: the liquid's see-through slider's label
        alphaColumn_ = new SliderColumn(false, new QLabel(tr("Alpha")), alphaValue_, alphaSlider_);
        (new ToolTipArea(*alphaColumn_, alphaColumn_))->setText(AlphaSlider::help(profile));
        column->addWidget(alphaColumn_);
    }

    // The pop-up's chosen signal goes to choose(), which handles all three kinds of item.
    popUp_ = new BackgroundPopUp;
    // The columns are 178 wide, or as wide as a larger font needs (SliderColumn's size hint); the pop-up
    // and the note take the same width.
    popUp_->setMinimumWidth(columnWidth);
    //: Quick Look Alpha: what the liquid is seen over
    popUp_->setAccessibleName(tr("Background"));
    connect(popUp_, &BackgroundPopUp::chosen, this, &AlphaPopover::choose);
    // The note stays hidden until refresh() finds a non-empty missingNote().
    note_ = secondaryLabel();
    note_->setObjectName(QStringLiteral("missingNote"));
    note_->setFont(Theme::QuickLook::caption());
    note_->setWordWrap(true);
    note_->setMinimumWidth(columnWidth);
    auto* pickers = new QWidget;
    auto* pickerColumn = new QVBoxLayout(pickers);
    pickerColumn->setContentsMargins(0, 0, 0, 0);
    pickerColumn->setSpacing(4);
    pickerColumn->addWidget(popUp_);
    pickerColumn->addWidget(note_);
    // The Background column has no value label, so an empty widget takes that slot.
    auto* backgroundColumn = new SliderColumn(false, new QLabel(tr("Background")), new QWidget, pickers);
    column->addWidget(backgroundColumn);

    // Made through makeLightSlider() so that a rebuilt slider gets the same connection to the
    // controller.
    lightSlider_ = makeLightSlider();
    lightValue_ = new QLabel;
    lightValue_->setObjectName(QStringLiteral("backgroundLightValue"));
    //: Quick Look Alpha: the light on the texture behind the liquid
    lightColumn_ = new SliderColumn(false, new QLabel(tr("Background light")), lightValue_, lightSlider_);
    (new ToolTipArea(*lightColumn_, lightColumn_))
        ->setText(alpha_
                      //: Quick Look Alpha: the background light's tooltip
                      ? tr("How brightly the background is lit. Floors under water are usually dim.")
                      //: Quick Look Background: the light's tooltip; decals and grates take the wall's light
                      : tr("How brightly the wall and the texture on it are lit."));
    column->addWidget(lightColumn_);
    column->addStretch(1);
    faces_->addWidget(settings);

    // The chooser face.
    auto* chooser = new QWidget;
    auto* chooserColumn = new QVBoxLayout(chooser);
    chooserColumn->setContentsMargins(14, 14, 14, 14);
    chooserColumn->setSpacing(8);
    // The back button takes no focus, and clicking it returns to the settings face.
    back_ = new QToolButton;
    back_->setAutoRaise(true);
    back_->setFocusPolicy(Qt::NoFocus);
    //: Quick Look Alpha: back from the texture list
    back_->setText(tr("Back"));
    back_->setIcon(SymbolIcon::make(QStringLiteral("chevron.left"), 11, palette().color(QPalette::ButtonText)));
    back_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(back_, &QToolButton::clicked, this, [this] { setChoosing(false); });
    auto* backRow = new QHBoxLayout;
    backRow->addWidget(back_);
    backRow->addStretch(1);
    chooserColumn->addLayout(backRow);
    // Fixed at 300 px, the same width as the list and the "No Textures" page, so the chooser face
    // keeps one width.
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("backgroundSearch"));
    //: Quick Look Alpha: the texture list's search field
    search_->setPlaceholderText(tr("Search"));
    search_->setClearButtonEnabled(true);
    search_->setFixedWidth(300);
    chooserColumn->addWidget(search_);
    model_ = new BackgroundListModel(this);
    list_ = new QListView;
    list_->setObjectName(QStringLiteral("backgroundList"));
    list_->setModel(model_);
    list_->setItemDelegate(new ChooserDelegate(list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setMouseTracking(true);
    list_->setFixedSize(300, 260);
    noTextures_ = secondaryLabel(tr("No Textures"));
    //: Quick Look Alpha: the texture list is empty
    noTextures_->setText(tr("No Textures"));
    noTextures_->setAlignment(Qt::AlignCenter);
    noTextures_->setFixedSize(300, 260);
    auto* listArea = new QWidget;
    // Page 0 is the list and page 1 the "No Textures" label; the search handler and refreshList()
    // switch between them by row count.
    listPages_ = new QStackedLayout(listArea);
    listPages_->addWidget(list_);
    listPages_->addWidget(noTextures_);
    chooserColumn->addWidget(listArea);
    faces_->addWidget(chooser);
    // Each edit re-filters the model and shows the empty page when no row matches.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        model_->setSearch(text);
        listPages_->setCurrentWidget(model_->rowCount() == 0 ? static_cast<QWidget*>(noTextures_) : list_);
    });
    // Clicks on rows that have no entry are ignored, as are clicks after the controller is gone.
    // The reference is copied first, so that nothing after setChoosing() reads through the model's
    // entry pointer.
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        const auto* entry = model_->entry(index.row());
        if (!entry || !controller_) return;
        const BackgroundReference reference = entry->reference;
        setChoosing(false);
        controller_->setBackground(reference);
    });

    // Starts on the settings face, which also sizes the frame to it.
    setChoosing(false);
    new MakesWindowKey(
        [this] {
            // Recorded for isKey(), then the sliders are rebuilt and sliderBuilds_ goes up.
            isKey_ = true;
            rebuildSliders();
        },
        this);
    connect(&controller, &QuickLookController::changed, this, &AlphaPopover::refresh);
    // A change of the model's content can change the set of textures, so the list is reloaded as
    // well whenever the chooser is showing.
    connect(&controller, &QuickLookController::modelContentChanged, this, [this] {
        refresh();
        if (choosing_) refreshList();
    });
    refresh();
}

// Each call makes a new slider starting from the controller's lighting, or a default Lighting once
// the controller is gone. Its edits are written back only while the controller still exists.
LightSlider* AlphaPopover::makeLightSlider() {
    auto* slider = new LightSlider(controller_ ? controller_->lighting() : texelforgekit::Lighting());
    connect(slider, &LightSlider::lightingEdited, this, [this](const texelforgekit::Lighting& lighting) {
        if (controller_) controller_->setLighting(lighting);
    });
    return slider;
}

// The new sliders replace the old ones in their columns, and the count feeds sliderBuilds(). The
// closing refresh() loads the current values into the new sliders.
void AlphaPopover::rebuildSliders() {
    // Made again in the window that now has the keyboard, so that they take it and the first click at once.
    if (!controller_) return;
    if (alphaColumn_) {
        alphaSlider_ = new AlphaSlider(*controller_);
        alphaColumn_->setSlider(alphaSlider_);
    }
    lightSlider_ = makeLightSlider();
    lightColumn_->setSlider(lightSlider_);
    ++sliderBuilds_;
    refresh();
}

// Always opens on the settings face. It refreshes before adjustSize() so that the note's text and
// visibility are counted in the size. The frame is then placed at the anchor's bottom-left corner
// in global coordinates.
void AlphaPopover::popUp(QWidget& anchor) {
    setChoosing(false);
    refresh();
    adjustSize();
    move(anchor.mapToGlobal(QPoint(0, anchor.height())));
    show();
}

// The search is cleared only when coming from the settings face, so calling this again while
// already choosing keeps the query. adjustSize() at the end applies the size policies set in the
// loop.
void AlphaPopover::setChoosing(bool choosing) {
    if (choosing && !choosing_) search_->clear();
    choosing_ = choosing;
    faces_->setCurrentIndex(choosing ? 1 : 0);
    // The frame takes the size of the face it shows, not of the larger one.
    for (int face = 0; face < faces_->count(); ++face)
        faces_->widget(face)->setSizePolicy(face == faces_->currentIndex() ? QSizePolicy::Preferred
                                                                           : QSizePolicy::Ignored,
                                            face == faces_->currentIndex() ? QSizePolicy::Preferred
                                                                           : QSizePolicy::Ignored);
    if (choosing) {
        refreshList();
        search_->setFocus(Qt::OtherFocusReason);
    }
    adjustSize();
}

// Reloads the groups from possibleBackgrounds() and picks the list page or the empty page, as a
// search does; it does nothing without a controller.
void AlphaPopover::refreshList() {
    if (!controller_) return;
    model_->setGroups(controller_->possibleBackgrounds());
    listPages_->setCurrentWidget(model_->rowCount() == 0 ? static_cast<QWidget*>(noTextures_) : list_);
}

// Empty entries split the items into groups: Checkerboard; the recent backgrounds, only when there
// are any; and Choose Texture…. Two recent textures give six items, and none gives three.
std::vector<std::optional<BackgroundPopUp::Item>> AlphaPopover::backgroundItems() const {
    using Choice = BackgroundPopUp::Choice;
    std::vector<std::optional<BackgroundPopUp::Item>> items;
    //: Quick Look Alpha: the liquid seen over the checkerboard
    items.push_back(BackgroundPopUp::Item{tr("Checkerboard"), Choice{Choice::Kind::checkerboard, std::nullopt}});
    if (controller_ && !controller_->recentBackgrounds().empty()) {
        items.push_back(std::nullopt);
        for (const BackgroundReference& reference : controller_->recentBackgrounds()) {
            // A recent texture from another WAD (one with a path) is titled with that WAD's file
            // name; one from this WAD is titled with its name alone.
            const QString title =
                reference.path
                    //: Quick Look background menu: a texture of another WAD, and that WAD's file name
                    ? tr("%1 — %2").arg(reference.name, fileName(*reference.path))
                    : reference.name;
            items.push_back(BackgroundPopUp::Item{title, Choice{Choice::Kind::texture, reference}});
        }
    }
    items.push_back(std::nullopt);
    //: Quick Look Alpha: pick a texture of the WAD to see the liquid over
    items.push_back(BackgroundPopUp::Item{tr("Choose Texture…"), Choice{Choice::Kind::choose, std::nullopt}});
    return items;
}

// Empty unless the controller has a chosen background that it reports missing. There are three
// cases: no path means the texture left this WAD; wadGone means the other WAD's file can't be
// found; otherwise that WAD no longer has the texture.
QString AlphaPopover::missingNote() const {
    if (!controller_ || !controller_->background() || !controller_->isBackgroundMissing()) return {};
    const BackgroundReference& chosen = *controller_->background();
    if (!chosen.path)
        //: Quick Look background: the chosen texture was renamed or deleted
        return tr("“%1” is no longer in this WAD; the checkerboard shows instead.").arg(chosen.name);
    if (controller_->missingBackgroundReason() == MissingBackground::wadGone)
        //: Quick Look background: the chosen texture's WAD file is gone; its file name
        return tr("%1 can’t be found: it was deleted, is in the Trash, or is on a volume that isn’t "
                  "connected. The checkerboard shows instead.")
            .arg(fileName(*chosen.path));
    //: Quick Look background: the chosen texture's WAD no longer has it; the texture's and the WAD's names
    return tr("“%1” is no longer in %2; the checkerboard shows instead.").arg(chosen.name, fileName(*chosen.path));
}

// The QPointer is read once into a plain pointer and checked for null before use. The items are
// replaced before the selection is set, so the selection matches the new list.
void AlphaPopover::refresh() {
    QuickLookController* controller = controller_;
    if (!controller) return;
    if (alphaSlider_) {
        alphaSlider_->refresh();
        alphaValue_->setText(AlphaSlider::valueText(controller->liquidAlpha()));
    }
    popUp_->setItems(backgroundItems());
    using Choice = BackgroundPopUp::Choice;
    // The selection is the controller's texture or the Checkerboard, never "Choose Texture…".
    popUp_->setSelection(controller->background() ? Choice{Choice::Kind::texture, controller->background()}
                                                  : Choice{Choice::Kind::checkerboard, std::nullopt});
    const QString note = missingNote();
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
    lightSlider_->setLighting(controller->lighting());
    lightValue_->setText(LightSlider::valueText(controller->lighting()));
    // The light column is dimmed and its slider disabled while the controller has no current
    // background.
    const bool lit = controller->currentBackground().has_value();
    lightColumn_->setDimmed(!lit);
    lightSlider_->setEnabled(lit);
}

void AlphaPopover::choose(const BackgroundPopUp::Choice& choice) {
    if (!controller_) return;
    using Kind = BackgroundPopUp::Choice::Kind;
    switch (choice.kind) {
    case Kind::checkerboard:
        controller_->setBackground(std::nullopt);
        break;
    case Kind::choose:
        setChoosing(true);
        // The pop-up shows the controller's choice, not "Choose Texture…".
        refresh();
        // The other two kinds only write to the controller.
        break;
    case Kind::texture:
        controller_->setBackground(choice.reference);
        break;
    }
}

void AlphaPopover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    // No thumbnail is drawn for a list nobody sees any more.
    model_->cancelThumbnails();
    // closed is emitted after the base hide handling and after the thumbnails are cancelled.
    emit closed();
}

} // namespace texelforge
