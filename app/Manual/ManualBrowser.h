#pragma once
// The manual's one view for the whole run, and which page it shows. show() brings up a page, scrolled to
// an anchor when one is given: the page already on screen only scrolls, and is never loaded again. `page`
// and the back and forward flags follow the view. Clicked links: a page of the manual's folder is shown;
// http, https and mailto addresses go to the user's own programs (the link opener); anything else is
// ignored. The view survives its window, with its history. Main thread only; throws nothing.

#include "Manual/ManualPage.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace texelforge {

class ManualPageView;

class ManualBrowser : public QObject {
    Q_OBJECT

public:
    // Hands a web address to the desktop; QDesktopServices::openUrl unless replaced.
    using LinkOpener = std::function<void(const QUrl&)>;

    // Over the program's manual folder.
    explicit ManualBrowser(QObject* parent = nullptr);
    // Over `folder`; none: nothing can be shown.
    explicit ManualBrowser(std::optional<QString> folder, QObject* parent = nullptr);
    ~ManualBrowser() override;

    const std::optional<QString>& folder() const { return folder_; }

    // The page on screen; `manual` until one was shown.
    ManualPage page() const { return page_; }
    bool canGoBack() const { return canGoBack_; }
    bool canGoForward() const { return canGoForward_; }

    // Shows the page, at the anchor when one is given and it is made only of letters, digits and "-"
    // (any other anchor is dropped). A page whose file is missing shows nothing and changes nothing.
    void show(ManualPage page, const std::optional<QString>& anchor = std::nullopt);
    // Shows the manual's first page when nothing was shown yet.
    void showSomething();

    // Made on first use; its window takes it as a child, and it lives as long as the browser does.
    ManualPageView& view();
    bool hasView() const;

    void setLinkOpener(LinkOpener opener) { opener_ = std::move(opener); }

    static bool isAllowedAnchor(const QString& anchor);

signals:
    void pageChanged();
    void canGoBackChanged(bool canGoBack);
    void canGoForwardChanged(bool canGoForward);

private:
    void follow(const QUrl& link);
    void sourceChanged(const QUrl& source);

    std::optional<QString> folder_;
    QPointer<ManualPageView> view_;
    LinkOpener opener_;
    ManualPage page_ = ManualPage::manual;
    bool canGoBack_ = false;
    bool canGoForward_ = false;
};

} // namespace texelforge
