/*
 * Builds the preview panel from one controller: a header, a controls bar, the canvas, and the
 * light and animation bars, stacked in one vertical layout. The controller's changed, lumpChanged
 * and modelContentChanged signals all go to scheduleRefresh. It folds any number of them in one
 * event-loop turn into a single refresh, which reads the controller and sets the texts, the mip
 * segments, the zoom text and which bottom bars show. The controller is held by a QPointer, so
 * each callback checks it before use. The Background popover is made on demand, deleted when it
 * reports closed, and then the keyboard goes back to the panel.
 */
#include "Preview/QuickLookView.h"

#include "Preview/AlphaPopover.h"
#include "Preview/AnimationBar.h"
#include "Preview/BackgroundSplitButton.h"
#include "Preview/ElidedLabel.h"
#include "Preview/LightPreviewBar.h"
#include "Preview/QuickLookCanvas.h"
#include "Preview/QuickLookController.h"
#include "Preview/QuickLookRenderer.h"
#include "Preview/SegmentedControl.h"
#include "Preview/ViewToggleRow.h"
#include "Preview/ViewToggles.h"
#include "Preview/ZoomComboBox.h"
#include "Style/Theme.h"
#include "Views/SymbolIcon.h"

#include "TexelforgeKit/Ordering/TextureCategory.h"
#include "TexelforgeKit/Text/LumpDescription.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

namespace texelforge {

namespace {
// Returns an unparented sunken horizontal line; the layout it is added to gives it its parent.
QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}
} // namespace

// The renderer is made in the initializer list, parented to this view, because the canvas and the
// animation bar below take a reference to it.
QuickLookView::QuickLookView(QuickLookController& controller, QWidget* parent)
    : QWidget(parent), controller_(&controller), renderer_(new QuickLookRenderer(controller, this)) {
    setObjectName(QStringLiteral("quickLookView"));
    setMinimumSize(QuickLookController::minimumPanelWidth, QuickLookController::minimumPanelHeight);

    // The header.
    close_ = new QToolButton;
    close_->setObjectName(QStringLiteral("closeButton"));
    close_->setFocusPolicy(Qt::NoFocus);
    close_->setAutoRaise(true);
    close_->setFixedSize(26, 26);
    // The cross's colour is read from the palette once, here at construction.
    close_->setIcon(SymbolIcon::make(QStringLiteral("xmark"), 12, palette().color(QPalette::WindowText),
                                     SystemSymbol::Weight::bold));
    // The 13px radius is half the 26-pixel fixed size, so the button is drawn as a circle.
    close_->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 13px; "
                                         "background: rgba(128, 128, 128, 0.2); }"
                                         "QToolButton:hover { background: rgba(128, 128, 128, 0.35); }"));
    close_->setToolTip(tr("Close and show this texture in the inspector"));
    close_->setAccessibleName(tr("Close"));
    // Closing is left to the controller; the QPointer check skips the call once the controller is
    // gone.
    connect(close_, &QToolButton::clicked, this, [this] {
        if (controller_) controller_->closeShowingInspector();
    });
    title_ = new ElidedLabel;
    title_->setObjectName(QStringLiteral("quickLookTitle"));
    title_->setFont(Theme::QuickLook::headline(true));
    subtitle_ = new ElidedLabel;
    subtitle_->setObjectName(QStringLiteral("quickLookSubtitle"));
    subtitle_->setFont(Theme::QuickLook::caption());
    subtitle_->setForegroundRole(QPalette::PlaceholderText);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    names->addWidget(title_);
    names->addWidget(subtitle_);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 14, 14, 8);
    header->setSpacing(12);
    header->addWidget(close_, 0, Qt::AlignVCenter);
    header->addLayout(names, 1);

    // The controls bar.
    //: Quick Look: the hidden label of the mip-level picker
    mipPicker_ = new SegmentedControl(tr("Mip level"));
    mipPicker_->setObjectName(QStringLiteral("mipPicker"));
    connect(mipPicker_, &SegmentedControl::chosen, this, [this](int level) {
        if (controller_) controller_->setMipLevel(level);
    });
    toggles_ = new ViewToggleRow(controller);
    // The row forwards this signal from whichever form is on screen; showBackgroundPopover opens
    // or closes the popover.
    connect(toggles_, &ViewToggleRow::backgroundSettingsClicked, this, &QuickLookView::showBackgroundPopover);
    zoom_ = new ZoomComboBox(controller);
    zoom_->setFixedWidth(96);
    zoom_->setToolTip(tr("Zoom (Ctrl+ and Ctrl− zoom in and out, Ctrl+0 fits the window)"));
    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(14, 0, 14, 10);
    controls->setSpacing(12);
    controls->addWidget(mipPicker_, 0, Qt::AlignVCenter);
    controls->addWidget(toggles_, 1, Qt::AlignVCenter);
    controls->addWidget(zoom_, 0, Qt::AlignVCenter);

    // The canvas and the animation bar share the one renderer made above.
    canvas_ = new QuickLookCanvas(controller, *renderer_);
    lightDivider_ = divider();
    lightBar_ = new LightPreviewBar(controller);
    animationDivider_ = divider();
    animationSpace_ = new QWidget;
    animationSpace_->setFixedHeight(10);
    animationBar_ = new AnimationBar(controller, *renderer_);

    // The canvas alone has stretch 1, so it takes all height the other rows leave.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addLayout(controls);
    layout->addWidget(divider());
    layout->addWidget(canvas_, 1);
    layout->addWidget(lightDivider_);
    layout->addWidget(lightBar_);
    layout->addWidget(animationDivider_);
    layout->addWidget(animationSpace_);
    layout->addWidget(animationBar_);
    // The canvas keeps the keyboard, so that the panel's keys arrive.
    setFocusProxy(canvas_);

    // All three signals share one coalesced refresh, so a burst of them in one turn updates the
    // panel once.
    connect(&controller, &QuickLookController::changed, this, &QuickLookView::scheduleRefresh);
    connect(&controller, &QuickLookController::lumpChanged, this, &QuickLookView::scheduleRefresh);
    connect(&controller, &QuickLookController::modelContentChanged, this, &QuickLookView::scheduleRefresh);
    // The first refresh runs only here, after every widget it touches exists; refresh dereferences
    // title_, mipPicker_, zoom_ and the bars without checks.
    refresh();
}

