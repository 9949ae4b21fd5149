#include "Views/InspectorView.h"

#include "Document/DocumentModel.h"
#include "Views/ContentUnavailableView.h"
#include "Views/LumpInspector.h"
#include "Views/SymbolView.h"
#include "Views/TextStyle.h"

#include "TexelforgeKit/Text/LumpDescription.h"

#include <QLabel>
#include <QVBoxLayout>

namespace texelforge {

InspectorView::InspectorView(DocumentModel& model, QWidget* parent) : QWidget(parent), model_(&model) {
    setObjectName(QStringLiteral("inspector"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    // Everything the column shows follows from these.
    for (auto signal :
         {&DocumentModel::selectionChanged, &DocumentModel::visibleLumpsChanged,
          &DocumentModel::containerChanged, &DocumentModel::profileChanged, &DocumentModel::renderingChanged,
          &DocumentModel::viewGammaChanged, &DocumentModel::mapUsageChanged,
          &DocumentModel::issuesVersionChanged, &DocumentModel::fullbrightIssuesChanged,
          &DocumentModel::exportProgressChanged, &DocumentModel::inspectorPresentedChanged})
        connect(&model, signal, this, &InspectorView::refresh);
    refresh();
}

LumpInspector* InspectorView::lumpInspector() const {
    return state_ == State::one ? static_cast<LumpInspector*>(content_) : nullptr;
}

QString InspectorView::countText(std::int64_t count) {
    //: Inspector: how many lumps are selected
    return tr("%n textures selected", nullptr, static_cast<int>(count));
}

QString InspectorView::combinedSizeText(std::int64_t bytes) {
    //: Inspector: the bytes the selected lumps take in the file
    return tr("Combined size: %1").arg(texelforgekit::LumpDescription::byteCount(bytes));
}

void InspectorView::refresh() {
    if (!model_) return;
    if (!model_->isInspectorPresented()) {
        replaceContent(nullptr, State::none);
        return;
    }
    const std::vector<radidu::Lump> selected = model_->selectedLumps();
    if (selected.empty()) {
        if (state_ != State::none || !content_)
            replaceContent(new ContentUnavailableView(tr("No Selection"), QStringLiteral("square.dashed"),
                                                      tr("Select a texture to see its details.")),
                           State::none);
        return;
    }
    if (selected.size() == 1) {
        // The same lump keeps its inspector and what it rendered, unless it stopped or started being a
        // texture, which changes the layout.
        const radidu::Lump& lump = selected.front();
        if (LumpInspector* shown = lumpInspector();
            shown && shown->lump().id() == lump.id() &&
            shown->lump().payload().isMipTexture() == lump.payload().isMipTexture()) {
            shown->setLump(lump);
            return;
        }
        replaceContent(new LumpInspector(*model_, lump), State::one);
        return;
    }
    if (state_ != State::several) replaceContent(makeSummary(), State::several);
    updateSummary(selected);
}

void InspectorView::replaceContent(QWidget* content, State state) {
    if (QWidget* old = content_) {
        content_ = nullptr;
        if (auto* inspector = qobject_cast<LumpInspector*>(old)) inspector->retire();
        // It may be in the middle of a call into the model that led here.
        old->hide();
        layout_->removeWidget(old);
        old->deleteLater();
    }
    content_ = content;
    state_ = state;
    // The summary's labels were made with it.
    if (state != State::several) summaryCount_ = summarySize_ = nullptr;
    if (!content_) return;
    layout_->addWidget(content_);
    // At once rather than on the next turn of the event loop: a rename command sent right after the
    // selection changed finds the name field shown.
    if (isVisible()) content_->show();
}

QWidget* InspectorView::makeSummary() {
    auto* summary = new QWidget;
    auto* stack = new QVBoxLayout(summary);
    stack->setSpacing(8);
    stack->addStretch(1);
    auto* symbol =
        new SymbolView(QStringLiteral("square.stack.3d.up"), 40, SystemSymbol::Weight::light, summary);
    symbol->setForegroundRole(QPalette::PlaceholderText);
    stack->addWidget(symbol, 0, Qt::AlignHCenter);
    summaryCount_ = new QLabel(summary);
    summaryCount_->setObjectName(QStringLiteral("selectionCount"));
    summaryCount_->setFont(TextStyle::headline());
    summaryCount_->setAlignment(Qt::AlignCenter);
    stack->addWidget(summaryCount_);
    summarySize_ = new QLabel(summary);
    summarySize_->setObjectName(QStringLiteral("combinedSize"));
    summarySize_->setForegroundRole(QPalette::PlaceholderText);
    summarySize_->setAlignment(Qt::AlignCenter);
    stack->addWidget(summarySize_);
    stack->addStretch(1);
    return summary;
}

void InspectorView::updateSummary(const std::vector<radidu::Lump>& selected) {
    std::int64_t bytes = 0;
    for (const auto& lump : selected)
        bytes += model_->format().encodedSize(lump);
    summaryCount_->setText(countText(static_cast<std::int64_t>(selected.size())));
    summarySize_->setText(combinedSizeText(bytes));
}

} // namespace texelforge
