/*
 * Builds the bar under the preview: play/pause, a still-frame note, a motion line for liquids and
 * skies, the Normal/Triggered picker, a frame counter and the frame strip. Controller and renderer
 * signals only schedule a refresh, which runs once per event-loop pass. refresh() shows either the
 * motion layout, when there is no frame sequence, or the sequence layout. In the sequence layout,
 * the strip's names and tooltips are worked out again only when the base, variant, model or frames
 * differ from the described* fields.
 */
#include "Preview/AnimationBar.h"

#include "Preview/FrameStrip.h"
#include "Preview/FrameTile.h"
#include "Preview/QuickLookController.h"
#include "Preview/QuickLookRenderer.h"
#include "Preview/SegmentedControl.h"
#include "Views/SymbolIcon.h"

#include "RADIdu/Games/NamedFrameAnimations.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace texelforge {

using radidu::AnimationFrame;

namespace {
QLabel* secondaryLabel() {
    auto* label = new QLabel;
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}
} // namespace

// The bar's fixed height is barHeight plus the 10 px bottom margin.
AnimationBar::AnimationBar(QuickLookController& controller, QuickLookRenderer& renderer, QWidget* parent)
    : QWidget(parent), controller_(&controller), renderer_(&renderer), play_(new QPushButton),
      note_(secondaryLabel()), motion_(secondaryLabel()),
      //: Quick Look: the hidden label of the animation's frame-set picker
      variants_(new SegmentedControl(tr("Frames"))), counter_(secondaryLabel()), strip_(new FrameStrip),
      filler_(new QWidget) {
    setObjectName(QStringLiteral("animationBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 0, 14, 10);
    layout->setSpacing(12);
    setFixedHeight(barHeight + 10);

    play_->setObjectName(QStringLiteral("playButton"));
    play_->setFocusPolicy(Qt::NoFocus);
    play_->setMinimumWidth(58);
    connect(play_, &QPushButton::clicked, this, [this] {
        if (controller_) controller_->togglePlaying();
    });

    // Segment tags are the Variant values cast to int; the chosen handler casts them back.
    variants_->setSegments({//: Animation frames shown normally (+0…+9)
                            {tr("Normal"), static_cast<int>(AnimationFrame::Variant::normal), {}},
                            //: Animation frames shown while a switch is triggered (+a…+j)
                            {tr("Triggered"), static_cast<int>(AnimationFrame::Variant::alternate), {}}});
    variants_->setToolTip(
        tr("The normal frames, or the frames shown while the brush is triggered, e.g. a pressed button"));
    connect(variants_, &SegmentedControl::chosen, this, [this](int tag) {
        if (controller_) controller_->selectVariant(static_cast<AnimationFrame::Variant>(tag));
    });

    // Digits of equal width, so that the counter does not jitter while playing.
    counter_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    counter_->setToolTip(tr("Alt+← and Alt+→ step through the frames"));

    // Clicking a frame stops playback first, so that the shown frame isn't replaced at the next
    // tick.
    connect(strip_, &FrameStrip::frameClicked, this, [this](const radidu::UUID& frame) {
        if (!controller_) return;
        controller_->setPlaying(false);
        controller_->showFrame(frame);
    });

    // The filler takes the strip's stretch when the strip is hidden; refresh() shows exactly one
    // of the two.
    filler_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    for (QWidget* child : std::initializer_list<QWidget*>{play_, note_, motion_, variants_, counter_})
        layout->addWidget(child, 0, Qt::AlignVCenter);
    layout->addWidget(strip_, 1, Qt::AlignVCenter);
    layout->addWidget(filler_, 1);

    // All four signals only schedule, so a burst of them costs one refresh.
    connect(&controller, &QuickLookController::changed, this, &AnimationBar::scheduleRefresh);
    connect(&controller, &QuickLookController::lumpChanged, this, &AnimationBar::scheduleRefresh);
    connect(&controller, &QuickLookController::modelContentChanged, this, &AnimationBar::scheduleRefresh);
    connect(&renderer, &QuickLookRenderer::changed, this, &AnimationBar::scheduleRefresh);
    refresh();
}

// True for an animation sequence, a liquid or a sky.
bool AnimationBar::hasContent() const {
    return controller_ && (controller_->sequence() || controller_->isLiquid() || controller_->isSky());
}

// Coalesces refreshes into one zero-delay timer. The flag is cleared before refresh() runs, so a
// signal raised during it schedules another.
void AnimationBar::scheduleRefresh() {
    if (refreshScheduled_) return;
    refreshScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshScheduled_ = false;
        refresh();
    });
}

