/*
 * Builds the detail pane for one imported picture: two preview boxes with captions above a form of
 * six settings rows. Form edits go to the session, the name with this pane's item id and the
 * options through updateOptions. The session's itemsChanged and fullImageChanged signals bring the
 * pane back through refresh, which rewrites every control from the item. Preview rendering is
 * debounced: refresh compares a key of id, options and name, and on a change restarts a
 * single-shot timer, and only its timeout asks the session to render. A generation counter stops
 * an older render's completion from clearing a newer one. The full-size original is requested per
 * item, and the last request is cancelled when the item changes.
 */
#include "Import/ItemDetail.h"

#include "Import/ImportOptionTexts.h"
#include "Import/ImportPreviewBox.h"
#include "Platform/Text.h"
#include "Style/Theme.h"
#include "Support/Continuation.h"
#include "Views/TextStyle.h"

#include "RADIdu/Games/UnicodeText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace texelforge {

using radidu::DitherMethod;
using radidu::ImportOptions;
using radidu::SizeMode;

namespace {

// Shared by every control line and every row label, so labels line up with their controls
// vertically.
constexpr int controlHeight = 30;
constexpr int nameFieldWidth = 240;
constexpr int strengthSliderWidth = 220;
// A fixed width keeps the slider still while the percentage text changes length, for example from
// "5%" to "100%".
constexpr int strengthValueWidth = 44;

// The placeholder-text role draws the label in the palette's dimmer colour.
QLabel* secondaryLabel(const QString& text = {}, QWidget* parent = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel* caption(QWidget* parent) {
    QLabel* label = secondaryLabel({}, parent);
    label->setFont(TextStyle::caption());
    return label;
}

// A control in its 30-point line, at its own width from the leading edge.
QWidget* controlLine(QWidget* control, QWidget* parent, QWidget* trailing = nullptr) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(controlHeight);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    if (trailing) layout->addWidget(trailing, 0, Qt::AlignVCenter);
    // The trailing stretch takes the spare width, which keeps the control and any trailing widget
    // at their size hint instead of stretching.
    layout->addStretch(1);
    return line;
}

} // namespace

