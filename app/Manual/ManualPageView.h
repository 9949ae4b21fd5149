#pragma once
// The view of the manual's pages: a QTextBrowser that reads nothing but the files of the manual's folder
// (canonical paths, so neither ".." nor links lead out of it; anything else comes back empty), tints the
// pages with the palette's highlight colour wherever their styles say var(--accent), again whenever the
// palette changes, and asks for the find bar on Ctrl+F alone. It follows no link by itself: clicked links
// are the browser's to judge (ManualBrowser). Main thread only; throws nothing.

#include <QString>
#include <QTextBrowser>
#include <QUrl>

#include <optional>

namespace texelforge {

class ManualPageView : public QTextBrowser {
    Q_OBJECT

public:
    // `folder`: the manual's folder; without one nothing loads.
    explicit ManualPageView(const std::optional<QString>& folder, QWidget* parent = nullptr);

    // Whether the URL names a file inside the manual's folder, once ".." and links are resolved.
    bool isInManual(const QUrl& url) const;
    // A relative URL taken against the page on screen.
    QUrl resolved(const QUrl& url) const;

    // The link colour, at 4.5:1 or more on the page, as "#RRGGBB": what the pages get for var(--accent).
    QString accentColor() const;

    QVariant loadResource(int type, const QUrl& name) override;

    // Ctrl with F and no other modifier.
    static bool isFindKey(const QKeyEvent& event);

signals:
    void findRequested();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Shows the page again with the current accent colour, where it was scrolled to.
    void reapplyAccent();

    // Canonical; empty without a folder.
    QString folder_;
    // The page last loaded, against which relative names of its styles and images are taken.
    QUrl base_;
    QString appliedAccent_;
    bool reapplying_ = false;
};

} // namespace texelforge
