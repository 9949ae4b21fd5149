/*
 * The contact-sheet dialog for export or printing. It holds the working options, separate paper
 * and screen gamma choices, and the computed automatic gamma, and builds a form whose controls
 * edit them. Every edit goes through `setOptions` or `setGammaChoice`, which save, refresh the
 * controls and request a preview. The preview and the automatic gamma are computed in the
 * background, and each result is checked against a run counter so only the latest is used. Confirm
 * is enabled only with textures to show, no export in progress and a known automatic gamma; it
 * sends the resolved options as a grid command and closes.
 */
#include "ContactSheet/ContactSheetSheet.h"

#include "ContactSheet/ContactSheetPager.h"
#include "ContactSheet/ContactSheetPreviewBox.h"
#include "Document/BackgroundWork.h"
#include "Document/DocumentModel.h"
#include "Style/Theme.h"
#include "Support/WorkQueues.h"
#include "Views/GammaSlider.h"
#include "Views/SegmentedPicker.h"
#include "Views/TextStyle.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace texelforge {

using Format = texelforgekit::ContactSheetOptions::Format;
using Textures = texelforgekit::ContactSheetOptions::Textures;
using TileSize = texelforgekit::ContactSheetOptions::TileSize;
using Paper = texelforgekit::ContactSheetOptions::Paper;

namespace {

constexpr int padding = 20;
constexpr int columnSpacing = 14;
constexpr int partsSpacing = 24;
constexpr int previewSpacing = 10;
constexpr int formSpacing = 8;
constexpr int controlSpacing = 6;
// Minimum height of a one-line row; `showRow` restores it when a hidden row is shown again.
constexpr int oneLineHeight = 26;
constexpr int multiLinePadding = 6;

// Each radio button's id is its Textures value, so `idClicked` ids cast straight back to the
// choice.
constexpr Textures textureChoices[] = {Textures::all, Textures::shown, Textures::selected};

// A column of controls, `controlSpacing` apart.
QWidget* column(std::initializer_list<QWidget*> widgets) {
    auto* made = new QWidget;
    auto* layout = new QVBoxLayout(made);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(controlSpacing);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    return made;
}

} // namespace

// `exportOptions_` keeps the saved options before the printing overrides below, so `storedOptions`
// can put back the three fields printing forces.
ContactSheetSheet::ContactSheetSheet(DocumentModel& model, const ContactSheetRequest& request,
                                     QWidget* parent)
    : QDialog(parent), model_(&model), printing_(request.printing),
      options_(ContactSheetController::savedOptions()), exportOptions_(options_),
      paperGamma_(ContactSheetController::savedGamma(model, false)),
      screenGamma_(ContactSheetController::savedGamma(model, true)) {
    // Printing always uses PDF, the light appearance and no tile backgrounds; the form hides these
    // controls.
    if (printing_) {
        options_.format = Format::pdf;
        options_.dark = false;
        options_.tileBackgrounds = false;
    }
    if (request.textures) options_.textures = *request.textures;
    // A saved or requested "selected" choice with nothing selected falls back to the shown
    // textures.
    if (options_.textures == Textures::selected && model.selection().empty())
        options_.textures = Textures::shown;

    setObjectName(QStringLiteral("contactSheetSheet"));
    setWindowTitle(QGuiApplication::applicationDisplayName());
    setFixedWidth(sheetWidth);

    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(padding, padding, padding, padding);
    rows->setSpacing(columnSpacing);

    auto* title = new QLabel(printing_ ? tr("Print") : tr("Export Contact Sheet"), this);
    title->setFont(TextStyle::headline());
    rows->addWidget(title);

    auto* parts = new QHBoxLayout;
    parts->setSpacing(partsSpacing);
    auto* previewColumn = new QVBoxLayout;
    previewColumn->setSpacing(previewSpacing);
    previewBox_ = new ContactSheetPreviewBox(this);
    previewColumn->addWidget(previewBox_, 0, Qt::AlignHCenter);
    pager_ = new ContactSheetPager(this);
    previewColumn->addWidget(pager_);
    previewColumn->addStretch(1);
    parts->addLayout(previewColumn);
    auto* form = new QGridLayout;
    form->setHorizontalSpacing(formSpacing);
    form->setVerticalSpacing(formSpacing);
    form_ = form;
    buildForm(*form);
    auto* formColumn = new QVBoxLayout;
    formColumn->addLayout(form);
    formColumn->addStretch(1);
    parts->addLayout(formColumn, 1);
    rows->addLayout(parts);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(tr("Cancel"), this);
    // Not auto-default, so Return triggers the confirm button rather than Cancel.
    cancel_->setAutoDefault(false);
    buttons->addWidget(cancel_);
    confirm_ = new QPushButton(printing_ ? tr("Print…") : tr("Export…"), this);
    confirm_->setObjectName(printing_ ? QStringLiteral("contactSheetPrint")
                                      : QStringLiteral("contactSheetExport"));
    confirm_->setDefault(true);
    buttons->addWidget(confirm_);
    rows->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, &ContactSheetSheet::confirm);
    connect(pager_, &ContactSheetPager::previousPage, this, [this] { setPage(page_ - 1); });
    connect(pager_, &ContactSheetPager::nextPage, this, [this] { setPage(page_ + 1); });
    // Changes to visibility, selection or container update the radio titles' counts and the
    // confirm state.
    for (const auto signal : {&DocumentModel::visibleLumpsChanged, &DocumentModel::selectionChanged,
                              &DocumentModel::containerChanged})
        connect(&model, signal, this, [this] {
            updateTextureCounts();
            updateConfirm();
        });
    // A running export disables confirm, and its end enables confirm again.
    connect(&model, &DocumentModel::exportProgressChanged, this, &ContactSheetSheet::updateConfirm);

    // Order matters: the controls reflect the options before counts and confirm are computed. A
    // pending automatic gamma makes the first preview use 1.0; `storeAutomaticGamma` requests the
    // preview again once the value is known.
    updateForm();
    updateTextureCounts();
    updateConfirm();
    updatePager();
    startAutomaticGamma();
    requestPreview();
}