ItemDetail::ItemDetail(ImportSession& session, radidu::UUID itemID, QWidget* parent)
    : QWidget(parent), session_(session), itemID_(std::move(itemID)) {
    setObjectName(QStringLiteral("itemDetail"));
    // Each restart resets the delay, so a burst of edits, such as dragging the slider, leads to a
    // single render after the last one.
    previewDelay_.setSingleShot(true);
    previewDelay_.setInterval(previewDelayMilliseconds);
    connect(&previewDelay_, &QTimer::timeout, this, &ItemDetail::startPreview);

    sourceBox_ = new ImportPreviewBox(ImportPreviewBox::Sampling::fitted, this);
    convertedBox_ = new ImportPreviewBox(ImportPreviewBox::Sampling::pixels, this);
    sourceCaption_ = caption(this);
    convertedCaption_ = caption(this);
    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(16);
    // Each box sits above its caption in its own column, and equal stretch splits the width evenly
    // between the two.
    for (const auto& [box, text] :
         {std::pair{sourceBox_, sourceCaption_}, std::pair{convertedBox_, convertedCaption_}}) {
        auto* column = new QVBoxLayout;
        column->setSpacing(6);
        column->addWidget(box);
        column->addWidget(text);
        boxes->addLayout(column, 1);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    layout->addLayout(boxes);
    layout->addWidget(makeForm(), 0, Qt::AlignLeft);
    layout->addStretch(1);

    connect(&session_, &ImportSession::itemsChanged, this, &ItemDetail::refresh);
    connect(&session_, &ImportSession::fullImageChanged, this, &ItemDetail::refresh);
    // Both steps need itemID_ set: the full image is requested first, and refresh then records the
    // preview key and starts the first delay.
    restartFullImage();
    refresh();
}

// Stops a pending render start and asks a running render to cancel, since the continuation that
// clears render_ is tied to this widget.
ItemDetail::~ItemDetail() {
    previewDelay_.stop();
    if (render_) render_->cancel();
}

QWidget* ItemDetail::makeForm() {
    auto* form = new QWidget(this);
    auto* grid = new QGridLayout(form);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);

    nameField_ = new QLineEdit(form);
    nameField_->setObjectName(QStringLiteral("textureName"));
    nameField_->setPlaceholderText(tr("Texture name"));
    nameField_->setFont(Theme::nameFont());
    nameField_->setMaximumWidth(nameFieldWidth);
    nameField_->setMinimumWidth(nameFieldWidth);
    nameCounter_ = secondaryLabel({}, form);
    // textEdited is emitted only for user edits, not for setText, so refresh writing the name back
    // does not echo into the session.
    connect(nameField_, &QLineEdit::textEdited, this,
            [this](const QString& text) { session_.setName(Text::toUTF8(text), itemID_); });
    addRow(0, Row::name, tr("Texture name:"), controlLine(nameField_, form, nameCounter_));

    sizePicker_ = new QComboBox(form);
    sizePicker_->setObjectName(QStringLiteral("sizeMode"));
    sizePicker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The entries start without text, because their titles depend on the shown item's size and
    // refresh writes them. The data holds each mode as an int.
    for (const SizeMode mode : radidu::allSizeModes)
        sizePicker_->addItem({}, static_cast<int>(mode));
    connect(sizePicker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // -1 arrives when the combo has no current entry, for example when findData fails to
        // match, and there is no mode to write.
        if (index < 0) return;
        const auto mode = static_cast<SizeMode>(sizePicker_->itemData(index).toInt());
        changeOptions([mode](ImportOptions& options) { options.sizeMode = mode; });
    });
    addRow(1, Row::size, tr("Size:"), controlLine(sizePicker_, form));

    ditherPicker_ = new QComboBox(form);
    ditherPicker_->setObjectName(QStringLiteral("dither"));
    ditherPicker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const DitherMethod method : radidu::allDitherMethods)
        ditherPicker_->addItem(ImportOptionTexts::ditherTitle(method), static_cast<int>(method));
    connect(ditherPicker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0) return;
        const auto method = static_cast<DitherMethod>(ditherPicker_->itemData(index).toInt());
        changeOptions([method](ImportOptions& options) { options.dither = method; });
    });
    addRow(2, Row::dithering, tr("Dithering:"), controlLine(ditherPicker_, form));

    strengthSlider_ = new QSlider(Qt::Horizontal, form);
    strengthSlider_->setObjectName(QStringLiteral("ditherStrength"));
    // The slider works in whole steps from 0 to sliderSteps, and ImportOptionTexts maps between
    // steps and strength in both directions.
    strengthSlider_->setRange(0, ImportOptionTexts::sliderSteps);
    strengthSlider_->setFixedWidth(strengthSliderWidth);
    strengthValue_ = secondaryLabel({}, form);
    strengthValue_->setFixedWidth(strengthValueWidth);
    strengthValue_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(strengthSlider_, &QSlider::valueChanged, this, [this](int value) {
        const double strength = ImportOptionTexts::strength(value);
        changeOptions([strength](ImportOptions& options) { options.ditherStrength = strength; });
    });
    //: Import sheet: replaces the dithering strength slider when Dithering is None
    strengthNote_ = secondaryLabel(tr("Only with dithering"), form);
    // Page 0 is the slider with its percentage, and page 1 is the note. refresh chooses page 1
    // when dithering is none.
    strength_ = new QStackedWidget(form);
    strength_->addWidget(controlLine(strengthSlider_, strength_, strengthValue_));
    strength_->addWidget(controlLine(strengthNote_, strength_));
    addRow(3, Row::strength, tr("Strength:"), strength_);

    colorsToggle_ = new QCheckBox(tr("Avoid fullbright colors (glow in the dark)"), form);
    colorsToggle_->setObjectName(QStringLiteral("avoidFullbrights"));
    connect(colorsToggle_, &QCheckBox::toggled, this, [this](bool on) {
        changeOptions([on](ImportOptions& options) { options.avoidFullbrights = on; });
    });
    addRow(4, Row::colors, tr("Colors:"), controlLine(colorsToggle_, form));

    transparencyToggle_ = new QCheckBox(tr("Make transparent areas see-through"), form);
    transparencyToggle_->setObjectName(QStringLiteral("transparency"));
    transparencyToggle_->setToolTip(
        tr("Turns the texture into a transparent texture, e.g. for grates, fences or "
           "foliage. Its name is changed to mark it as transparent."));
    connect(transparencyToggle_, &QCheckBox::toggled, this,
            [this](bool on) { changeOptions([on](ImportOptions& options) { options.transparency = on; }); });
    addRow(5, Row::transparency, tr("Transparency:"), controlLine(transparencyToggle_, form));

    // The labels are beside the controls, not attached to them.
    nameField_->setAccessibleName(tr("Texture name:"));
    sizePicker_->setAccessibleName(tr("Size:"));
    ditherPicker_->setAccessibleName(tr("Dithering:"));
    strengthSlider_->setAccessibleName(tr("Strength:"));
    return form;
}

