#pragma once
// Under the contact-sheet preview, 22 points high: for pages, a previous button, "Page 2 of 5" (PDF) or
// "Image 2 of 5" (PNG pages) and a next button, each button disabled at its end; for the web page, the
// caption "Beginning of the page". Main thread only; throws nothing.

#include <QWidget>

#include <cstdint>

class QLabel;
class QStackedLayout;
class QToolButton;

namespace texelforge {

class ContactSheetPager : public QWidget {
    Q_OBJECT

public:
    enum class Kind { pages, images, webPage };

    static constexpr int height = 22;

    explicit ContactSheetPager(QWidget* parent = nullptr);

    // Page is 0-based; a count below 1 counts as 1.
    void display(Kind kind, std::int64_t page, std::int64_t pageCount);

    QToolButton& previousButton() const { return *previous_; }
    QToolButton& nextButton() const { return *next_; }
    QLabel& pageLabel() const { return *label_; }
    QLabel& caption() const { return *caption_; }
    bool showsPages() const;

    static QString pageText(Kind kind, std::int64_t page, std::int64_t pageCount);

signals:
    void previousPage();
    void nextPage();

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateIcons();

    QStackedLayout* stack_;
    QWidget* pages_;
    QToolButton* previous_;
    QLabel* label_;
    QToolButton* next_;
    QLabel* caption_;
};

} // namespace texelforge
