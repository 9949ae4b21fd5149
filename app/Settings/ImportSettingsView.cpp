/*
 * Builds the Import tab around options_, a copy of the stored import options taken once. display()
 * pushes that copy into the controls. Each control's handler edits the copy through change(),
 * which stores the whole value only when something differs. The pickers carry their enum as an int
 * in the item data. The limit toggle maps to a maxDimension of 512 or none, and the slider's steps
 * map to a strength through ImportOptionTexts. The controls are wired only after display(), so
 * filling them writes nothing back.
 */
#include "Settings/ImportSettingsView.h"

#include "Import/ImportOptionTexts.h"
#include "Import/ImportPreferences.h"
#include "Views/SettingToggle.h"
#include "Views/SettingsForm.h"

#include "RADIdu/Games/GameProfileRegistry.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace texelforge {

using radidu::DitherMethod;
using radidu::ImportOptions;
using radidu::SizeMode;

namespace {

// A fixed width keeps the slider the same length whatever the percentage text is.
constexpr int strengthValueWidth = 44;

// The size rule of the default game, which all the games share.
std::int64_t sizeMultiple() {
    // Read once, on first use, and placed into both size titles below.
    static const std::int64_t multiple =
        radidu::GameProfileRegistry::standard().defaultProfile()->sizeMultiple();
    return multiple;
}

} // namespace

ImportSettingsView::ImportSettingsView(QWidget* parent)
    : QWidget(parent), options_(ImportPreferences::options()) {
    auto* form = new SettingsForm(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);

    QFormLayout* section = form->addSection(
        tr("Import Defaults"),
        tr("Half-Life’s textures are at most 512 pixels and have no fullbright colors, and Hexen II has no "
           "see-through textures, so those settings don’t apply there."));

    sizePicker_ = new QComboBox(this);
    sizePicker_->setObjectName(QStringLiteral("sizeMode"));
    // The mode goes in as its int, so the handler can read it with itemData and display() can find
    // it with findData.
    sizePicker_->addItem(tr("Scale to nearest multiple of %1").arg(sizeMultiple()),
                         static_cast<int>(SizeMode::scaleToNearest));
    sizePicker_->addItem(tr("Crop to multiple of %1").arg(sizeMultiple()),
                         static_cast<int>(SizeMode::cropToMultiple));
    sizePicker_->addItem(tr("Keep size when valid"), static_cast<int>(SizeMode::keepSize));
    section->addRow(tr("Size:"), sizePicker_);
    sizePicker_->setAccessibleName(tr("Size:"));

    limitToggle_ = new SettingToggle(tr("Limit size to 512 pixels"), this);
    limitToggle_->setObjectName(QStringLiteral("maxDimension"));
    section->addRow(QString(), limitToggle_);

    ditherPicker_ = new QComboBox(this);
    ditherPicker_->setObjectName(QStringLiteral("dither"));
    for (const DitherMethod method : radidu::allDitherMethods)
        ditherPicker_->addItem(ImportOptionTexts::ditherTitle(method), static_cast<int>(method));
    section->addRow(tr("Dithering:"), ditherPicker_);
    ditherPicker_->setAccessibleName(tr("Dithering:"));

    auto* strengthLine = new QWidget(this);
    auto* strengthRow = new QHBoxLayout(strengthLine);
    strengthRow->setContentsMargins(0, 0, 0, 0);
    strengthSlider_ = new QSlider(Qt::Horizontal, strengthLine);
    strengthSlider_->setObjectName(QStringLiteral("ditherStrength"));
    // The slider works in whole steps; ImportOptionTexts::strength() and sliderValue() convert
    // between a step and the stored strength.
    strengthSlider_->setRange(0, ImportOptionTexts::sliderSteps);
    strengthValue_ = new QLabel(strengthLine);
    strengthValue_->setFixedWidth(strengthValueWidth);
    strengthValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    strengthRow->addWidget(strengthSlider_, 1, Qt::AlignVCenter);
    strengthRow->addWidget(strengthValue_, 0, Qt::AlignVCenter);
    section->addRow(tr("Strength:"), strengthLine);
    strengthSlider_->setAccessibleName(tr("Strength:"));

    fullbrightToggle_ = new SettingToggle(tr("Avoid fullbright colors"), this);
    fullbrightToggle_->setObjectName(QStringLiteral("avoidFullbrights"));
    section->addRow(QString(), fullbrightToggle_);
    transparencyToggle_ = new SettingToggle(tr("Make transparent areas see-through"), this);
    transparencyToggle_->setObjectName(QStringLiteral("transparency"));
    section->addRow(QString(), transparencyToggle_);

    // Shown before the controls are wired, so that the first value is not written back.
    display(options_);

    connect(sizePicker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0) return;
        // Casts the item data back to the mode that was stored as an int when the item was added.
        const auto mode = static_cast<SizeMode>(sizePicker_->itemData(index).toInt());
        change([mode](ImportOptions& options) { options.sizeMode = mode; });
    });
    connect(limitToggle_, &QCheckBox::toggled, this, [this](bool on) {
        change([on](ImportOptions& options) {
            // On stores the 512 limit and off stores none.
            options.maxDimension = on ? std::optional<std::int64_t>(limit) : std::nullopt;
        });
    });
    connect(ditherPicker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0) return;
        const auto method = static_cast<DitherMethod>(ditherPicker_->itemData(index).toInt());
        change([method](ImportOptions& options) { options.dither = method; });
    });
    connect(strengthSlider_, &QSlider::valueChanged, this, [this](int value) {
        // The step is converted to a strength before it is compared, so two steps giving the same
        // strength write nothing.
        const double strength = ImportOptionTexts::strength(value);
        change([strength](ImportOptions& options) { options.ditherStrength = strength; });
    });
    connect(fullbrightToggle_, &QCheckBox::toggled, this,
            [this](bool on) { change([on](ImportOptions& options) { options.avoidFullbrights = on; }); });
    connect(transparencyToggle_, &QCheckBox::toggled, this,
            [this](bool on) { change([on](ImportOptions& options) { options.transparency = on; }); });
}

void ImportSettingsView::display(const ImportOptions& options) {
    // A stored mode that is not among the items gives -1 and leaves no item selected.
    sizePicker_->setCurrentIndex(sizePicker_->findData(static_cast<int>(options.sizeMode)));
    // Only a stored limit of exactly 512 checks the toggle; none or any other value leaves it off.
    limitToggle_->setChecked(options.maxDimension == limit);
    ditherPicker_->setCurrentIndex(ditherPicker_->findData(static_cast<int>(options.dither)));
    strengthSlider_->setValue(ImportOptionTexts::sliderValue(options.ditherStrength));
    // Set here as well, because the slider's handler is not yet connected when display() first
    // runs.
    strengthValue_->setText(ImportOptionTexts::percent(options.ditherStrength));
    fullbrightToggle_->setChecked(options.avoidFullbrights);
    transparencyToggle_->setChecked(options.transparency);
}

void ImportSettingsView::change(const std::function<void(ImportOptions&)>& edit) {
    // The edit works on a copy, so the equality test below can tell whether anything actually
    // changed.
    ImportOptions changed = options_;
    edit(changed);
    // Re-selecting a current value, for example toggling back to the stored state, stores nothing.
    if (changed == options_) return;
    options_ = std::move(changed);
    // Refreshed on every change, whichever control made it; only the strength affects the text.
    strengthValue_->setText(ImportOptionTexts::percent(options_.ditherStrength));
    // Every field is written, from this tab's copy.
    ImportPreferences::setOptions(options_);
}

} // namespace texelforge
