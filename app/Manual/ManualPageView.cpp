#include "Manual/ManualPageView.h"

#include "Style/Theme.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextDocument>

namespace texelforge {

namespace {

// The manual's files are small; anything larger is not one of them.
constexpr qint64 largestResource = 16 * 1024 * 1024;

// What a refused or missing resource is: not a null QVariant, for which QTextDocument would go and read
// the file itself.
QVariant nothing() {
    return QVariant(QByteArray());
}

} // namespace

ManualPageView::ManualPageView(const std::optional<QString>& folder, QWidget* parent) : QTextBrowser(parent) {
    setObjectName(QStringLiteral("manualPage"));
    if (folder) folder_ = QFileInfo(*folder).canonicalFilePath();
    // Links are judged by the manual's browser; none is followed or opened here.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    document()->setDocumentMargin(18);
    appliedAccent_ = accentColor();
}

bool ManualPageView::isInManual(const QUrl& url) const {
    if (folder_.isEmpty() || !url.isLocalFile()) return false;
    const QString file = QFileInfo(url.toLocalFile()).canonicalFilePath();
    return !file.isEmpty() && file.startsWith(folder_ + QLatin1Char('/')) && QFileInfo(file).isFile();
}

QUrl ManualPageView::resolved(const QUrl& url) const {
    if (!url.isRelative()) return url;
    return source().isEmpty() ? url : source().resolved(url);
}

QString ManualPageView::accentColor() const {
    // The link colour, as dark or as light as reading it on the page needs: a dark palette's selection
    // colour, or even its link colour, can be nearly as dark as the page.
    const QColor link = Theme::readable(palette().color(QPalette::Link), {palette().color(QPalette::Base)});
    return link.name(QColor::HexRgb).toUpper();
}

QVariant ManualPageView::loadResource(int type, const QUrl& name) {
    QUrl url = name;
    if (url.isRelative()) {
        const QUrl base = base_.isEmpty() ? source() : base_;
        if (base.isEmpty()) return nothing();
        url = base.resolved(url);
    }
    url.setFragment({});
    if (!isInManual(url)) return nothing();
    QFile file(QFileInfo(url.toLocalFile()).canonicalFilePath());
    if (file.size() > largestResource || !file.open(QIODevice::ReadOnly)) return nothing();
    const QByteArray bytes = file.read(largestResource);
    if (type == QTextDocument::HtmlResource) base_ = url;
    if (type != QTextDocument::HtmlResource && type != QTextDocument::StyleSheetResource) return bytes;
    // Rich text has no custom properties: the pages' accent is written in.
    QString text = QString::fromUtf8(bytes);
    text.replace(QLatin1String("var(--accent)"), accentColor());
    return text;
}

bool ManualPageView::isFindKey(const QKeyEvent& event) {
    return event.key() == Qt::Key_F && (event.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

bool ManualPageView::event(QEvent* event) {
    const bool key = event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
    if (key && isFindKey(*static_cast<QKeyEvent*>(event))) {
        // Overriding the shortcut brings the key press here, whatever else holds Ctrl+F.
        if (event->type() == QEvent::KeyPress) emit findRequested();
        event->accept();
        return true;
    }
    return QTextBrowser::event(event);
}

void ManualPageView::changeEvent(QEvent* event) {
    QTextBrowser::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && accentColor() != appliedAccent_) reapplyAccent();
}

void ManualPageView::reapplyAccent() {
    appliedAccent_ = accentColor();
    if (reapplying_ || source().isEmpty()) return;
    reapplying_ = true;
    const int vertical = verticalScrollBar()->value();
    const int horizontal = horizontalScrollBar()->value();
    reload();
    verticalScrollBar()->setValue(vertical);
    horizontalScrollBar()->setValue(horizontal);
    reapplying_ = false;
}

} // namespace texelforge
