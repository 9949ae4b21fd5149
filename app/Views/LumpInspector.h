#pragma once
// The inspector of one selected lump: in a scroll area, the large preview, the name field, the facts, the
// mip levels and the issues; for a texture, below a divider, "Replace Image…" (asks the window for a
// picture through the model) and "Export…" (asks the browser to export it; disabled while an export
// runs). The preview, every level and the statistics are rendered in one run off the main thread, again
// whenever the lump or the window's display settings change; a run whose key is no longer current is
// dropped, and the last results stay shown until newer ones arrive. Main thread only; throws nothing.

#include "Document/DocumentModel.h"

#include "RADIdu/Model/Lump.h"
#include "RADIdu/Validation/TextureStatistics.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QPushButton;
class QScrollArea;

namespace texelforge {

class InspectorFacts;
class InspectorPreviewBox;
class IssueList;
class MipStrip;
class NameEditor;

// What a render run depends on: a rename, new pixels or palette, another game, gamma or decal flag
// all change it.
struct InspectorRenderKey {
    radidu::Lump lump;
    DocumentModel::DisplayKey display;
    bool operator==(const InspectorRenderKey&) const = default;
};

class LumpInspector : public QWidget {
    Q_OBJECT

public:
    LumpInspector(DocumentModel& model, radidu::Lump lump, QWidget* parent = nullptr);

    const radidu::Lump& lump() const { return lump_; }
    // The same lump (same id) as it is now, or the model's display settings changed: everything shown
    // follows, and a changed key starts a new render run.
    void setLump(radidu::Lump lump);

    const std::optional<QImage>& preview() const { return preview_; }
    const std::vector<QImage>& mipImages() const { return mipImages_; }
    const std::optional<radidu::TextureStatistics>& statistics() const { return statistics_; }
    // Whether a render run is on its way.
    bool isRendering() const { return rendering_; }

    InspectorPreviewBox& previewBox() const { return *previewBox_; }
    NameEditor& nameEditor() const { return *nameEditor_; }
    InspectorFacts& facts() const { return *facts_; }
    // Null for a lump that is no texture.
    MipStrip* mipStrip() const { return mipStrip_; }
    IssueList& issues() const { return *issues_; }
    QPushButton* replaceButton() const { return replaceButton_; }
    QPushButton* exportButton() const { return exportButton_; }

    // The inspector is going: the name field lets go without committing, running renders are dropped.
    void retire();

signals:
    // A render run's results were put in place.
    void rendered();

private:
    struct RenderResult {
        std::optional<QImage> preview;
        std::vector<QImage> levels;
        radidu::TextureStatistics statistics;
    };

    void refresh();
    void render();
    void apply(RenderResult result);

    QPointer<DocumentModel> model_;
    radidu::Lump lump_;
    std::optional<InspectorRenderKey> renderKey_;
    // Raised by each run; a result of an older run is dropped.
    std::uint64_t renderGeneration_ = 0;
    bool rendering_ = false;
    std::optional<QImage> preview_;
    std::vector<QImage> mipImages_;
    std::optional<radidu::TextureStatistics> statistics_;

    QScrollArea* scrollArea_;
    InspectorPreviewBox* previewBox_;
    NameEditor* nameEditor_;
    InspectorFacts* facts_;
    MipStrip* mipStrip_ = nullptr;
    IssueList* issues_;
    QPushButton* replaceButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
};

} // namespace texelforge