ContactSheetSheet::~ContactSheetSheet() = default;

void ContactSheetSheet::fitToContents() {
    // The width is fixed: the sheet's own, or what the form needs at a larger font. The height follows
    // the rows shown, wrapping texts taking the lines they need at that width.
    QLayout* rows = layout();
    // Activating the layout first makes its size hints reflect the rows just shown or hidden.
    rows->activate();
    // The width never drops below `sheetWidth`, but grows if the form needs more, for example at a
    // larger font.
    const int width = std::max(sheetWidth, rows->totalSizeHint().width());
    setFixedWidth(width);
    const int height =
        rows->hasHeightForWidth() ? rows->totalHeightForWidth(width) : rows->totalSizeHint().height();
    // Never shorter than the layout's minimum, even if the height-for-width comes out smaller.
    resize(width, std::max(height, rows->totalMinimumSize().height()));
}

void ContactSheetSheet::buildForm(QGridLayout& form) {
    const auto addRow = [&](const QString& text, QWidget* control, bool multiLine,
                            Qt::Alignment oneLine = Qt::AlignLeft | Qt::AlignVCenter) {
        const int row = form.rowCount();
        auto* label = new QLabel(text, this);
        label->setBuddy(control);
        // Reparented to the dialog because `column` and the other cells are built without a
        // parent.
        control->setParent(this);
        if (multiLine) {
            // Label and control meet on their first lines, padded above and below.
            label->setContentsMargins(0, multiLinePadding, 0, multiLinePadding);
            control->setContentsMargins(0, multiLinePadding, 0, multiLinePadding);
            form.addWidget(label, row, 0, Qt::AlignRight | Qt::AlignTop);
            // The whole column's width, so that wrapping text gets its height.
            form.addWidget(control, row, 1, Qt::AlignTop);
        } else {
            form.setRowMinimumHeight(row, oneLineHeight);
            form.addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
            form.addWidget(control, row, 1, oneLine);
        }
        // Label and control pairs are kept so rows can later be found by their label text
        // (`rowLabel`, `showRow`).
        rows_.emplace_back(label, control);
    };

    format_ = new SegmentedPicker(tr("Format"), {tr("PDF"), tr("PNG"), tr("HTML")});
    addRow(tr("Format:"), format_, false);
    connect(format_, &SegmentedPicker::picked, this, [this](int index) {
        Options edited = options_;
        // The picker's order (PDF, PNG, HTML) must match the Format enumerators, since the index
        // is cast directly.
        edited.format = static_cast<Format>(index);
        setOptions(edited);
    });

    auto* textureColumn = new QWidget;
    auto* textureLayout = new QVBoxLayout(textureColumn);
    textureLayout->setContentsMargins(0, 0, 0, 0);
    textureLayout->setSpacing(controlSpacing);
    textures_ = new QButtonGroup(this);
    for (const Textures choice : textureChoices) {
        auto* button = new QRadioButton(textureColumn);
        // The id is the enum value, so `updateForm` can look up the button for
        // `options_.textures`.
        textures_->addButton(button, static_cast<int>(choice));
        textureLayout->addWidget(button);
    }
    addRow(tr("Textures:"), textureColumn, true);
    connect(textures_, &QButtonGroup::idClicked, this, [this](int id) {
        Options edited = options_;
        edited.textures = static_cast<Textures>(id);
        setOptions(edited);
    });

    tileSize_ = new SegmentedPicker(tr("Tile size"), {tr("Small"), tr("Medium"), tr("Large")});
    addRow(tr("Tile size:"), tileSize_, false);
    connect(tileSize_, &SegmentedPicker::picked, this, [this](int index) {
        Options edited = options_;
        edited.tileSize = static_cast<TileSize>(index);
        setOptions(edited);
    });

    // The picker, or for the web page a text in its place.
    auto* appearanceCell = new QWidget;
    auto* appearanceLayout = new QVBoxLayout(appearanceCell);
    appearanceLayout->setContentsMargins(0, 0, 0, 0);
    appearance_ = new SegmentedPicker(tr("Appearance"), {tr("Light"), tr("Dark")});
    appearanceLayout->addWidget(appearance_, 0, Qt::AlignLeft);
    //: Contact sheet: the web page's appearance
    appearanceText_ = new QLabel(tr("Follows the viewer’s system, with a switch on the page"));
    appearanceText_->setWordWrap(true);
    appearanceText_->setForegroundRole(QPalette::PlaceholderText);
    appearanceLayout->addWidget(appearanceText_);
    // Only vertical alignment, so the cell spans the whole column and the wrapping text gets its
    // width; `updateForm` changes it for the web page.
    addRow(tr("Appearance:"), appearanceCell, false, Qt::AlignVCenter);
    connect(appearance_, &SegmentedPicker::picked, this, [this](int index) {
        Options edited = options_;
        edited.dark = index == 1;
        setOptions(edited);
    });

    paper_ = new SegmentedPicker(tr("Paper size"), {tr("A4"), tr("US Letter")});
    addRow(tr("Paper size:"), paper_, false);
    connect(paper_, &SegmentedPicker::picked, this, [this](int index) {
        Options edited = options_;
        // A4 then US Letter, matching the Paper values the index is cast to.
        edited.paper = static_cast<Paper>(index);
        setOptions(edited);
    });

    automatic_ = new QCheckBox(tr("Automatic"));
    automatic_->setToolTip(tr("From how light the textures are: darker ones are brightened more"));
    const bool gameSetting = model_->profile().colormap().has_value();
    // Starts at `output().gamma`, which is 1.0 while an automatic gamma is still being computed.
    slider_ = new GammaSlider(output().gamma, true, gameSetting);
    //: Contact sheet and print: the hint under the gamma slider
    hint_ = new QLabel(gammaHintText(locale()));
    hint_->setWordWrap(true);
    hint_->setFont(TextStyle::callout());
    hint_->setForegroundRole(QPalette::PlaceholderText);
    addRow(tr("Gamma:"), column({automatic_, slider_, hint_}), true);
    // `clicked` fires only for user actions, so `setChecked` in `updateGammaControls` does not
    // feed back into `setAutomatic`.
    connect(automatic_, &QCheckBox::clicked, this, [this](bool on) { setAutomatic(on); });
    connect(slider_, &GammaSlider::gammaEdited, this,
            [this](double gamma) { setGammaChoice(GammaChoice::fixed(gamma)); });

    tileBackgrounds_ = new QCheckBox(tr("Tile backgrounds"));
    headerAndFooter_ = new QCheckBox(tr("Header and footer"));
    headerAndFooter_->setToolTip(
        tr("The line at the top of later pages, and the file name, date and page number in the footer"));
    addRow(tr("Show:"), column({tileBackgrounds_, headerAndFooter_}), true);
    // `clicked` again, so `updateForm`'s `setChecked` does not trigger `setOptions` again.
    connect(tileBackgrounds_, &QCheckBox::clicked, this, [this](bool on) {
        Options edited = options_;
        edited.tileBackgrounds = on;
        setOptions(edited);
    });
    connect(headerAndFooter_, &QCheckBox::clicked, this, [this](bool on) {
        Options edited = options_;
        edited.headerAndFooter = on;
        setOptions(edited);
    });
    form.setColumnStretch(1, 1);
}

