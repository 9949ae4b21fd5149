/*
 * Keeps a stack of three panes above a status bar and picks one from the model: missing textures
 * for that category, the browser when the container has lumps, and otherwise the empty-state drop
 * target. On the browser page a notice shares the browser's grid cell and shows only when no lump
 * is visible. The browser is rebuilt when the stored layout changes, and the keyboard focus is
 * carried across pane and browser changes.
 */
#include "Views/DetailColumn.h"

#include "Browser/TextureBrowserFactory.h"
#include "Document/DocumentModel.h"
#include "Maps/MapFilterSummary.h"
#include "Maps/MissingTexturesPane.h"
#include "Support/AppSettings.h"
#include "Transfer/DocumentDropTarget.h"
#include "Transfer/DropTargetView.h"
#include "Views/ContentUnavailableView.h"
#include "Views/EmptyStateView.h"
#include "Views/StatusBar.h"

#include <QFrame>
#include <QGridLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace texelforge {

namespace {

bool isMapUsage(SidebarCategory category) {
    return category == SidebarCategory::usedByMaps || category == SidebarCategory::unusedByMaps;
}

} // namespace

QWidget* DetailColumn::makeBrowser(DocumentModel& model, BrowserLayout layout) {
    return TextureBrowserFactory::make(model, layout);
}

QWidget* DetailColumn::makeMissingTextures(DocumentModel& model) {
    return new MissingTexturesPane(model);
}

// build accepts a null result from this one and then neither adds nor shows the summary.
QWidget* DetailColumn::makeMapFilterSummary(DocumentModel& model) {
    return new MapFilterSummary(model);
}

DetailColumn::DetailColumn(DocumentModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("detail"));
    build();

    // The pane depends on the category and on whether the container has lumps, so both signals
    // re-run choosePane; the notice depends on the visible lumps and the search text.
    for (const auto signal : {&DocumentModel::categoryChanged, &DocumentModel::containerChanged})
        connect(&model_, signal, this, &DetailColumn::choosePane);
    for (const auto signal : {&DocumentModel::visibleLumpsChanged, &DocumentModel::searchTextChanged})
        connect(&model_, signal, this, &DetailColumn::updateNotice);
    connect(&AppSettings::store(), &SettingsStore::valueChanged, this, [this](const QString& key) {
        // Only the layout key matters here; setBrowserLayout returns at once when the stored
        // layout is the current one.
        if (key == AppSettings::Keys::browserLayout) setBrowserLayout(TextureBrowserFactory::storedLayout());
    });

    choosePane();
    updateNotice();
}

void DetailColumn::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    content_ = new QStackedWidget(this);
    content_->setObjectName(QStringLiteral("content"));
    column->addWidget(content_, 1);

    missingTextures_ = makeMissingTextures(model_);
    // pane() casts currentIndex straight back to Pane, so each page must end up at the index of
    // its enum value.
    content_->insertWidget(missingTexturesPane, missingTextures_);

    browserPage_ = new QWidget;
    browserPage_->setObjectName(QStringLiteral("browserPage"));
    auto* rows = new QVBoxLayout(browserPage_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    mapFilterSummary_ = makeMapFilterSummary(model_);
    if (mapFilterSummary_) rows->addWidget(mapFilterSummary_);
    layers_ = new QWidget(browserPage_);
    layers_->setObjectName(QStringLiteral("browserLayers"));
    auto* stack = new QGridLayout(layers_);
    stack->setContentsMargins(0, 0, 0, 0);
    // The notice and the browser share cell (0, 0), so the notice lies over the browser instead of
    // replacing it.
    notice_ = new ContentUnavailableView(QString(), QStringLiteral("square.grid.2x2"), QString(), layers_);
    notice_->setObjectName(QStringLiteral("noItems"));
    // Clicks and drops reach the browser underneath.
    notice_->setAttribute(Qt::WA_TransparentForMouseEvents);
    stack->addWidget(notice_, 0, 0);
    rows->addWidget(layers_, 1);
    content_->insertWidget(browserPane, browserPage_);

    emptyState_ = new EmptyStateView(model_);
    // The page is the drop-target wrapper, not the view itself; the wrapper lights the view up
    // while a drag hovers over it.
    emptyStateTarget_ = DocumentDropTarget::make(model_, emptyState_,
                                                 [state = emptyState_](bool on) { state->setTargeted(on); });
    content_->insertWidget(emptyStatePane, emptyStateTarget_);

    statusBar_ = new StatusBar(model_, this);
    column->addWidget(statusBar_);

    // The first browser is made here, after notice_ exists, because setBrowserLayout raises the
    // notice above it.
    setBrowserLayout(TextureBrowserFactory::storedLayout());
}

