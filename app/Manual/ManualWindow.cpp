/*
 * Builds the manual window around a ManualBrowser that it holds by reference and does not own: a
 * toolbar with Back and Forward, the find bar above the browser's page view, and a title that
 * follows the browser's page. Back and Forward drive the view's QTextBrowser history directly,
 * while their enabled state follows the browser's canGoBackChanged and canGoForwardChanged
 * signals. Ctrl+F in the view opens the find bar through findRequested.
 */
#include "Manual/ManualWindow.h"

#include "Manual/ManualBrowser.h"
#include "Manual/ManualFindBar.h"
#include "Manual/ManualPageView.h"
#include "Style/CloseKeys.h"
#include "Style/SymbolIcon.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

namespace texelforge {

ManualWindow::ManualWindow(ManualBrowser& browser, QWidget* parent) : QMainWindow(parent), browser_(browser) {
    setObjectName(QStringLiteral("manual"));
    CloseKeys::install(*this);

    //: Name of the manual window's toolbar, as the toolbar menu lists it
    auto* toolbar = new QToolBar(tr("Navigation"), this);
    toolbar->setObjectName(QStringLiteral("manualToolbar"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    addToolBar(Qt::TopToolBarArea, toolbar);

    //: Manual window: back in the history
    back_ = toolbar->addAction(SymbolIcon::make(QStringLiteral("chevron.backward")), tr("Back"));
    back_->setToolTip(tr("Back"));
    back_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));
    //: Manual window: forward in the history
    forward_ = toolbar->addAction(SymbolIcon::make(QStringLiteral("chevron.forward")), tr("Forward"));
    forward_->setToolTip(tr("Forward"));
    forward_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketRight));
    // Starts from the browser's present state, because the signals connected below report only
    // later changes.
    back_->setEnabled(browser_.canGoBack());
    forward_->setEnabled(browser_.canGoForward());

    ManualPageView& view = browser_.view();
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    findBar_ = new ManualFindBar(content);
    findBar_->setView(&view);
    layout->addWidget(findBar_);
    // addWidget reparents the browser's view into this window's content, and stretch 1 gives the
    // view all the height the find bar leaves.
    layout->addWidget(&view, 1);
    content->setMinimumSize(minimumContentSize);
    setCentralWidget(content);

    connect(back_, &QAction::triggered, &view, &QTextBrowser::backward);
    connect(forward_, &QAction::triggered, &view, &QTextBrowser::forward);
    connect(&browser_, &ManualBrowser::canGoBackChanged, back_, &QAction::setEnabled);
    connect(&browser_, &ManualBrowser::canGoForwardChanged, forward_, &QAction::setEnabled);
    connect(&browser_, &ManualBrowser::pageChanged, this, &ManualWindow::updateTitle);
    connect(&view, &ManualPageView::findRequested, findBar_, &ManualFindBar::open);

    resize(defaultSize);
    // Titles the window for the page the browser already holds, before any pageChanged arrives.
    updateTitle();
}

void ManualWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Runs after the base class on every show, not just the first. What gets loaded is left to the
    // browser.
    browser_.showSomething();
}

void ManualWindow::updateTitle() {
    setWindowTitle(browser_.page().title());
}

} // namespace texelforge
