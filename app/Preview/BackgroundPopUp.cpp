/*
 * A combo box whose rows mirror items_, with absent items as separators. A user activation maps
 * back to its item's Choice through the row index, while changes made from outside run under a
 * signal blocker so they do not look like choices.
 */
#include "Preview/BackgroundPopUp.h"

namespace texelforge {

BackgroundPopUp::BackgroundPopUp(QWidget* parent) : QComboBox(parent) {
    setObjectName(QStringLiteral("backgroundPopUp"));
    setFocusPolicy(Qt::NoFocus);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
    connect(this, &QComboBox::activated, this, [this](int index) {
        // Separator rows carry no item, so activating one emits nothing.
        if (index < 0 || index >= static_cast<int>(items_.size())) return;
        const auto& item = items_[static_cast<std::size_t>(index)];
        if (item) emit chosen(item->choice);
    });
}

void BackgroundPopUp::setItems(const std::vector<std::optional<Item>>& items) {
    std::vector<std::optional<QString>> titles;
    for (const auto& item : items)
        titles.push_back(item ? std::optional(item->title) : std::nullopt);
    items_ = items;
    // items_ is always replaced, so new choices behind unchanged titles take effect without
    // rebuilding; titles_ starts empty, so the first call always builds.
    if (titles_ == titles) return;
    titles_ = titles;
    ++builds_;
    const QSignalBlocker quiet(this);
    clear();
    for (const auto& item : items_) {
        if (item)
            addItem(item->title);
        else
            insertSeparator(count());
    }
}

void BackgroundPopUp::setSelection(const Choice& choice) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i] && items_[i]->choice == choice) {
            // Only the first matching item is selected; with no match the current index is left as
            // it was.
            if (currentIndex() != static_cast<int>(i)) {
                const QSignalBlocker quiet(this);
                setCurrentIndex(static_cast<int>(i));
            }
            return;
        }
    }
}

} // namespace texelforge