QString ContactSheetSheet::texturesTitle(Textures textures, std::int64_t count) {
    switch (textures) {
    case Textures::all:
        return tr("All textures (%1)").arg(count);
    case Textures::shown:
        return tr("Shown in the window (%1)").arg(count);
    case Textures::selected:
        return tr("Selected textures (%1)").arg(count);
    }
    // An unknown value gets an empty title.
    return {};
}

QString ContactSheetSheet::gammaHintText(const QLocale& locale) {
    //: Contact sheet and print: the hint under the gamma slider
    return tr("Brightens dark textures with a gamma curve, like the game’s brightness setting, so they don’t "
              "look darker on paper than on screen. %1 shows their real colors; lower values are brighter.")
        .arg(locale.toString(1.0, 'f', 2));
}

QRadioButton& ContactSheetSheet::textureButton(Textures textures) const {
    return *static_cast<QRadioButton*>(textures_->button(static_cast<int>(textures)));
}

QLabel* ContactSheetSheet::rowLabel(const QString& text) const {
    // Matched against the same translated text `addRow` was given; null if no row has it.
    for (const auto& [label, control] : rows_)
        if (label->text() == text) return label;
    return nullptr;
}

// The state and its derived values

bool ContactSheetSheet::forScreen() const {
    // PNG and HTML exports are for the screen; PDF export and all printing are for paper.
    return !printing_ && options_.format != Format::pdf;
}

