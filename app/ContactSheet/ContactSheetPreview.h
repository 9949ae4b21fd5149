#pragma once
// The picture of what the contact-sheet dialog's options would make, for its preview box: one whole page of
// a PDF or PNG sheet, drawn by the page renderer with the options' gamma, or the top of the web page,
// 640 points wide and as tall as the box's proportions allow, in the dialog's own appearance. A pure
// function of its arguments, for a background thread. Throws nothing.

#include "TexelforgeKit/Sheets/ContactSheetOptions.h"
#include "TexelforgeKit/Sheets/SheetContent.h"

#include <QImage>

#include <cstdint>
#include <optional>

namespace texelforge::ContactSheetPreview {

struct Result {
    // In ImageBridge's format; none when no bitmap could be made.
    std::optional<QImage> image;
    // 1 for the web page.
    std::int64_t pageCount = 1;
};

// The preview box in points.
constexpr qreal boxWidth = 286;
constexpr qreal boxHeight = 404;
// The web page as the preview draws it.
constexpr qreal webPageWidth = 640;
constexpr qreal webPageHeight = webPageWidth * boxHeight / boxWidth;

// `pixelWidth` pixels wide; the page is clamped to the pages there are.
Result render(const texelforgekit::SheetContent& content, const texelforgekit::ContactSheetOptions& options,
              std::int64_t page, bool dark, int pixelWidth);

} // namespace texelforge::ContactSheetPreview
