#include "Views/MainWindow.h"

#include "Document/DocumentModel.h"
#include "Document/OpenDocuments.h"
#include "Document/UndoHistory.h"
#include "Platform/Text.h"
#include "Support/AppSettings.h"
#include "Support/PerformanceLog.h"
#include "Views/DetailColumn.h"
#include "Views/InspectorView.h"
#include "Views/SidebarView.h"
#include "Views/WindowPresenter.h"
#include "Views/WindowToolbar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>

#include <algorithm>

namespace texelforge {

namespace {

void constrain(QWidget& column, const MainWindow::ColumnWidths& widths) {
    column.setMinimumWidth(widths.minimum);
    column.setMaximumWidth(widths.maximum);
}

} // namespace

MainWindow::MainWindow(std::shared_ptr<WADDocument> document, std::optional<std::filesystem::path> fileURL,
                       OpenDocuments& openDocuments, QWidget* parent)
    : QMainWindow(parent), document_(std::move(document)), fileURL_(std::move(fileURL)),
      openDocuments_(&openDocuments) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Only the first build after opening finds a byte source to bind; the document machinery has
    // usually bound it already.
    document_->bindFile(fileURL_);
    model_ = new DocumentModel(document_, this);

    toolbar_ = makeToolbar();
    addToolBar(Qt::TopToolBarArea, toolbar_);
    layOutColumns();
    connectModel();
    presenter_ = new WindowPresenter(*model_, *this);
    resize(defaultSize);
    updateTitle();
}

MainWindow::~MainWindow() {
    if (openDocuments_) openDocuments_->unregisterModel(*model_);
    // The undo stack, cleared as it goes, and the model are children that outlive this part of the window.
    if (undoStack_) disconnect(undoStack_, nullptr, this, nullptr);
    disconnect(model_, nullptr, this, nullptr);
}

OpenDocuments* MainWindow::openDocuments() const {
    return openDocuments_;
}

// The window's parts

QWidget* MainWindow::makeSidebar() {
    auto* sidebar = new SidebarView(*model_);
    sidebar->setCompareWithMaps([model = QPointer<DocumentModel>(model_)] {
        if (model) model->chooseMapsToCompare();
    });
    return sidebar;
}

QWidget* MainWindow::makeDetail() {
    detail_ = new DetailColumn(*model_, this);
    return detail_;
}

QStackedWidget& MainWindow::content() const {
    return detail_->content();
}

QWidget* MainWindow::makeInspector() {
    return new InspectorView(*model_);
}

QToolBar* MainWindow::makeToolbar() {
    //: Name of the document window's toolbar, as the toolbar menu lists it
    auto* toolbar = new QToolBar(tr("Toolbar"), this);
    toolbar->setObjectName(QStringLiteral("windowToolbar"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    new WindowToolbar(*toolbar, *model_);
    // The search field sits at the trailing end.
    auto* spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    searchField_ = makeSearchField();
    toolbar->addWidget(searchField_);
    return toolbar;
}

QLineEdit* MainWindow::makeSearchField() {
    auto* field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("searchField"));
    //: Prompt of the toolbar search field
    field->setPlaceholderText(tr("Search"));
    field->setAccessibleName(tr("Search"));
    field->setClearButtonEnabled(true);
    field->setMinimumWidth(160);
    field->setMaximumWidth(240);
    if (const QIcon icon = QIcon::fromTheme(QStringLiteral("edit-find")); !icon.isNull())
        field->addAction(icon, QLineEdit::LeadingPosition);
    // Escape clears the search; on the empty field it hands the keyboard back to the content.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), field);
    escape->setContext(Qt::WidgetShortcut);
    connect(escape, &QShortcut::activated, this, [this, field] {
        if (!field->text().isEmpty())
            field->clear();
        else
            detail_->takeFocus();
    });
    return field;
}

void MainWindow::layOutColumns() {
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("columns"));
    splitter_->setMinimumSize(minimumContentSize);
    QWidget* sidebar = makeSidebar();
    QWidget* detail = makeDetail();
    QWidget* inspector = makeInspector();
    constrain(*sidebar, sidebarWidths);
    constrain(*inspector, inspectorWidths);
    splitter_->addWidget(sidebar);
    splitter_->addWidget(detail);
    splitter_->addWidget(inspector);
    splitter_->setStretchFactor(sidebarColumn, 0);
    splitter_->setStretchFactor(detailColumn, 1);
    splitter_->setStretchFactor(inspectorColumn, 0);
    splitter_->setCollapsible(detailColumn, false);
    // Dragging never shuts the sidebar: it keeps its widths, and View ▸ Hide Sidebar hides it.
    splitter_->setCollapsible(sidebarColumn, false);
    sidebarFooter_ = sidebar->findChild<QWidget*>(QStringLiteral("sidebarFooter"));
    // Its text changes with the game and the font: the column follows.
    if (sidebarFooter_) sidebarFooter_->installEventFilter(this);
    fitSidebarToFooter();
    // Its content changes with the selection and the font: the column follows.
    inspector->installEventFilter(this);
    fitInspectorToContent();
    const int sidebarIdeal = sidebarWidth(sidebarWidths.ideal);
    const int inspectorIdeal = std::max(inspectorWidths.ideal, inspector->minimumWidth());
    const int detailWidth = defaultSize.width() - sidebarIdeal - inspectorIdeal;
    splitter_->setSizes({sidebarIdeal, detailWidth, inspectorIdeal});
    inspector->setVisible(model_->isInspectorPresented());
    sidebar->setVisible(model_->isSidebarPresented());
    connect(splitter_, &QSplitter::splitterMoved, this, &MainWindow::inspectorMoved);
    setCentralWidget(splitter_);
}

