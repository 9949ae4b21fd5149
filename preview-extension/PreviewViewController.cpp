#include "PreviewViewController.h"

#include "CardView.h"
#include "FallbackIcon.h"
#include "MessageView.h"
#include "SheetView.h"
#include "ViewAppearance.h"

#include "Platform/UnfinishedFile.h"

#include "TexelforgeKit/Games/GameTag.h"
#include "TexelforgeKit/Preview/PreviewCard.h"

#include "RADIdu/Binary/FileSource.h"
#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Formats/WADError.h"
#include "RADIdu/Games/GameProfileRegistry.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <variant>

namespace texelforge {

using texelforgekit::SheetContent;

namespace {

// The longest signature a format or a refused kind is told by.
constexpr std::int64_t signatureLength = 12;

} // namespace

PreviewViewController::PreviewViewController(QWidget* parent) : QWidget(parent) {
    resize(preferredContentSize);
}

void PreviewViewController::preparePreviewOfFile(const std::filesystem::path& url,
                                                 const CompletionHandler& completionHandler) {
    damage_ = nullptr;
    const auto& formats = radidu::FormatRegistry::standard();
    std::shared_ptr<radidu::FileSource> source;
    radidu::FormatRegistry::FormatPointer format;
    try {
        // Stands in for mapping the file: nothing but the size is known until something is read.
        source = radidu::FileSource::open(url);
        const auto head = source->read(0, std::min(source->count(), signatureLength), source->fileName());
        UnfinishedFile::check(head, url);
        const auto detection = formats.detect(head);
        const auto* supported = std::get_if<radidu::FormatRegistry::Detection::Supported>(&detection.value);
        // A refused kind (a Doom WAD, a PAK) is as little a preview's business as any other file.
        if (!supported) throw radidu::WADError::unknownFormat();
        format = supported->format;
    } catch (...) {
        completionHandler(std::current_exception());
        return;
    }

    std::optional<radidu::TextureDirectory> directory;
    try {
        directory = formats.readDirectory(source);
    } catch (const radidu::WADError& error) {
        // A damaged file gets a preview that says so, and why, as the thumbnailer says it.
        damage_ = std::current_exception();
        showView(new MessageView(SheetContent::damagedTitle(), SheetContent::damagedMessage() +
                                                                   QChar(QChar::LineSeparator) +
                                                                   QString::fromStdString(error.what())));
        completionHandler(nullptr);
        return;
    } catch (...) {
        completionHandler(std::current_exception());
        return;
    }

    try {
        const auto profile = texelforgekit::GameTag::profile(
            url, directory->gameProfileID, directory->formatID, radidu::GameProfileRegistry::standard());
        content_.emplace(std::move(*directory), url.filename().string(), source->count(), profile, format);
        showContentForWidth();
    } catch (...) {
        content_.reset();
        completionHandler(std::current_exception());
        return;
    }
    completionHandler(nullptr);
}

SheetView* PreviewViewController::sheetView() const {
    const QScrollArea* area = scrollArea();
    return area ? static_cast<SheetView*>(area->widget()) : nullptr;
}

QScrollArea* PreviewViewController::scrollArea() const {
    if (!showsCard_ || *showsCard_) return nullptr;
    return static_cast<QScrollArea*>(shown_.data());
}

void PreviewViewController::setScaleOverride(std::optional<qreal> scale) {
    scaleOverride_ = scale;
    if (SheetView* sheet = sheetView()) sheet->setScaleOverride(scale);
    if (showsCard_ && *showsCard_) static_cast<CardView*>(shown_.data())->setScaleOverride(scale);
}

void PreviewViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showContentForWidth();
    if (shown_) shown_->setGeometry(rect());
}

std::optional<QImage> PreviewViewController::fallbackIcon() const {
    if (!content_ || !content_->iconTextures().empty()) return std::nullopt;
    // Large enough for the card's icon too, which is bigger than the header's.
    constexpr qreal side = 128;
    return FallbackIcon::image(side, std::max(scaleOverride_.value_or(ViewAppearance::backingScale(*this)),
                                              ViewAppearance::scaleWithoutWindow));
}

void PreviewViewController::showContentForWidth() {
    if (!content_) return;
    const bool compact = texelforgekit::PreviewCard::isCompact(width());
    if (showsCard_ == compact) return;
    showsCard_ = compact;
    if (compact) {
        auto* card = new CardView(*content_, fallbackIcon());
        card->setScaleOverride(scaleOverride_);
        showView(card);
        return;
    }
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidgetResizable(false);
    area->viewport()->setBackgroundRole(QPalette::Base);
    area->viewport()->setAutoFillBackground(true);
    auto* sheet = new SheetView(*content_, width(), fallbackIcon());
    sheet->setScaleOverride(scaleOverride_);
    area->setWidget(sheet);
    // A tile's step down, so that the wheel and the arrows move the sheet by rows.
    area->verticalScrollBar()->setSingleStep(40);
    showView(area);
    sheet->followWidth(area->viewport());
}

void PreviewViewController::showView(QWidget* view) {
    // Only one view at a time: the one shown before goes, with its renderer and jobs.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    shown_ = view;
    view->setParent(this);
    view->setGeometry(rect());
    view->show();
}

} // namespace texelforge
