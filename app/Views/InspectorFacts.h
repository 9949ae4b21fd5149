#pragma once
// The facts grid of the single-texture inspector: what the lump is, its size on disk and, for a texture,
// its dimensions, the colours it uses, its fullbright pixels (in games that have them), its surface kind
// and the connected maps that use it. A grid of label and value rows; the values can be selected and
// copied, wrap between words and never widen the column: a word wider than it is shortened in its middle,
// with the whole value as the tooltip. Colours and fullbright pixels read "…" until the texture's
// statistics arrive. Main thread only; throws nothing.

#include "RADIdu/Model/Lump.h"
#include "RADIdu/Validation/TextureStatistics.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QGridLayout;
class QLabel;

namespace texelforge {

class DocumentModel;
class FittingLabel;

class InspectorFacts : public QWidget {
    Q_OBJECT

public:
    struct Row {
        QString label;
        QString value;
        bool operator==(const Row&) const = default;
    };

    explicit InspectorFacts(QWidget* parent = nullptr);

    // Shows the rows of the lump as the model sees it, with the statistics when they are known.
    void setContent(const radidu::Lump& lump, DocumentModel& model,
                    const std::optional<radidu::TextureStatistics>& statistics);
    // The rows the grid shows, in order, each value whole.
    std::vector<Row> shownRows() const;
    // The label and the selectable value of a row.
    QLabel* valueLabel(int row) const;

    static std::vector<Row> rows(const radidu::Lump& lump, DocumentModel& model,
                                 const std::optional<radidu::TextureStatistics>& statistics);
    // "0x44 (D)": the byte in hexadecimal, with its character when it is printable ASCII.
    static QString lumpType(std::uint8_t type);

private:
    QGridLayout* grid_;
    std::vector<std::pair<QLabel*, FittingLabel*>> labels_;
};

} // namespace texelforge