QWidget& MainWindow::column(Column column) const {
    return *splitter_->widget(column);
}

int MainWindow::sidebarWidth(int width) const {
    // Wider when a larger font needs it for the footer's game text.
    const int footer = sidebarFooter_ ? sidebarFooter_->sizeHint().width() : 0;
    return std::clamp(std::max(width, footer), sidebarWidths.minimum, sidebarWidths.maximum);
}

void MainWindow::fitSidebarToFooter() {
    const int least = sidebarWidth(sidebarWidths.minimum);
    QWidget& sidebar = column(sidebarColumn);
    if (sidebar.minimumWidth() != least) sidebar.setMinimumWidth(least);
}

void MainWindow::fitInspectorToContent() {
    QWidget& inspector = column(inspectorColumn);
    const int content = inspector.layout() ? inspector.layout()->minimumSize().width() : 0;
    const int least = std::clamp(std::max(inspectorWidths.minimum, content), inspectorWidths.minimum,
                                 inspectorWidths.maximum);
    if (inspector.minimumWidth() != least) inspector.setMinimumWidth(least);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == sidebarFooter_ && event->type() == QEvent::LayoutRequest) fitSidebarToFooter();
    if (splitter_ && watched == &column(inspectorColumn) && event->type() == QEvent::LayoutRequest)
        fitInspectorToContent();
    return QMainWindow::eventFilter(watched, event);
}

// The model

void MainWindow::connectModel() {
    connect(model_, &DocumentModel::containerChanged, this, [this] {
        updateTitle();
        refreshEditedState();
    });
    connect(model_, &DocumentModel::fileURLChanged, this, &MainWindow::refreshEditedState);
    // A check that finds the window's own save takes what the file holds as the saved content.
    connect(model_, &DocumentModel::fileChecked, this, &MainWindow::refreshEditedState);
    connect(model_, &DocumentModel::inspectorPresentedChanged, this,
            [this] { showInspector(model_->isInspectorPresented()); });
    connect(model_, &DocumentModel::sidebarPresentedChanged, this,
            [this] { showSidebar(model_->isSidebarPresented()); });

    connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text != model_->searchText()) model_->setSearchText(text);
    });
    connect(model_, &DocumentModel::searchTextChanged, this, [this] {
        if (searchField_->text() != model_->searchText()) searchField_->setText(model_->searchText());
    });
    connect(&model_->windowCommands(), &CommandChannelSignals::sentChanged, this,
            &MainWindow::takeWindowCommands);

    connect(&AppSettings::store(), &SettingsStore::valueChanged, this, [this](const QString& key) {
        if (key == AppSettings::Keys::groupAnimations)
            model_->setGroupsAnimations(AppSettings::groupAnimations());
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) applicationBecameActive();
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusChanged(now); });
}

// The edit target

void MainWindow::focusChanged(QWidget* now) {
    if (!now || !isAncestorOf(now) || qobject_cast<QMenuBar*>(now) || qobject_cast<QMenu*>(now)) return;
    lastFocus_ = now;
}

QWidget* MainWindow::editTarget() const {
    QWidget* focus = focusWidget();
    if (focus && !qobject_cast<QMenuBar*>(focus)) return focus;
    return lastFocus_;
}

QMenu* MainWindow::createPopupMenu() {
    return nullptr;
}

void MainWindow::takeWindowCommands() {
    for (const WindowCommand command : model_->windowCommands().take()) {
        switch (command) {
        case WindowCommand::find:
            searchField_->setFocus(Qt::ShortcutFocusReason);
            searchField_->selectAll();
            // Asked for from the preview panel in front: the keys go where the field is.
            if (isVisible() && !isActiveWindow()) {
                raise();
                activateWindow();
            }
            break;
        }
    }
}

void MainWindow::showInspector(bool shown) {
    QWidget& inspector = column(inspectorColumn);
    if (!shown) {
        inspector.hide();
        return;
    }
    if (!inspector.isHidden() && splitter_->sizes().value(inspectorColumn) > 0) return;
    inspector.show();
    // Back at its ideal width, or its least when that is wider, taken from the detail column.
    QList<int> sizes = splitter_->sizes();
    const int width = std::max(inspectorWidths.ideal, inspector.minimumWidth());
    const int taken = width - sizes[inspectorColumn];
    sizes[detailColumn] = std::max(0, sizes[detailColumn] - taken);
    sizes[inspectorColumn] = width;
    splitter_->setSizes(sizes);
}