const ContactSheetSheet::GammaChoice& ContactSheetSheet::gammaChoice() const {
    return forScreen() ? screenGamma_ : paperGamma_;
}

ContactSheetSheet::Options ContactSheetSheet::output() const {
    Options made = options_;
    const GammaChoice& choice = gammaChoice();
    // An automatic choice uses the computed gamma, or 1.0 until it is known; a fixed choice uses
    // its value.
    made.gamma = choice.isAutomatic() ? automaticGamma_.value_or(1.0) : std::get<double>(choice.value);
    return made;
}

ContactSheetSheet::PreviewKey ContactSheetSheet::previewKey() const {
    // Any change in resolved options, page, appearance or device pixel ratio makes a new key, and
    // so a new render.
    return {output(), page_, Theme::isDark(palette()), devicePixelRatioF()};
}

ContactSheetSheet::Options ContactSheetSheet::storedOptions() const {
    Options stored = options_;
    // While printing, the export's format, appearance and tile backgrounds are stored instead of
    // the forced values, so printing never overwrites the export settings.
    if (printing_) {
        stored.format = exportOptions_.format;
        stored.dark = exportOptions_.dark;
        stored.tileBackgrounds = exportOptions_.tileBackgrounds;
    }
    return stored;
}

void ContactSheetSheet::setOptions(const Options& options) {
    // Identical options return early, with no save and no re-render.
    if (options == options_) return;
    const bool texturesChanged = options.textures != options_.textures;
    options_ = options;
    // Saved on every edit, not only on confirm.
    ContactSheetController::save(storedOptions());
    updateForm();
    // The automatic gamma depends only on which textures are chosen, so other edits keep it.
    if (texturesChanged) startAutomaticGamma();
    updateConfirm();
    requestPreview();
}

void ContactSheetSheet::setGammaChoice(const GammaChoice& choice) {
    if (!model_) return;
    GammaChoice& field = forScreen() ? screenGamma_ : paperGamma_;
    if (field == choice) return;
    field = choice;
    // Stored under the current target, paper or screen, matching the field just changed.
    ContactSheetController::saveGamma(choice, *model_, forScreen());
    updateGammaControls();
    updateConfirm();
    requestPreview();
}

void ContactSheetSheet::setAutomatic(bool automatic) {
    if (automatic) return setGammaChoice(GammaChoice::automatic());
    if (!gammaChoice().isAutomatic()) return;
    // Turning automatic off fixes the value in use, clamped to the slider's range; a computed
    // value below `gammaMinimum` becomes `gammaMinimum`.
    setGammaChoice(
        GammaChoice::fixed(std::clamp(output().gamma, Options::gammaMinimum, Options::gammaMaximum)));
}

