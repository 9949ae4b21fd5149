/*
 * Shows one lump: preview, name field, facts, mip strip and issues, plus Replace and Export
 * buttons for a texture. refresh pushes the lump and model state into the subviews and builds a
 * render key. When that key changes, render starts a background run. apply puts the run's result
 * in place and emits rendered(), but only when the run's generation is still current. setLump and
 * the constructor both go through refresh. retire raises the generation so that any pending result
 * is dropped.
 */
#include "Views/LumpInspector.h"

#include "Document/BackgroundWork.h"
#include "Platform/Text.h"
#include "Support/WorkQueues.h"
#include "Views/InspectorFacts.h"
#include "Views/InspectorPreviewBox.h"
#include "Views/IssueList.h"
#include "Views/MipStrip.h"
#include "Views/NameEditor.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace texelforge {

LumpInspector::LumpInspector(DocumentModel& model, radidu::Lump lump, QWidget* parent)
    : QWidget(parent), model_(&model), lump_(std::move(lump)) {
    // Decided once here: setLump neither adds nor removes the mip strip or the buttons.
    const bool isTexture = lump_.payload().isMipTexture();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(18);
    previewBox_ = new InspectorPreviewBox(content);
    previewBox_->setTexture(isTexture);
    stack->addWidget(previewBox_);
    nameEditor_ = new NameEditor(model, lump_, content);
    stack->addWidget(nameEditor_);
    facts_ = new InspectorFacts(content);
    stack->addWidget(facts_);
    if (isTexture) {
        mipStrip_ = new MipStrip(content);
        stack->addWidget(mipStrip_);
    }
    issues_ = new IssueList(content);
    stack->addWidget(issues_);
    stack->addStretch(1);

    scrollArea_ = new QScrollArea(this);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    // A frameless holder shows no focus: the keyboard goes to the fields and buttons in it.
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content is stretched to the viewport width, and with no horizontal scroll bar the
    // wrapping labels wrap to the column.
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setWidget(content);
    layout->addWidget(scrollArea_, 1);

    if (isTexture) {
        auto* divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Sunken);
        layout->addWidget(divider);
        auto* buttons = new QHBoxLayout;
        buttons->setContentsMargins(12, 12, 12, 12);
        replaceButton_ = new QPushButton(tr("Replace Image…"), this);
        exportButton_ = new QPushButton(tr("Export…"), this);
        for (QPushButton* button : {replaceButton_, exportButton_}) {
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            buttons->addWidget(button, 1);
        }
        layout->addLayout(buttons);
        connect(replaceButton_, &QPushButton::clicked, this, [this] {
            // model_ becomes null once the model is gone; a click then does nothing.
            if (model_) model_->setReplaceImageRequest(lump_.id());
        });
        connect(exportButton_, &QPushButton::clicked, this, [this] {
            if (model_) model_->gridCommands().send(GridCommand::exportTextures({lump_.id()}));
        });
    }
    // renderKey_ is still empty here, so the first refresh always starts a render.
    refresh();
}

void LumpInspector::setLump(radidu::Lump lump) {
    lump_ = std::move(lump);
    nameEditor_->setLump(lump_);
    refresh();
}

void LumpInspector::refresh() {
    if (!model_) return;
    previewBox_->setLumpName(Text::toQString(lump_.name()));
    // Facts get the statistics of the last finished run; apply passes them again once the new run
    // lands.
    facts_->setContent(lump_, *model_, statistics_);
    issues_->setIssues(model_->issuesShown(lump_.id()));
    if (exportButton_) exportButton_->setEnabled(!model_->exportProgress());
    // The key of what a run draws with: a change of game names the new game a moment before the model's
    // rendering follows, and a run started in between would draw the old game's colours.
    const auto rendering = model_->displayRendering();
    InspectorRenderKey key{lump_, {rendering.profile().id(), model_->viewGamma(), rendering.isDecalWAD()}};
    // A change that leaves the key equal, such as new issues only, keeps the images and does not
    // render again.
    if (key != renderKey_) {
        renderKey_ = std::move(key);
        render();
    }
}

void LumpInspector::render() {
    // A newer run replaces the one on its way.
    const std::uint64_t generation = ++renderGeneration_;
    rendering_ = false;
    const auto* texture = lump_.mipTexture();
    // The last preview and levels stay as they were; nothing here clears them.
    if (!texture || !model_) return;
    rendering_ = true;
    auto rendering = model_->displayRendering();
    // The rendering's own game, the one its colours are of.
    auto profile = rendering.profilePointer();
    const radidu::SurfaceKind kind = profile->classify(lump_.facts());
    runInBackground(
        WorkQueues::userInitiated(), QPointer<LumpInspector>(this),
        [rendering = std::move(rendering), profile = std::move(profile), texture = *texture, kind] {
            RenderResult result;
            result.preview = rendering.image(texture, kind, 0);
            for (std::size_t level = 0; level < texture.mips.size(); ++level) {
                // A level that yields no image is skipped, so levels can be shorter than mips:
                // four mips with level 2 failing give three images.
                if (auto image = rendering.image(texture, kind, static_cast<std::int64_t>(level)))
                    result.levels.push_back(std::move(*image));
            }
            result.statistics = radidu::TextureStatistics(texture, kind, *profile);
            return result;
        },
        [this, generation](RenderResult result) {
            // A result from a run that setLump, refresh or retire has since superseded is
            // discarded.
            if (generation != renderGeneration_) return;
            apply(std::move(result));
        },
        [this, generation] {
            // Only the current run clears rendering_, so an older run ending cannot mark a newer
            // one as finished.
            if (generation == renderGeneration_) rendering_ = false;
        });
}

void LumpInspector::apply(RenderResult result) {
    rendering_ = false;
    preview_ = std::move(result.preview);
    mipImages_ = std::move(result.levels);
    statistics_ = result.statistics;
    previewBox_->setPreview(preview_);
    if (const auto* texture = lump_.mipTexture(); mipStrip_ && texture) {
        // The strip is given level 0's pixel size along with the rendered images.
        const auto& level = texture->mips.front();
        mipStrip_->setImages(QSize(static_cast<int>(level.width()), static_cast<int>(level.height())),
                             mipImages_);
    }
    if (model_) facts_->setContent(lump_, *model_, statistics_);
    // Emitted only after the preview, strip and facts all hold the new result.
    emit rendered();
}

void LumpInspector::retire() {
    // Any run already started now fails the generation check and its result is dropped.
    ++renderGeneration_;
    rendering_ = false;
    nameEditor_->retire();
}

} // namespace texelforge
