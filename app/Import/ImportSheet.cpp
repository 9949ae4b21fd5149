/*
 * Builds the import review dialog as three bands (header, middle, footer) and keeps them in step
 * with an ImportSession through its signals. The constructor connects each session signal to the
 * smallest update that covers it. Item and loading changes rerun refresh, which updates the
 * header, then the middle, then the footer. A selection change only swaps the detail pane, and
 * toggle or conversion changes only redo the footer. The middle is a stacked widget that moves
 * from a loading page to the list with its detail pane, or to an empty-state view made on demand.
 * Every way of closing the sheet goes through finish, which a flag lets act once.
 */
#include "Import/ImportSheet.h"

#include "Document/DocumentModel.h"
#include "Import/ImportItemList.h"
#include "Import/ItemDetail.h"
#include "Platform/Text.h"
#include "Style/Theme.h"
#include "Views/ContentUnavailableView.h"
#include "Views/TextStyle.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace texelforge {

namespace {

// Set as both the minimum and the maximum width of the loading bar, so the bar stays 320 wide
// whatever the sheet's width.
constexpr int loadingWidth = 320;
constexpr int listMinimumWidth = 200;
constexpr int convertingSpinnerWidth = 48;

// Returns a sunken line of the given shape. It is used as an HLine between the bands and as a
// VLine between the list and the detail pane.
QFrame* divider(QFrame::Shape shape, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Plain text, so file names that look like markup show as they are. Word wrap, so long lists of
// names break inside the header and do not widen it.
QLabel* textLine(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QLabel* secondaryLine(QWidget* parent) {
    QLabel* label = textLine(parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// QProgressBar takes int but the session counts in 64 bits, so values are clamped into 0 to
// INT_MAX. For example, -1 becomes 0 and 3,000,000,000 becomes 2147483647.
int progressValue(std::int64_t count) {
    return static_cast<int>(std::clamp<std::int64_t>(count, 0, std::numeric_limits<int>::max()));
}

// For example, 640 and 480 give "640 × 480".
QString dimensions(std::int64_t width, std::int64_t height) {
    return QStringLiteral("%1 × %2").arg(width).arg(height);
}

} // namespace

// The bands are built before the signals are connected and before refresh runs, because every
// update method dereferences the widget pointers that makeHeader, makeMiddle and makeFooter set.
ImportSheet::ImportSheet(DocumentModel& model, std::shared_ptr<ImportSession> session, QWidget* parent)
    : QDialog(parent), model_(model), session_(std::move(session)) {
    setObjectName(QStringLiteral("importSheet"));
    // Window-modal blocks only the document window it is shown on, not the rest of the
    // application.
    setWindowModality(Qt::WindowModal);
    setMinimumSize(minimumSheetWidth, minimumSheetHeight);
    setMaximumWidth(maximumSheetWidth);
    resize(minimumSheetWidth, idealSheetHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader());
    layout->addWidget(divider(QFrame::HLine, this));
    // Stretch 1 gives all spare height to the middle, while the header and footer keep their
    // natural heights.
    layout->addWidget(makeMiddle(), 1);
    layout->addWidget(divider(QFrame::HLine, this));
    layout->addWidget(makeFooter());

    ImportSession& shown = *session_;
    connect(&shown, &ImportSession::itemsChanged, this, &ImportSheet::refresh);
    connect(&shown, &ImportSession::selectedIDChanged, this, &ImportSheet::updateDetail);
    connect(&shown, &ImportSession::useSameSettingsForAllChanged, this, &ImportSheet::updateFooter);
    connect(&shown, &ImportSession::loadingChanged, this, &ImportSheet::refresh);
    connect(&shown, &ImportSession::convertingChanged, this, &ImportSheet::updateFooter);
    // This fires whenever the model's session changes. Once the model holds something other than
    // this session, the sheet closes as Accepted. After a cancel, finish has already run as
    // Rejected, so this call does nothing.
    connect(&model_, &DocumentModel::importSessionChanged, this, [this] {
        if (model_.importSession() != session_) finish(QDialog::Accepted);
    });
    // Fills every band from the session's state at construction, since the session may already be
    // loading or loaded.
    refresh();
}

ImportSheet::~ImportSheet() = default;

// Replace purposes get a fixed title. Otherwise the item count picks the plural form, so three
// items give "Import 3 Images". The count is cast because tr takes %n as int.
QString ImportSheet::title(const ImportSession& session) {
    if (!session.purpose().isAdd()) return tr("Replace Image");
    //: Import sheet title
    return tr("Import %n Images", nullptr, static_cast<int>(session.items().size()));
}

QString ImportSheet::importButtonTitle(std::int64_t count) {
    //: Undo action name, also the import sheet's button
    return tr("Import %n Textures", nullptr, static_cast<int>(count));
}

// targetSize returns an optional. When it is empty the target reads "—", so a 100 × 64 source
// gives "100 × 64 → —". Alpha is reported only through the translated form.
QString ImportSheet::sizeLine(const ImportSession& session, const ImportSession::Item& item) {
    const QString source = dimensions(item.width, item.height);
    const auto target = session.converter().targetSize(item.width, item.height, item.options);
    const QString after = target ? dimensions(target->width, target->height) : QStringLiteral("—");
    if (item.hasAlpha) return tr("Has alpha · %1 → %2").arg(source, after);
    return source + QStringLiteral(" → ") + after;
}

QWidget* ImportSheet::makeHeader() {
    auto* header = new QWidget(this);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(4);
    title_ = textLine(header);
    title_->setObjectName(QStringLiteral("title"));
    title_->setFont(TextStyle::weighted(TextStyle::title3(), QFont::Bold));
    description_ = secondaryLine(header);
    skipped_ = secondaryLine(header);
    failed_ = textLine(header);
    tooLarge_ = textLine(header);
    // The palette is copied from one label, given the theme's warning colour for text, and applied
    // to both warning lines.
    QPalette warning = failed_->palette();
    warning.setColor(QPalette::WindowText, Theme::warningText(warning));
    for (QLabel* line : {failed_, tooLarge_})
        line->setPalette(warning);
    for (QLabel* line : {title_, description_, skipped_, failed_, tooLarge_})
        column->addWidget(line);
    return header;
}

// Page order matters only for identity checks: the loading page is added first, the items page
// second, and the empty view later, in updateMiddle.
QWidget* ImportSheet::makeMiddle() {
    middle_ = new QStackedWidget(this);

    loadingPage_ = new QWidget(middle_);
    auto* loading = new QVBoxLayout(loadingPage_);
    loading->addStretch(1);
    loadingLabel_ = new QLabel(loadingPage_);
    loadingLabel_->setAlignment(Qt::AlignCenter);
    loadingBar_ = new QProgressBar(loadingPage_);
    loadingBar_->setTextVisible(false);
    loadingBar_->setMaximumWidth(loadingWidth);
    loadingBar_->setMinimumWidth(loadingWidth);
    loading->addWidget(loadingLabel_, 0, Qt::AlignHCenter);
    loading->addWidget(loadingBar_, 0, Qt::AlignHCenter);
    loading->addStretch(1);
    middle_->addWidget(loadingPage_);

    itemsPage_ = new QWidget(middle_);
    auto* row = new QHBoxLayout(itemsPage_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    list_ = new ImportItemList(*session_, itemsPage_);
    list_->setMinimumWidth(listMinimumWidth);
    list_->setMaximumWidth(ImportItemList::idealWidth);
    list_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    listDivider_ = divider(QFrame::VLine, itemsPage_);
    detailScroll_ = new QScrollArea(itemsPage_);
    detailScroll_->setObjectName(QStringLiteral("detailScroll"));
    // The detail pane is resized to the scroll area's width and only scrolls vertically, so its
    // form never needs a horizontal bar.
    detailScroll_->setWidgetResizable(true);
    detailScroll_->setFrameShape(QFrame::NoFrame);
    detailScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A blank filler that takes the detail pane's stretch while no item is selected. updateDetail
    // always shows exactly one of it and detailScroll_.
    noDetail_ = new QWidget(itemsPage_);
    row->addWidget(list_);
    row->addWidget(listDivider_);
    row->addWidget(detailScroll_, 1);
    row->addWidget(noDetail_, 1);
    middle_->addWidget(itemsPage_);
    return middle_;
}

QWidget* ImportSheet::makeFooter() {
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 16, 16, 16);
    sameSettings_ = new QCheckBox(tr("Use these settings for all images"), footer);
    sameSettings_->setObjectName(QStringLiteral("sameSettingsForAll"));
    // updateFooter writes the session's value back with setChecked, which emits toggled only when
    // the check state actually changes.
    connect(sameSettings_, &QCheckBox::toggled, this,
            [this](bool on) { session_->setUseSameSettingsForAll(on); });
    convertingSpinner_ = new QProgressBar(footer);
    // A range of 0 to 0 makes QProgressBar show a busy indicator instead of a fraction.
    convertingSpinner_->setRange(0, 0);
    convertingSpinner_->setTextVisible(false);
    convertingSpinner_->setFixedWidth(convertingSpinnerWidth);
    convertingLabel_ = secondaryLine(footer);
    convertingLabel_->setWordWrap(false);
    cancel_ = new QPushButton(tr("Cancel"), footer);
    cancel_->setObjectName(QStringLiteral("cancel"));
    // Return belongs to the import button alone, wherever the focus is.
    cancel_->setAutoDefault(false);
    import_ = new QPushButton(footer);
    import_->setObjectName(QStringLiteral("import"));
    import_->setAutoDefault(false);
    // As the sole default button it takes Return, and with autoDefault off, focus on another
    // button cannot take Return over.
    import_->setDefault(true);
    connect(cancel_, &QPushButton::clicked, this, &ImportSheet::cancelImport);
    connect(import_, &QPushButton::clicked, this, &ImportSheet::runImport);
    row->addWidget(sameSettings_);
    row->addStretch(1);
    row->addWidget(convertingSpinner_);
    row->addWidget(convertingLabel_);
    row->addWidget(cancel_);
    row->addWidget(import_);
    return footer;
}

// Any current page other than the loading and items pages is the empty-state view.
ImportSheet::Middle ImportSheet::middle() const {
    if (middle_->currentWidget() == loadingPage_) return Middle::loading;
    if (middle_->currentWidget() == itemsPage_) return Middle::items;
    return Middle::empty;
}

void ImportSheet::refresh() {
    updateHeader();
    updateMiddle();
    updateFooter();
}

void ImportSheet::updateHeader() {
    const ImportSession& session = *session_;
    const QString heading = title(session);
    title_->setText(heading);
    // The same text is used for the heading and the window title.
    setWindowTitle(heading);
    const auto& profile = model_.profile();
    if (profile.texturesHaveOwnPalettes())
        //: Import sheet in a Half-Life WAD, whose textures each have their own palette
        description_->setText(
            tr("Each image gets a palette of its own colors and its mip levels. Settings apply "
               "to the selected image."));
    else
        description_->setText(
            tr("Images are converted to the %1 palette and get their mip levels. Settings apply "
               "to the selected image.")
                .arg(Text::toQString(profile.displayName())));
    //: Import sheet: files in imported folders that were left out
    skipped_->setText(
        tr("Skipped %n files that aren’t images.", nullptr, static_cast<int>(session.skippedCount())));
    // Hidden when nothing was skipped, so the plural text for zero never shows.
    skipped_->setVisible(session.skippedCount() >= 1);
    // A name listed both as failed and as too large is removed from the failed list, so it shows
    // only under "Too large". For example, failed {a, b} with too large {b} gives "Could not read:
    // a".
    QStringList unreadable = session.failedSources();
    for (const QString& name : session.tooLargeSources())
        unreadable.removeOne(name);
    failed_->setText(tr("Could not read: %1").arg(unreadable.join(QStringLiteral(", "))));
    failed_->setVisible(!unreadable.isEmpty());
    //: Import sheet: pictures with more pixels than any picture is read with
    tooLarge_->setText(
        tr("Too large to import: %1").arg(session.tooLargeSources().join(QStringLiteral(", "))));
    tooLarge_->setVisible(!session.tooLargeSources().isEmpty());
}

void ImportSheet::updateMiddle() {
    const ImportSession& session = *session_;
    if (session.isLoading()) {
        middle_->setCurrentWidget(loadingPage_);
        // With fewer than two files a count adds nothing, so the bar is busy. For example, with 3
        // of 10 read the range is 0 to 10 and the value is 3.
        if (session.totalCount() < 2) {
            loadingLabel_->setText(tr("Reading images…"));
            loadingBar_->setRange(0, 0);
        } else {
            //: Import sheet progress
            loadingLabel_->setText(
                tr("Reading images… %1 of %2").arg(session.loadedCount()).arg(session.totalCount()));
            loadingBar_->setRange(0, progressValue(session.totalCount()));
            loadingBar_->setValue(progressValue(session.loadedCount()));
        }
    } else if (!session.items().empty()) {
        // The list and its divider are hidden only when replacing with a single item, which lets
        // the detail pane fill the row.
        const bool listed = session.items().size() > 1 || session.purpose().isAdd();
        list_->setVisible(listed);
        listDivider_->setVisible(listed);
        middle_->setCurrentWidget(itemsPage_);
        // reviewed_ makes this run once, when items first appear, so later item changes do not
        // move the user's focus. updateDetail runs first so that detail_ exists to take the focus.
        if (!reviewed_) {
            reviewed_ = true;
            updateDetail();
            // Out of the footer, where it sat while reading, so that typing reaches the pictures and Space
            // does not press Cancel.
            if (listed)
                list_->setFocus(Qt::OtherFocusReason);
            else if (detail_)
                detail_->focusFirstControl();
        }
    } else {
        const QString names = session.failedSources().join(QStringLiteral(", "));
        // The empty view is rebuilt only when none exists yet or the failed names have changed.
        // The old view is deleted before the new one joins the stack.
        if (!empty_ || empty_->description() != names) {
            delete empty_;
            empty_ = new ContentUnavailableView(
                tr("No Readable Images"), QStringLiteral("photo.badge.exclamationmark"), names, middle_);
            empty_->setObjectName(QStringLiteral("noReadableImages"));
            middle_->addWidget(empty_);
        }
        middle_->setCurrentWidget(empty_);
    }
    // Also runs after the loading page, where updateDetail removes any pane because no index
    // counts as selected while loading.
    updateDetail();
}

void ImportSheet::updateDetail() {
    const ImportSession& session = *session_;
    // While loading, the selection is ignored so that no detail pane exists for a half-read list.
    const auto index = session.isLoading() ? std::nullopt : session.selectedIndex();
    if (index) {
        const radidu::UUID& id = session.items()[*index].id;
        if (detail_) {
            // An existing pane is reused and pointed at the new item, not rebuilt, when the
            // selection moves.
            detail_->setItemID(id);
        } else {
            detail_ = new ItemDetail(*session_, id);
            // The scroll area takes ownership of the pane, and the pane is released again with
            // takeWidget before it is deleted below.
            detailScroll_->setWidget(detail_);
        }
    } else if (detail_) {
        // The pane goes, and with it its reading and rendering.
        delete detailScroll_->takeWidget();
        detail_ = nullptr;
    }
    detailScroll_->setVisible(detail_ != nullptr);
    noDetail_->setVisible(detail_ == nullptr);
}

void ImportSheet::updateFooter() {
    const ImportSession& session = *session_;
    const auto count = static_cast<std::int64_t>(session.items().size());
    // The toggle and the counted label mean nothing for one picture. For example, 2 of 5 converted
    // reads "Converting 2 of 5…", while a single picture shows the spinner alone.
    sameSettings_->setVisible(count >= 2);
    sameSettings_->setChecked(session.useSameSettingsForAll());
    convertingSpinner_->setVisible(session.isConverting());
    convertingLabel_->setVisible(session.isConverting() && count >= 2);
    //: Import sheet progress
    convertingLabel_->setText(tr("Converting %1 of %2…").arg(session.convertedCount()).arg(count));
    import_->setText(session.purpose().isAdd() ? importButtonTitle(count) : tr("Replace"));
    import_->setEnabled(session.canImport());
}

void ImportSheet::runImport() {
    // Checked here as well as through the button's enabled state. The sheet does not close itself
    // on import; it waits for the model's importSessionChanged.
    if (!session_->canImport()) return;
    // The model checks, when the conversion ends, that it still holds this session.
    (void)model_.completeImport(session_);
}

void ImportSheet::cancelImport() {
    // A sheet closed because its import ended or was replaced has nothing left to cancel.
    if (finished_) return;
    // The session is cancelled before the sheet closes. The model's session is then cleared only
    // if the model still holds this one, so a newer session is left in place.
    session_->cancel();
    // Closed first, so that clearing the model's session does not close it as done.
    finish(QDialog::Rejected);
    if (model_.importSession() == session_) model_.setImportSession(nullptr);
}

// Escape and the window's close button reach QDialog::reject, so they take the same path as the
// Cancel button.
void ImportSheet::reject() {
    cancelImport();
}

void ImportSheet::finish(int result) {
    // Cancel and the model's signal can both arrive, and only the first of them decides the
    // result.
    if (finished_) return;
    finished_ = true;
    // The window's presenter may have closed the sheet already, when the model let go of the session.
    if (isVisible()) QDialog::done(result);
}

} // namespace texelforge