void ContactSheetSheet::setPage(std::int64_t page) {
    // Negative pages become 0; too-high pages are pulled back when the preview returns its page
    // count.
    page = std::max<std::int64_t>(page, 0);
    if (page == page_) return;
    page_ = page;
    updatePager();
    requestPreview();
}

// The controls

void ContactSheetSheet::updateForm() {
    const bool webPage = options_.format == Format::html;
    format_->setCurrent(static_cast<int>(options_.format));
    tileSize_->setCurrent(static_cast<int>(options_.tileSize));
    appearance_->setCurrent(options_.dark ? 1 : 0);
    appearance_->setVisible(!webPage);
    appearanceText_->setVisible(webPage);
    // The web page's text may wrap: its row is aligned as the rows of several lines are.
    if (QLabel* label = rowLabel(tr("Appearance:"))) {
        QWidget* cell = appearanceText_->parentWidget();
        const int pad = webPage ? multiLinePadding : 0;
        label->setContentsMargins(0, pad, 0, pad);
        cell->setContentsMargins(0, pad, 0, pad);
        form_->setAlignment(label, Qt::AlignRight | (webPage ? Qt::AlignTop : Qt::AlignVCenter));
        form_->setAlignment(cell, webPage ? Qt::AlignTop : Qt::AlignVCenter);
    }
    paper_->setCurrent(static_cast<int>(options_.paper));
    tileBackgrounds_->setChecked(options_.tileBackgrounds);
    headerAndFooter_->setChecked(options_.headerAndFooter);
    if (QAbstractButton* chosen = textures_->button(static_cast<int>(options_.textures)))
        chosen->setChecked(true);

    const auto showRow = [this](const QString& text, bool shown) {
        for (const auto& [label, control] : rows_)
            if (label->text() == text) {
                label->setVisible(shown);
                control->setVisible(shown);
                // A hidden one-line row takes no room.
                int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
                form_->getItemPosition(form_->indexOf(label), &row, &column, &rowSpan, &columnSpan);
                // Hidden rows take no minimum height; this is only called for one-line rows, so a
                // shown row gets `oneLineHeight`.
                form_->setRowMinimumHeight(row, shown ? oneLineHeight : 0);
            }
    };
    // Printing hides Format and Appearance; the web page hides the paper size and the
    // header-and-footer box.
    showRow(tr("Format:"), !printing_);
    showRow(tr("Appearance:"), !printing_);
    showRow(tr("Paper size:"), !webPage);
    tileBackgrounds_->setVisible(!printing_);
    headerAndFooter_->setVisible(!webPage);
    updateGammaControls();
    updatePager();
    // Refitted last, after visibility has changed, so the height follows the rows now shown.
    fitToContents();
}

void ContactSheetSheet::updateTextureCounts() {
    if (!model_) return;
    for (const Textures choice : textureChoices) {
        QAbstractButton* button = textures_->button(static_cast<int>(choice));
        // Each title counts its own choice through the controller, so all three are recomputed on
        // every model change.
        const auto count =
            static_cast<std::int64_t>(ContactSheetController::textureIDs(choice, *model_).size());
        button->setText(texturesTitle(choice, count));
    }
    // The "selected" choice appears only while something is selected.
    textures_->button(static_cast<int>(Textures::selected))->setVisible(!model_->selection().empty());
}

void ContactSheetSheet::updateGammaControls() {
    automatic_->setChecked(gammaChoice().isAutomatic());
    slider_->setGamma(GammaSlider::held(output().gamma));
}

void ContactSheetSheet::updateConfirm() {
    // Pending means automatic is chosen but its value is not known yet; confirm waits for it.
    const bool pending = gammaChoice().isAutomatic() && !automaticGamma_;
    const bool enabled = model_ && !model_->exportProgress() && !pending &&
                         !ContactSheetController::textureIDs(options_.textures, *model_).empty();
    confirm_->setEnabled(enabled);
}

