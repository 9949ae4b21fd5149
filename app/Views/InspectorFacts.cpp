/*
 * Builds the inspector's label and value pairs from a lump, the document model and optional
 * statistics, then shows them in a two-column grid. `rows` is static and depends only on its
 * inputs, so `setContent` first computes the full list and then reconciles the grid with it.
 * Surplus row widgets are deleted from the end, missing ones are appended, and existing ones get
 * new text only where it differs. The pairs in `labels_` stay in grid order, which `shownRows` and
 * `valueLabel` read back by index.
 */
#include "Views/InspectorFacts.h"

#include "Document/DocumentModel.h"
#include "Platform/Text.h"
#include "Views/FittingLabel.h"
#include "Views/TextStyle.h"

#include "TexelforgeKit/Ordering/TextureCategory.h"
#include "TexelforgeKit/Text/ListText.h"
#include "TexelforgeKit/Text/LumpDescription.h"

#include <QGridLayout>
#include <QLabel>

namespace texelforge {

using texelforgekit::LumpDescription::byteCount;

namespace {

// Shown until the statistics arrive.
const QString pending = QString(QChar(0x2026));

} // namespace

InspectorFacts::InspectorFacts(QWidget* parent) : QWidget(parent) {
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(12);
    grid_->setVerticalSpacing(6);
    grid_->setColumnStretch(1, 1);
    setFont(TextStyle::callout());
}

// The result always has two uppercase hexadecimal digits, zero padded: type 0x07 gives "0x07" with
// no character, since only 0x20 through 0x7E get one.
QString InspectorFacts::lumpType(std::uint8_t type) {
    QString text =
        QStringLiteral("0x") + QString::number(type, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    if (type >= 0x20 && type <= 0x7E) text += QStringLiteral(" (%1)").arg(QChar(type));
    return text;
}

std::vector<InspectorFacts::Row>
InspectorFacts::rows(const radidu::Lump& lump, DocumentModel& model,
                     const std::optional<radidu::TextureStatistics>& statistics) {
    const auto& format = model.format();
    const QString size = byteCount(format.encodedSize(lump));
    // An opaque lump returns early with three rows; everything below treats the lump as a mip
    // texture.
    if (const auto* opaque = lump.payload().opaqueLump()) {
        return {
            {tr("Type"), texelforgekit::LumpDescription::detail(lump, format)},
            {tr("Size on disk"), size},
            {tr("Lump type"), lumpType(opaque->type)},
        };
    }

    const auto& profile = model.profile();
    // The dimensions come from the first mip level, so `front()` needs at least one level here.
    const auto& level = lump.mipTexture()->mips.front();
    std::vector<Row> result = {
        {tr("Type"), tr("Mip texture")},
        //: Width and height of a texture's first level in pixels
        {tr("Dimensions"), tr("%1 × %2 px").arg(level.width()).arg(level.height())},
        {tr("Size on disk"), size},
        //: How many of the palette's colours a texture uses
        {tr("Colors used"), statistics ? tr("%1 of 256").arg(statistics->colorsUsed) : pending},
    };
    // The fullbright row appears only when the profile has a fullbright range; with statistics, a
    // count of zero reads as "None" rather than 0.
    if (profile.fullbrightRange()) {
        QString value = pending;
        if (statistics)
            value = statistics->fullbrightPixelCount == 0
                        //: Inspector: a texture without fullbright pixels
                        ? tr("None")
                        : QString::number(statistics->fullbrightPixelCount);
        //: Inspector: the number of a texture's pixels that glow in the game
        result.push_back({tr("Fullbright px"), value});
    }
    const auto facts = lump.facts();
    result.push_back({tr("Surface"),
                      texelforgekit::LumpDescription::kindTitle(
                          texelforgekit::TextureCategory::kind(lump, profile), profile.animationFrame(facts),
                          profile.isTranslucent(facts), model.isDecal(lump))});
    // The "Used by" row appears only when map usage is known; no using maps reads as "No connected
    // map", otherwise the names are joined with a conjunction.
    if (const auto& usage = model.mapUsage()) {
        QStringList maps;
        for (const auto& map : usage->mapsUsing(lump.name()))
            maps << Text::toQString(map.name);
        result.push_back({tr("Used by"), maps.isEmpty()
                                             //: Inspector: a texture no compared map uses
                                             ? tr("No connected map")
                                             : texelforgekit::ListText::joined(
                                                   maps, texelforgekit::ListText::Type::conjunction)});
    }
    return result;
}

void InspectorFacts::setContent(const radidu::Lump& lump, DocumentModel& model,
                                const std::optional<radidu::TextureStatistics>& statistics) {
    const auto made = rows(lump, model, statistics);
    // Trimming from the back keeps each remaining pair in the grid row it was added at.
    while (labels_.size() > made.size()) {
        delete labels_.back().first;
        delete labels_.back().second;
        labels_.pop_back();
    }
    while (labels_.size() < made.size()) {
        // New pairs go into row `labels_.size()`, the first free row, because the vector and the
        // grid rows stay in step.
        const int row = static_cast<int>(labels_.size());
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setForegroundRole(QPalette::PlaceholderText);
        auto* value = new FittingLabel(this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid_->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignTop);
        // Unaligned, so that a wrapping value gets the column's width and the height it needs there.
        grid_->addWidget(value, row, 1);
        // Widgets added to a parent that is already visible stay hidden until shown.
        label->show();
        value->show();
        labels_.emplace_back(label, value);
    }
    for (std::size_t i = 0; i < made.size(); ++i) {
        // Only changed texts are set, so a refresh that yields the same rows leaves the labels as
        // they are.
        if (labels_[i].first->text() != made[i].label) labels_[i].first->setText(made[i].label);
        FittingLabel* value = labels_[i].second;
        if (value->value() != made[i].value) value->setValue(made[i].value);
    }
}

std::vector<InspectorFacts::Row> InspectorFacts::shownRows() const {
    std::vector<Row> result;
    for (const auto& [label, value] : labels_)
        result.push_back({label->text(), value->value()});
    return result;
}

QLabel* InspectorFacts::valueLabel(int row) const {
    // Out-of-range rows, negative ones included, give null.
    return row >= 0 && row < static_cast<int>(labels_.size()) ? labels_[static_cast<std::size_t>(row)].second
                                                              : nullptr;
}

} // namespace texelforge
