#pragma once
// The preview of one WAD file, and the root widget it is shown in: reads the file's directory only (pixels
// are read for the icon and for tiles as they come into view), chooses the game (the file's game tag when it
// is a game of the format, else the detected one) and shows the sheet, or the compact card while the widget
// is narrower than PreviewCard::maximumWidth, or a notice with the reason when the directory is damaged.
// Keeps nothing, reads no settings and writes nothing. Main thread; throws nothing: failures go to the
// completion handler.

#include "TexelforgeKit/Sheets/SheetContent.h"

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <exception>
#include <filesystem>
#include <functional>
#include <optional>

class QScrollArea;

namespace texelforge {

class SheetView;

class PreviewViewController : public QWidget {
public:
    static constexpr QSize preferredContentSize{860, 640};

    // Called once: no error, or the file system's error of opening the file, FileError::Kind::unfinished for
    // a file a save left unfinished, WADError::unknownFormat for bytes that are no WAD this program reads
    // (refused kinds included), or what else went wrong.
    using CompletionHandler = std::function<void(std::exception_ptr error)>;

    explicit PreviewViewController(QWidget* parent = nullptr);

    // Calls the handler exactly once before it returns. A damaged directory shows the notice and succeeds,
    // keeping its error as damage().
    void preparePreviewOfFile(const std::filesystem::path& url, const CompletionHandler& completionHandler);

    // The WADError of a damaged directory, while its notice is shown; none otherwise.
    std::exception_ptr damage() const { return damage_; }
    // The whole file's content; none before a preview and after a damaged-file notice.
    const std::optional<texelforgekit::SheetContent>& content() const { return content_; }
    // Whether the card (true) or the sheet is shown; none until either is.
    std::optional<bool> showsCard() const { return showsCard_; }
    // The sheet's scroll area, the card or the notice.
    QWidget* shownView() const { return shown_; }
    // The sheet when it is shown.
    SheetView* sheetView() const;
    QScrollArea* scrollArea() const;
    // Pixels per point of the views' pictures, in place of the window's (a PNG drawn without a window).
    void setScaleOverride(std::optional<qreal> scale);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showContentForWidth();
    void showView(QWidget* view);
    std::optional<QImage> fallbackIcon() const;

    std::optional<texelforgekit::SheetContent> content_;
    std::exception_ptr damage_;
    std::optional<bool> showsCard_;
    QPointer<QWidget> shown_;
    std::optional<qreal> scaleOverride_;
};

} // namespace texelforge