void AnimationBar::refresh() {
    QuickLookController* controller = controller_;
    if (!controller) return;
    const bool playing = controller->isPlaying();
    play_->setText(playing ? tr("Pause") : tr("Play"));
    play_->setIcon(SymbolIcon::make(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), 11,
                                    palette().color(QPalette::ButtonText)));
    play_->setToolTip(playing ? tr("Pause the animation (P)") : tr("Play the animation at game speed (P)"));

    const auto sequence = controller->sequence();
    const bool motion = !sequence && (controller->isLiquid() || controller->isSky());
    // Without a sequence, only a liquid or sky shows Play and its motion line; everything else is
    // hidden. The motion text is set even when it isn't shown.
    if (!sequence) {
        play_->setVisible(motion);
        note_->hide();
        variants_->hide();
        counter_->hide();
        strip_->hide();
        motion_->setVisible(motion);
        filler_->setVisible(true);
        motion_->setText(controller->isSky() ? tr("Sky: both layers scroll like in the game")
                                             : tr("Liquid: moves like in the game"));
        return;
    }

    motion_->hide();
    filler_->hide();
    // A frame that can't play shows its note in place of the play button.
    const auto note = controller->stillFrameNote();
    note_->setVisible(note.has_value());
    note_->setText(note.value_or(QString()));
    play_->setVisible(!note);

    const AnimationFrame::Variant variant = controller->shownVariant();
    // The picker appears only when the sequence has at least two variants.
    variants_->setVisible(sequence->variants().size() >= 2);
    variants_->setSelectedTag(static_cast<int>(variant));

    // Finds the displayed lump among the shown variant's frames. The counter is hidden when
    // nothing is displayed or the lump isn't among them.
    const auto& frames = sequence->frames(variant);
    const auto displayed = controller->displayedLump();
    std::optional<radidu::UUID> current;
    if (displayed) current = displayed->id();
    std::optional<std::size_t> index;
    for (std::size_t i = 0; current && i < frames.size(); ++i)
        if (frames[i] == current) {
            index = i;
            break;
        }
    counter_->setVisible(index.has_value());
    if (index) {
        // One-based: index 2 of 10 frames reads "Frame 3 of 10", or "Variant 3 of 10" for a random
        // cycle.
        const auto position = static_cast<qlonglong>(*index + 1);
        const auto count = static_cast<qlonglong>(frames.size());
        counter_->setText(sequence->cycle == AnimationFrame::Cycle::random
                              //: Quick Look: which of a random tile's variants is shown
                              ? tr("Variant %1 of %2").arg(position).arg(count)
                              : tr("Frame %1 of %2").arg(position).arg(count));
    }

    strip_->show();
    // The names and help texts change only with the set of frames, not with every tick.
    const bool sameFrames = strip_->tiles().size() == frames.size() && describedBase_ == sequence->base &&
                            describedVariant_ == static_cast<int>(variant) &&
                            describedModel_ == controller->model() && [&] {
                                // This loop runs only when the earlier tests pass, because &&
                                // stops at the first false one. It compares the strip's current
                                // tiles before setSlots() replaces them.
                                for (std::size_t i = 0; i < frames.size(); ++i)
                                    if (strip_->tiles()[i]->frame() != frames[i]) return false;
                                return true;
                            }();
    // Slots, the current frame and the images are updated on every refresh, since the current
    // frame and the renderer's images change with each tick.
    strip_->setSlots(frames);
    strip_->setCurrent(current);
    if (renderer_) {
        const auto& images = renderer_->images();
        // A frame the renderer has no image for gets a null QImage.
        strip_->setImages([&images](const radidu::UUID& id) {
            const auto found = images.find(id);
            return found == images.end() ? QImage() : found->second;
        });
    }
    if (sameFrames) return;
    describedBase_ = sequence->base;
    describedVariant_ = static_cast<int>(variant);
    describedModel_ = controller->model();
    // Null without a model or when the profile has no named frames; the names are then empty.
    const radidu::NamedFrameAnimations* named =
        controller->model() ? controller->model()->profile().namedFrames() : nullptr;
    strip_->describe([&](FrameTile& tile) {
        const QString name =
            named ? QString::fromStdString(
                        named->animationFrameName(sequence->base, variant, tile.slot(), sequence->cycle))
                  : QString();
        const auto position = static_cast<qlonglong>(tile.slot() + 1);
        // A missing frame's tooltip warns that a map using the animation won't load.
        if (tile.isMissing()) {
            tile.setToolTip(tr("Missing frame “%1”: a map using this animation won’t load").arg(name));
            tile.setAccessibleName(tr("Missing frame %1: %2").arg(position).arg(name));
        } else {
            tile.setToolTip(name);
            tile.setAccessibleName(tr("Frame %1: %2").arg(position).arg(name));
        }
    });
}

} // namespace texelforge
