#include "Views/DetailColumn.h"

#include "App/AppSettings.h"
#include "Views/ContentUnavailableView.h"
#include "Views/EmptyStateView.h"
#include "Views/StatusBar.h"

#include <QFrame>
#include <QGridLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace texelforge {

namespace {

const QString listLayout = QStringLiteral("list");

// Stands in for a pane until its view exists.
QWidget* placeholder(const QString& name) {
    auto* widget = new QFrame;
    widget->setObjectName(name);
    widget->setBackgroundRole(QPalette::Base);
    widget->setAutoFillBackground(true);
    return widget;
}

bool isMapUsage(SidebarCategory category) {
    return category == SidebarCategory::usedByMaps || category == SidebarCategory::unusedByMaps;
}

} // namespace

DetailColumn::Browser DetailColumn::makeBrowser(DocumentModel&, const QString& layout) {
    return {placeholder(layout == listLayout ? QStringLiteral("textureList") : QStringLiteral("textureGrid")),
            nullptr};
}

QWidget* DetailColumn::makeMissingTextures(DocumentModel&) {
    return placeholder(QStringLiteral("missingTextures"));
}

QWidget* DetailColumn::makeMapFilterSummary(DocumentModel&) {
    return nullptr;
}

DetailColumn::DetailColumn(DocumentModel& model, QWidget* parent)
    : DetailColumn(model, &DetailColumn::makeBrowser, parent) {}

DetailColumn::DetailColumn(DocumentModel& model, BrowserFactory factory, QWidget* parent)
    : QWidget(parent), model_(model), factory_(std::move(factory)) {
    setObjectName(QStringLiteral("detail"));
    build();

    for (const auto signal : {&DocumentModel::categoryChanged, &DocumentModel::containerChanged})
        connect(&model_, signal, this, &DetailColumn::choosePane);
    for (const auto signal : {&DocumentModel::visibleLumpsChanged, &DocumentModel::searchTextChanged})
        connect(&model_, signal, this, &DetailColumn::updateNotice);
    for (const auto signal : {&DocumentModel::visibleLumpsChanged, &DocumentModel::selectionChanged,
                              &DocumentModel::issuesVersionChanged, &DocumentModel::sortOrderChanged,
                              &DocumentModel::sortAscendingChanged, &DocumentModel::profileChanged,
                              &DocumentModel::renderingChanged, &DocumentModel::viewGammaChanged})
        connect(&model_, signal, this, &DetailColumn::updateBrowser);
    connect(&model_.gridCommands(), &CommandChannelSignals::sentChanged, this, &DetailColumn::updateBrowser);
    connect(&AppSettings::store(), &SettingsStore::valueChanged, this, [this](const QString& key) {
        if (key == AppSettings::Keys::browserLayout) setBrowserLayout(AppSettings::browserLayout());
        if (key == AppSettings::Keys::thumbnailSize) updateBrowser();
    });

    choosePane();
    updateNotice();
    updateBrowser();
}

void DetailColumn::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    content_ = new QStackedWidget(this);
    content_->setObjectName(QStringLiteral("content"));
    column->addWidget(content_, 1);

    missingTextures_ = makeMissingTextures(model_);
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
    notice_ = new ContentUnavailableView(QString(), QStringLiteral("square.grid.2x2"), QString(), layers_);
    notice_->setObjectName(QStringLiteral("noItems"));
    // Clicks and drops reach the browser underneath.
    notice_->setAttribute(Qt::WA_TransparentForMouseEvents);
    stack->addWidget(notice_, 0, 0);
    rows->addWidget(layers_, 1);
    content_->insertWidget(browserPane, browserPage_);

    emptyState_ = new EmptyStateView(model_);
    content_->insertWidget(emptyStatePane, emptyState_);

    statusBar_ = new StatusBar(model_, this);
    column->addWidget(statusBar_);

    setBrowserLayout(AppSettings::browserLayout());
}

DetailColumn::Pane DetailColumn::pane() const {
    return static_cast<Pane>(content_->currentIndex());
}

void DetailColumn::choosePane() {
    const bool missing = model_.category() == SidebarCategory::missingFromWAD;
    const bool hasLumps = !model_.container().lumps.empty();
    const Pane chosen = missing ? missingTexturesPane : hasLumps ? browserPane : emptyStatePane;
    if (chosen == emptyStatePane && pane() != emptyStatePane) emptyState_->setTargeted(false);
    content_->setCurrentIndex(chosen);
    if (mapFilterSummary_) mapFilterSummary_->setVisible(isMapUsage(model_.category()));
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

DetailColumn::BrowserInputs DetailColumn::browserInputs() const {
    return {model_.visibleLumpsVersion(), model_.selection(),
            AppSettings::thumbnailSize(), model_.issuesVersion(),
            model_.sortOrder(),           model_.sortAscending(),
            model_.displayKey(),          model_.gridCommands().latestSerial()};
}

void DetailColumn::updateBrowser() {
    BrowserInputs inputs = browserInputs();
    if (handed_ == inputs) return;
    handed_ = inputs;
    if (browser_.update) browser_.update(inputs);
}

void DetailColumn::setBrowserLayout(const QString& layout) {
    const QString chosen = layout == listLayout ? listLayout : QStringLiteral("grid");
    if (browser_.view && chosen == layout_) return;
    layout_ = chosen;
    const bool hadFocus = browser_.view && browser_.view->hasFocus();
    Browser made = factory_(model_, layout_);
    if (!made.view) made = makeBrowser(model_, layout_);
    auto* stack = static_cast<QGridLayout*>(layers_->layout());
    if (browser_.view) {
        stack->removeWidget(browser_.view);
        browser_.view->deleteLater();
        browser_.view->hide();
    }
    browser_ = std::move(made);
    browser_.view->setParent(layers_);
    stack->addWidget(browser_.view, 0, 0);
    browser_.view->show();
    notice_->raise();
    if (hadFocus) browser_.view->setFocus();
    // The new browser starts from everything at once.
    handed_.reset();
    updateBrowser();
}

} // namespace texelforge