QuickLookView::~QuickLookView() {
    // The children go after this destructor and may still tell the controller something.
    if (controller_) controller_->disconnect(this);
}

void QuickLookView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window would give the keyboard to its first control, the zoom field; the panel's keys need it
    // on the canvas.
    QWidget* focused = window()->focusWidget();
    // A focus already inside the panel, such as the zoom field, is left where it is.
    if (!focused || !isAncestorOf(focused)) canvas_->setFocus(Qt::OtherFocusReason);
}

void QuickLookView::scheduleRefresh() {
    // The flag stays set until the zero-delay timer fires, so further calls in the same turn add
    // no timer. For example, changed and then lumpChanged in one turn give one refresh. With this
    // as the timer's context, the lambda does not run once the view is destroyed.
    if (refreshScheduled_) return;
    refreshScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshScheduled_ = false;
        refresh();
    });
}

QString QuickLookView::mipHelp(int levels) {
    // The last key is levels − 1: with 4 levels the text reads "keys 0–3". refresh calls this only
    // when a mip texture exists.
    return tr("Mip level: the texture’s smaller versions (keys 0–%1)").arg(levels - 1);
}

// Returns an empty string unless there is a model, a lump and a displayed lump. The position
// counts the controller's lump, not the displayed one, among the model's visible lumps, matched by
// id.
QString QuickLookView::subtitleText(const QuickLookController& controller) {
    DocumentModel* model = controller.model();
    const auto& lump = controller.lump();
    const auto displayed = controller.displayedLump();
    if (!model || !lump || !displayed) return {};
    const auto& visible = model->visibleLumps();
    // Stays 1 when the lump is not among the visible lumps, so the text then reads "1 of N".
    qlonglong position = 1;
    for (std::size_t i = 0; i < visible.size(); ++i)
        if (visible[i].id() == lump->id()) {
            position = static_cast<qlonglong>(i + 1);
            break;
        }
    // A mip texture shows its dimensions; any other lump gets the detail text for the model's
    // format.
    const QString detail = displayed->mipTexture()
                               ? texelforgekit::LumpDescription::dimensions(*displayed->mipTexture())
                               : texelforgekit::LumpDescription::detail(*displayed, model->format());
    const radidu::GameProfile& profile = model->profile();
    const auto facts = displayed->facts();
    const QString kind = texelforgekit::LumpDescription::kindExplanation(
        texelforgekit::TextureCategory::kind(*displayed, profile), profile.animationFrame(facts), profile,
        profile.isTranslucent(facts), model->isDecal(*displayed));
    // The two-string arg fills %1 and %2 at once; the next two calls fill %3 and %4. For example,
    // the third of 120 visible lumps ends in "3 of 120".
    return tr("%1 · %2 · %3 of %4").arg(detail, kind).arg(position).arg(static_cast<qlonglong>(visible.size()));
}