void MainWindow::showSidebar(bool shown) {
    QWidget& sidebar = column(sidebarColumn);
    if (!shown) {
        // The keyboard stays in the window: the content takes it from a sidebar going away.
        const bool hadFocus = sidebar.isAncestorOf(QApplication::focusWidget());
        sidebar.hide();
        if (hadFocus) {
            QWidget& content = detail_->pane() == DetailColumn::browserPane
                                   ? detail_->browser()
                                   : *detail_->content().currentWidget();
            content.setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    if (!sidebar.isHidden()) return;
    sidebar.show();
    // Back at its ideal width, taken from the detail column.
    QList<int> sizes = splitter_->sizes();
    const int width = sidebarWidth(sidebarWidths.ideal);
    const int taken = width - sizes[sidebarColumn];
    sizes[detailColumn] = std::max(0, sizes[detailColumn] - taken);
    sizes[sidebarColumn] = width;
    splitter_->setSizes(sizes);
}

void MainWindow::inspectorMoved() {
    // Dragging the inspector shut hides it the way the View menu would.
    if (!column(inspectorColumn).isHidden() && splitter_->sizes().value(inspectorColumn) == 0)
        model_->setInspectorPresented(false);
}

// Life of the window

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    firstShow();
}

void MainWindow::firstShow() {
    undoStack_ = UndoHistory::makeStack(this);
    connect(undoStack_, &QUndoStack::cleanChanged, this, &MainWindow::refreshEditedState);
    model_->setUndoManager(undoStack_);
    model_->setFileURL(fileURL_);
    if (openDocuments_) openDocuments_->registerModel(*model_);
    model_->setGroupsAnimations(AppSettings::groupAnimations());
    // The keyboard starts in the browser: arrows, type-select and Select All work at once.
    detail_->takeFocus();
    // The start task runs on the next turn of the event loop, once the window is on screen.
    QTimer::singleShot(0, this, &MainWindow::runStartTask);
}

void MainWindow::runStartTask() {
    if (auto content = document_->takeInitialContent()) {
        model_->setUndoManager(undoStack_);
        model_->add(std::move(*content));
    }
    const auto finish = [this] {
        started_ = true;
        emit started();
    };
    if (model_->isValidated()) return finish();
    PerformanceLog::event("validate_begin");
    model_->refreshDerived(true);
    model_->validationFinished(finish);
}

void MainWindow::applicationBecameActive() {
    model_->fileMayHaveChanged();
    reloadChangedMaps();
}

void MainWindow::reloadChangedMaps() {
    model_->reloadChangedMaps();
}

void MainWindow::setFileURL(std::optional<std::filesystem::path> url) {
    if (fileURL_ == url) return;
    fileURL_ = std::move(url);
    if (shown_) model_->setFileURL(fileURL_);
    updateTitle();
    refreshEditedState();
    emit fileURLChanged();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // An answer given at once approves the close while it is being asked for.
    if (!closeApproved_ && closeRequest_ && !closeRequest_(*this) && !closeApproved_) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    if (openDocuments_) openDocuments_->unregisterModel(*model_);
    emit closed();
}

void MainWindow::closeWithoutAsking() {
    closeApproved_ = true;
    close();
}

// Title and edited mark

void MainWindow::setUntitledName(QString name) {
    untitledName_ = std::move(name);
    updateTitle();
}

QString MainWindow::displayName() const {
    return fileURL_ ? Text::fromPath(fileURL_->filename()) : untitledName_;
}

QString MainWindow::subtitle(std::int64_t textures, std::int64_t otherLumps) {
    const int t = static_cast<int>(textures);
    if (textures > 0 && otherLumps == 0)
        //: Window subtitle
        return tr("%n textures", nullptr, t);
    // Each count gets its own plural form.
    //: Window subtitle after the texture count: the count of the other lumps
    const QString others = tr("%n other lumps", nullptr, static_cast<int>(otherLumps));
    if (textures > 0)
        //: Window subtitle: the texture count, then the count of the other lumps
        return tr("%n textures, %1", nullptr, t).arg(others);
    if (otherLumps == 0)
        //: Window subtitle
        return tr("No textures");
    //: Window subtitle: the count of the other lumps
    return tr("No textures, %1").arg(others);
}

QString MainWindow::subtitle() const {
    const std::int64_t textures = model_->textureCount();
    return subtitle(textures, static_cast<std::int64_t>(model_->container().lumps.size()) - textures);
}

void MainWindow::updateTitle() {
    // "[*]" in the name itself is doubled so that Qt shows it as it is.
    QString name = displayName();
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(QStringLiteral("%1[*] — %2").arg(name, subtitle()));
}

bool MainWindow::hasUnsavedChanges() const {
    if (fileURL_) return model_->hasUnsavedChanges();
    return undoStack_ && !undoStack_->isClean();
}

void MainWindow::refreshEditedState() {
    const bool edited = hasUnsavedChanges();
    setWindowModified(edited);
    if (edited == edited_) return;
    edited_ = edited;
    emit editedStateChanged();
}

} // namespace texelforge