void ContactSheetSheet::updatePager() {
    const auto kind = options_.format == Format::html  ? ContactSheetPager::Kind::webPage
                      : options_.format == Format::png ? ContactSheetPager::Kind::images
                                                       : ContactSheetPager::Kind::pages;
    // The page count comes from the last preview; it is 1 before any preview arrives.
    pager_->display(kind, page_, preview_ ? preview_->pageCount : 1);
}

// Background work

void ContactSheetSheet::requestPreview() {
    if (!model_) return;
    const PreviewKey key = previewKey();
    // The key is recorded at request time, so a repeat of an identical request that is still
    // running is also skipped.
    if (renderedKey_ == key) return;
    renderedKey_ = key;
    // Each request gets a new run number; only the newest run's result is used.
    const std::uint64_t run = ++previewRun_;
    auto content = ContactSheetController::content(key.options.textures, *model_);
    // Scale times box width: at ratio 2.0 this is 572 pixels.
    const int pixelWidth = static_cast<int>(key.scale * ContactSheetPreview::boxWidth);
    runInBackground(
        WorkQueues::userInitiated(), QPointer<ContactSheetSheet>(this),
        [content = std::move(content), key, pixelWidth] {
            return ContactSheetPreview::render(content, key.options, key.page, key.dark, pixelWidth);
        },
        [this, run, scale = key.scale](ContactSheetPreview::Result result) {
            // A result from an older request is dropped.
            if (run != previewRun_) return;
            storedRun_ = run;
            // With the ratio set, the box treats the bitmap as 286 points wide.
            if (result.image) result.image->setDevicePixelRatio(scale);
            preview_ = std::move(result);
            previewBox_->setImage(preview_->image);
            emit previewChanged();
            // For example, page 4 with a count of 3 becomes page 2; the new key differs, so the
            // next request renders it.
            if (page_ >= preview_->pageCount) {
                // Pulled back into range; the new page is rendered next.
                page_ = std::max<std::int64_t>(preview_->pageCount - 1, 0);
                requestPreview();
            }
            updatePager();
        },
        // Nothing to show for it: the last picture stays.
        [this, run] {
            // Failure marks the run as finished but keeps the previous preview.
            if (run == previewRun_) storedRun_ = run;
        });
}

void ContactSheetSheet::startAutomaticGamma() {
    if (!model_) return;
    const std::uint64_t run = ++gammaRun_;
    auto content = ContactSheetController::content(options_.textures, *model_);
    runInBackground(
        WorkQueues::userInitiated(), QPointer<ContactSheetSheet>(this),
        [content = std::move(content)] { return content.meanLightness(); },
        [this, run](std::optional<double> mean) { storeAutomaticGamma(run, mean); },
        // As for textures without a pixel to count.
        [this, run] { storeAutomaticGamma(run, std::nullopt); });
}

void ContactSheetSheet::storeAutomaticGamma(std::uint64_t run, std::optional<double> meanLightness) {
    if (run != gammaRun_) return;
    gammaStored_ = run;
    // With no mean lightness, the automatic gamma is 0.5.
    automaticGamma_ = meanLightness ? Options::automaticGamma(*meanLightness) : 0.5;
    emit automaticGammaChanged();
    updateGammaControls();
    updateConfirm();
    // Re-renders only if the preview key changed, which needs automatic gamma in use.
    requestPreview();
}

bool ContactSheetSheet::event(QEvent* event) {
    // Base handling comes first, so palette, screen and locale are already updated when they are
    // read.
    const bool handled = QDialog::event(event);
    switch (event->type()) {
    case QEvent::PaletteChange:
    // A screen change can change `devicePixelRatioF`, and so the preview's pixel width.
    case QEvent::ScreenChangeInternal:
    case QEvent::Show:
        // The appearance or the scale may be another now.
        requestPreview();
        break;
    case QEvent::LocaleChange:
        // Only the hint holds a locale-formatted number; the other texts are unchanged.
        hint_->setText(gammaHintText(locale()));
        break;
    default:
        break;
    }
    return handled;
}

void ContactSheetSheet::confirm() {
    if (!model_ || !confirm_->isEnabled()) return;
    // Saved again before sending, so the confirmed settings are what is stored.
    ContactSheetController::save(storedOptions());
    // `output` resolves automatic to a number, so the command carries a concrete gamma.
    const Options sent = output();
    model_->gridCommands().send(printing_ ? GridCommand::printContactSheet(sent)
                                          : GridCommand::exportContactSheet(sent));
    accept();
}

} // namespace texelforge