void QuickLookView::refresh() {
    QuickLookController* controller = controller_;
    if (!controller) return;
    const auto displayed = controller->displayedLump();
    // An em dash stands in the title when nothing is displayed, and the title's tooltip is then
    // empty.
    const QString name = displayed ? QString::fromStdString(displayed->name()) : QStringLiteral("—");
    title_->setText(name);
    title_->setToolTip(displayed ? name : QString());
    const QString subtitle = subtitleText(*controller);
    subtitle_->setText(subtitle);
    //: Quick Look subtitle tooltip: the subtitle plus the browse keys
    subtitle_->setToolTip(tr("%1 (← → browse)").arg(subtitle));

    // The mip picker follows controller->lump(), while the title follows the displayed lump.
    // Without a mip texture the picker is hidden and the zoom field disabled.
    const radidu::MipTexture* texture = controller->lump() ? controller->lump()->mipTexture() : nullptr;
    mipPicker_->setVisible(texture != nullptr);
    if (texture) {
        std::vector<SegmentedControl::Segment> segments;
        const int levels = static_cast<int>(texture->mips.size());
        // With 4 mips the segments read "Mip 0", "1", "2", "3", with tags 0 to 3. setSegments
        // rebuilds the buttons only when this list changes, so calling it on every refresh keeps
        // the buttons otherwise.
        for (int level = 0; level < levels; ++level)
            segments.push_back({level == 0 ? tr("Mip 0") : QString::number(level), level, {}});
        mipPicker_->setSegments(segments);
        // The selection is set after setSegments, so new buttons get their checked state.
        mipPicker_->setSelectedTag(controller->mipLevel());
        mipPicker_->setToolTip(mipHelp(levels));
    }

    zoom_->setEnabled(texture != nullptr);
    // An explicit zoom is shown when set; otherwise the effective scale is shown.
    zoom_->setShownText(QuickLookController::percentText(controller->zoom().value_or(controller->effectiveScale())));

    // The light bar needs both the light view and the texture shown.
    const bool light = controller->showsLight() && controller->showsTexture();
    lightDivider_->setVisible(light);
    lightBar_->setVisible(light);
    // The animation bar decides for itself whether it has anything; its divider and 10-pixel
    // spacer show and hide with it.
    const bool motion = animationBar_->hasContent();
    animationDivider_->setVisible(motion);
    animationSpace_->setVisible(motion);
    animationBar_->setVisible(motion);
}

// A click while the popover is open closes it instead of opening another.
void QuickLookView::showBackgroundPopover() {
    if (popover_) {
        popover_->close();
        return;
    }
    QuickLookController* controller = controller_;
    if (!controller) return;
    // The second argument is the same liquid test that chooses between toggleAlpha and the
    // see-through background in ViewToggles.
    popover_ = new AlphaPopover(*controller, controller->showsTexture() && controller->isLiquid(), this);
    connect(popover_, &AlphaPopover::closed, this, &QuickLookView::popoverClosed);
    // The popover is anchored to the settings button of the toggle form now on screen, full or
    // compact.
    popover_->popUp(toggles_->shown().background().settingsButton());
}

void QuickLookView::popoverClosed() {
    // deleteLater, not delete, because this runs from the popover's own closed signal; the
    // QPointer would also clear itself on deletion.
    if (popover_) popover_->deleteLater();
    popover_ = nullptr;
    // The panel itself, not the button, takes the next keys.
    QTimer::singleShot(0, this, [this] {
        if (controller_ && controller_->panel()) controller_->panel()->takeKeyboard();
    });
}

} // namespace texelforge
