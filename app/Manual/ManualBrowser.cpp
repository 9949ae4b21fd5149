/*
 * Creates the manual's page view on the first call to view() and wires it: back and forward flags
 * are cached and signalled only when they change, source changes become pageChanged through the
 * file's base name, and clicked links go to follow(). show() checks the view's current page before
 * it loads anything. The destructor deletes the view through its QPointer, so a view already gone
 * with its window is skipped.
 */
#include "Manual/ManualBrowser.h"

#include "Manual/ManualPageView.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace texelforge {

namespace {

// The page a URL shows: its file name without the extension.
std::optional<ManualPage> pageOf(const QUrl& url) {
    if (url.isEmpty()) return std::nullopt;
    // completeBaseName keeps what comes before the last dot, so a path "a/b.html" gives "b".
    return ManualPage::fromRawValue(QFileInfo(url.path()).completeBaseName());
}

} // namespace

ManualBrowser::ManualBrowser(QObject* parent) : ManualBrowser(ManualPage::folder(), parent) {}

ManualBrowser::ManualBrowser(std::optional<QString> folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)),
      opener_([](const QUrl& url) { QDesktopServices::openUrl(url); }) {}

ManualBrowser::~ManualBrowser() {
    delete view_.data();
}

ManualPageView& ManualBrowser::view() {
    if (view_) return *view_;
    view_ = new ManualPageView(folder_);
    connect(view_, &QTextBrowser::sourceChanged, this, &ManualBrowser::sourceChanged);
    connect(view_, &QTextBrowser::backwardAvailable, this, [this](bool available) {
        if (available == canGoBack_) return;
        canGoBack_ = available;
        emit canGoBackChanged(available);
    });
    connect(view_, &QTextBrowser::forwardAvailable, this, [this](bool available) {
        if (available == canGoForward_) return;
        canGoForward_ = available;
        emit canGoForwardChanged(available);
    });
    connect(view_, &QTextBrowser::anchorClicked, this, &ManualBrowser::follow);
    return *view_;
}

bool ManualBrowser::hasView() const {
    return !view_.isNull();
}

bool ManualBrowser::isAllowedAnchor(const QString& anchor) {
    for (const QChar character : anchor) {
        // An empty anchor passes this check; show() drops empty anchors before it gets here.
        if (!character.isLetterOrNumber() && character != QLatin1Char('-')) return false;
    }
    return true;
}

void ManualBrowser::show(ManualPage page, const std::optional<QString>& anchor) {
    const std::optional<QString> fragment =
        anchor && !anchor->isEmpty() && isAllowedAnchor(*anchor) ? anchor : std::nullopt;
    ManualPageView& shown = view();
    // This comes before the folder check, so a page already on screen still scrolls when there is
    // no folder.
    if (pageOf(shown.source()) == page) {
        if (fragment) shown.scrollToAnchor(*fragment);
        return;
    }
    if (!folder_) return;
    auto target = page.url(*folder_);
    if (!target) return;
    if (fragment) target->setFragment(*fragment);
    shown.setSource(*target);
}

void ManualBrowser::showSomething() {
    // Going through view() also creates the view on first use.
    if (view().source().isEmpty()) show(ManualPage::manual);
}

void ManualBrowser::follow(const QUrl& link) {
    // With no view there is nothing to resolve a relative link against.
    if (!view_) return;
    const QUrl url = view_->resolved(link);
    // Lowered first, so "HTTPS" counts as https.
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("mailto")) {
        if (opener_) opener_(url);
        return;
    }
    // Within the manual's folder only; a page that is shown already just scrolls.
    if (view_->isInManual(url)) view_->setSource(url);
}

void ManualBrowser::sourceChanged(const QUrl& source) {
    const auto page = pageOf(source);
    // Another anchor on the same page changes nothing here, so no signal is sent.
    if (!page || *page == page_) return;
    page_ = *page;
    emit pageChanged();
}

} // namespace texelforge