void ItemDetail::addRow(int at, Row row, const QString& label, QWidget* control) {
    // rows_ is indexed by the Row value, so each Row has exactly one slot, which is filled here.
    // The control's parent must be the form whose layout is the grid made in makeForm.
    FormRow& made = rows_[static_cast<std::size_t>(row)];
    QWidget* form = control->parentWidget();
    made.label = new QLabel(label, form);
    made.label->setFixedHeight(controlHeight);
    made.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    made.cell = new QWidget(form);
    auto* column = new QVBoxLayout(made.cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(control);
    // The problem caption sits under the control inside the same cell and stays hidden until
    // setProblem gives it text.
    made.problem = new QLabel(made.cell);
    made.problem->setTextFormat(Qt::PlainText);
    made.problem->setWordWrap(true);
    made.problem->setFont(TextStyle::caption());
    QPalette palette = made.problem->palette();
    palette.setColor(QPalette::WindowText, Theme::errorText(palette));
    made.problem->setPalette(palette);
    made.problem->hide();
    column->addWidget(made.problem);
    // static_cast relies on the form's layout being the QGridLayout set in makeForm.
    auto* grid = static_cast<QGridLayout*>(form->layout());
    grid->addWidget(made.label, at, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(made.cell, at, 1, Qt::AlignLeft | Qt::AlignTop);
}

// A linear search by id. It returns nullptr once the item has left the session, and refresh then
// leaves the controls unchanged.
const ImportSession::Item* ItemDetail::item() const {
    for (const auto& item : session_.items()) {
        if (item.id == itemID_) return &item;
    }
    return nullptr;
}

void ItemDetail::setItemID(radidu::UUID id) {
    // Selecting the same item again keeps the running full-image load and preview. A new id
    // restarts the full image, and refresh restarts the preview because the key's id changes.
    if (id == itemID_) return;
    itemID_ = std::move(id);
    restartFullImage();
    refresh();
}

void ItemDetail::focusFirstControl() {
    // The name field is disabled when replacing, so focus then goes to the size picker.
    if (nameField_->isEnabled())
        nameField_->setFocus(Qt::OtherFocusReason);
    else
        sizePicker_->setFocus(Qt::OtherFocusReason);
}

bool ItemDetail::showsRow(Row row) const {
    // Tests the cell's own hidden flag, not isVisible, so the answer holds even when the pane
    // itself is not shown.
    return !rows_[static_cast<std::size_t>(row)].cell->isHidden();
}

bool ItemDetail::showsStrengthSlider() const {
    return strength_->currentIndex() == 0;
}

// For example, a 128 × 64 target using 200 colours reads "Converted · 128 × 64 · 200 colors".
// Without a target size the caption reads "Size not valid", and without a colour count that part
// is dropped.
QString ItemDetail::afterCaption(const ImportSession& session, const ImportSession::Item& item) {
    const auto size = session.converter().targetSize(item.width, item.height, item.options);
    if (!size) return tr("Size not valid");
    if (!item.previewColors)
        //: Caption under the preview converted to the palette
        return tr("Converted · %1 × %2").arg(size->width).arg(size->height);
    //: Caption under the converted preview: size and number of palette colors used
    return tr("Converted · %1 × %2 · %3 colors").arg(size->width).arg(size->height).arg(*item.previewColors);
}

QString ItemDetail::sizeTitle(const ImportSession& session, const ImportSession::Item& item, SizeMode mode) {
    // The item's options are copied with only the mode swapped, so each entry shows what choosing
    // that mode would give.
    ImportOptions options = item.options;
    options.sizeMode = mode;
    const auto size = session.converter().targetSize(item.width, item.height, options);
    const auto multiple = session.profile().sizeMultiple();
    switch (mode) {
    case SizeMode::scaleToNearest:
        if (size)
            return tr("Scale to nearest multiple of %1 (%2 × %3)")
                .arg(multiple)
                .arg(size->width)
                .arg(size->height);
        return tr("Scale to nearest multiple of %1").arg(multiple);
    case SizeMode::cropToMultiple:
        if (size)
            return tr("Crop to multiple of %1 (%2 × %3)").arg(multiple).arg(size->width).arg(size->height);
        return tr("Crop to multiple of %1").arg(multiple);
    // With a multiple of 16, a size that fits reads "Keep size (128 × 64)", and one that does not
    // fit reads "Keep size (not a multiple of 16)".
    case SizeMode::keepSize:
        if (size) return tr("Keep size (%1 × %2)").arg(size->width).arg(size->height);
        return tr("Keep size (not a multiple of %1)").arg(multiple);
    }
    // Reached only for a value outside the three listed modes, which gets an empty title.
    return {};
}

void ItemDetail::refresh() {
    const ImportSession::Item* shown = item();
    if (!shown) return;
    const ImportSession::Item& item = *shown;

    sourceCaption_->setText(tr("Original · %1 × %2").arg(item.width).arg(item.height));
    const auto& full = session_.fullImage();
    // The original is shown only when the session's full image belongs to this item. Otherwise the
    // box is cleared until fullImageChanged brings the right image.
    sourceBox_->setImage(full && full->id == item.id ? std::optional<QImage>(full->original) : std::nullopt);
    convertedCaption_->setText(afterCaption(session_, item));
    convertedBox_->setImage(item.preview);

    const QString name = Text::toQString(item.name);
    // Written only on a difference, because setText moves the cursor to the end and would disturb
    // typing.
    if (nameField_->text() != name) nameField_->setText(name);
    nameField_->setEnabled(session_.purpose().isAdd());
    nameCounter_->setText(
        tr("%1 / %2").arg(radidu::UnicodeText::characterCount(item.name)).arg(session_.rules().maxLength()));
    setProblem(Row::name, session_.nameProblem(item));

    {
        // Blocked because rewriting the titles and the index would emit currentIndexChanged and
        // write the same mode back through changeOptions.
        const QSignalBlocker quiet(sizePicker_);
        for (int index = 0; index < sizePicker_->count(); ++index)
            sizePicker_->setItemText(
                index,
                sizeTitle(session_, item, static_cast<SizeMode>(sizePicker_->itemData(index).toInt())));
        sizePicker_->setCurrentIndex(sizePicker_->findData(static_cast<int>(item.options.sizeMode)));
    }
    std::optional<QString> sizeProblem;
    // An empty target size means the chosen mode cannot produce a valid size, so the problem is
    // shown under the size row.
    if (!session_.converter().targetSize(item.width, item.height, item.options))
        sizeProblem = tr("This image is not a multiple of %1; choose Scale or Crop.")
                          .arg(session_.profile().sizeMultiple());
    setProblem(Row::size, sizeProblem);

    {
        const QSignalBlocker quiet(ditherPicker_);
        ditherPicker_->setCurrentIndex(ditherPicker_->findData(static_cast<int>(item.options.dither)));
    }
    // The page is switched outside the blockers because QStackedWidget changes do not reach
    // changeOptions.
    strength_->setCurrentIndex(item.options.dither == DitherMethod::none ? 1 : 0);
    {
        const QSignalBlocker quiet(strengthSlider_);
        strengthSlider_->setValue(ImportOptionTexts::sliderValue(item.options.ditherStrength));
    }
    strengthValue_->setText(ImportOptionTexts::percent(item.options.ditherStrength));

    // The colours row appears only for profiles with a fullbright range.
    showRow(Row::colors, session_.profile().fullbrightRange().has_value());
    {
        const QSignalBlocker quiet(colorsToggle_);
        colorsToggle_->setChecked(item.options.avoidFullbrights);
    }
    showRow(Row::transparency, session_.canBeTransparent(item));
    {
        const QSignalBlocker quiet(transparencyToggle_);
        transparencyToggle_->setChecked(item.options.transparency);
    }

    // The key combines id, options and name, so refreshes from fullImageChanged or from other
    // items' changes leave a running render alone.
    PreviewKey key{item.id, item.options, item.name};
    if (key != previewKey_) {
        previewKey_ = std::move(key);
        restartPreview();
    }
}

void ItemDetail::showRow(Row row, bool shown) {
    const FormRow& at = rows_[static_cast<std::size_t>(row)];
    // Both the label and the cell are hidden so the grid row collapses and showsRow reflects it.
    at.label->setHidden(!shown);
    at.cell->setHidden(!shown);
}

void ItemDetail::setProblem(Row row, const std::optional<QString>& text) {
    QLabel* label = rows_[static_cast<std::size_t>(row)].problem;
    label->setText(text.value_or(QString()));
    // An empty optional clears and hides the caption, and any text shows it.
    label->setHidden(!text);
}

void ItemDetail::changeOptions(const std::function<void(ImportOptions&)>& change) {
    // The session changes the selected item, which is the one shown.
    session_.updateOptions(change);
}

void ItemDetail::restartFullImage() {
    // Only the last request matters, so the previous item's load is cancelled before the new one
    // starts. The handle is kept so it can be cancelled later.
    if (fullImage_) fullImage_->cancel();
    // The session keeps what it reads while the item is selected; the result itself is not needed here.
    fullImage_ = session_.loadFullImage(itemID_);
}

void ItemDetail::restartPreview() {
    // The generation changes before the old render is dropped, so that render's completion sees a
    // mismatch and leaves render_ alone.
    ++generation_;
    if (render_) render_->cancel();
    render_.reset();
    previewDelay_.start();
}

void ItemDetail::startPreview() {
    // Nothing is rendered before refresh has recorded a key.
    if (!previewKey_) return;
    const std::uint64_t generation = generation_;
    render_ = session_.renderPreview(previewKey_->id);
    emit previewRenderStarted();
    // For example, render 3 starts, an edit raises the generation to 4, and render 4 starts. When
    // render 3 finishes, 3 ≠ 4, so render 4's handle is kept.
    Continuation::whenFinished(*render_, this, [this, generation](const QFuture<void>&) {
        if (generation == generation_) render_.reset();
    });
}

} // namespace texelforge
