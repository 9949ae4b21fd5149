#pragma once
// The Background pop-up of the preview's popover: the checkerboard, the recent backgrounds and "Choose
// Texture…", with separators. Its menu is rebuilt only when the titles change (equal titles may stand
// side by side); its selection follows the value set from outside and is left alone when no item
// matches. Main thread only; throws nothing.

#include "Preview/BackgroundReference.h"

#include <QComboBox>

#include <optional>
#include <vector>

namespace texelforge {

class BackgroundPopUp : public QComboBox {
    Q_OBJECT

public:
    struct Choice {
        enum class Kind { texture, checkerboard, choose };
        Kind kind = Kind::checkerboard;
        std::optional<BackgroundReference> reference;
        bool operator==(const Choice&) const = default;
    };
    struct Item {
        QString title;
        Choice choice;
    };

    explicit BackgroundPopUp(QWidget* parent = nullptr);

    // Absent items are separators.
    void setItems(const std::vector<std::optional<Item>>& items);
    const std::vector<std::optional<Item>>& items() const { return items_; }
    void setSelection(const Choice& choice);
    // How often the menu was built.
    int builds() const { return builds_; }

signals:
    void chosen(const texelforge::BackgroundPopUp::Choice& choice);

private:
    std::vector<std::optional<Item>> items_;
    std::optional<std::vector<std::optional<QString>>> titles_;
    int builds_ = 0;
};

} // namespace texelforge