DetailColumn::Pane DetailColumn::pane() const {
    return static_cast<Pane>(content_->currentIndex());
}

void DetailColumn::choosePane() {
    const bool missing = model_.category() == SidebarCategory::missingFromWAD;
    const bool hasLumps = !model_.container().lumps.empty();
    const Pane chosen = missing ? missingTexturesPane : hasLumps ? browserPane : emptyStatePane;
    // Entering the empty state clears any drag highlight left over from an earlier visit.
    if (chosen == emptyStatePane && pane() != emptyStatePane) emptyState_->setTargeted(false);
    // The keyboard follows from the pane that goes to the one that comes, say into the browser of the first
    // textures pasted into an empty WAD.
    const QWidget* shown = content_->currentWidget();
    const QWidget* focus = window()->focusWidget();
    // Focus moves only when the pane really changes and the keyboard was inside the old pane, so
    // focus elsewhere in the window is left alone.
    const bool hadFocus = chosen != pane() && shown && focus && (shown == focus || shown->isAncestorOf(focus));
    content_->setCurrentIndex(chosen);
    if (hadFocus) takeFocus();
    if (mapFilterSummary_) mapFilterSummary_->setVisible(isMapUsage(model_.category()));
    // Hidden on the missing-textures pane and for an empty WAD.
    statusBar_->setVisible(hasLumps && !missing);
}

void DetailColumn::updateNotice() {
    if (!model_.visibleLumps().empty()) {
        notice_->hide();
        return;
    }
    notice_->setTitle(model_.searchText().isEmpty() ? tr("No Items") : tr("No Matches"));
    notice_->show();
    notice_->raise();
}

void DetailColumn::setBrowserLayout(BrowserLayout layout) {
    // A null browser_ marks the first call, which must build even when layout_ already equals the
    // argument.
    if (browser_ && layout == layout_) return;
    layout_ = layout;
    const bool hadFocus = browser_ && browser_->hasFocus();
    const bool shownBefore = browser_ != nullptr;
    auto* stack = static_cast<QGridLayout*>(layers_->layout());
    QWidget* before = browser_;
    if (before) {
        stack->removeWidget(before);
        before->hide();
        // Deleted later, so the old browser outlives the event in progress.
        before->deleteLater();
    }
    // The new browser starts from the model as it is: its selection, and the commands not taken yet.
    browser_ = makeBrowser(model_, layout_);
    browser_->setParent(layers_);
    // Tab reaches it where it reached the one it replaces, not after the window's last stop.
    if (before) QWidget::setTabOrder(before, browser_);
    stack->addWidget(browser_, 0, 0);
    browser_->show();
    notice_->raise();
    // The layout was chosen for the browser: it takes the keyboard, as it had it before.
    if (hadFocus || (shownBefore && pane() == browserPane)) browser_->setFocus();
}

void DetailColumn::takeFocus() {
    switch (pane()) {
    case browserPane:
        browser_->setFocus(Qt::OtherFocusReason);
        break;
    case emptyStatePane:
        emptyStateTarget_->setFocus(Qt::OtherFocusReason);
        break;
    case missingTexturesPane:
        // The pane's tiles take the keyboard by their own clicks.
        break;
    }
}

} // namespace texelforge
