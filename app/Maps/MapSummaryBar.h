#pragma once
// The header bar over the content of the map categories: a headline, an optional line under it, an
// optional control at the trailing end, and a rule across the bottom. Its texts never widen it: they wrap,
// and a word wider than the bar is shortened in its middle, with the whole text as the tooltip. It keeps no
// state: callers set the texts, already translated. Main thread only; throws nothing.

#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;

namespace texelforge {

class FittingLabel;

class MapSummaryBar : public QWidget {
    Q_OBJECT

public:
    explicit MapSummaryBar(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // None hides the second line.
    void setSubtitle(const std::optional<QString>& subtitle);
    // Replaces the trailing control (the bar takes it); null leaves the end empty.
    void setTrailing(QWidget* trailing);

    // The texts as shown: wrapped, and a word wider than the bar shortened, with the whole as tooltip.
    QLabel& titleLabel() const;
    QLabel& subtitleLabel() const;
    QWidget* trailing() const { return trailing_; }

private:
    FittingLabel* title_ = nullptr;
    FittingLabel* subtitle_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    QWidget* trailing_ = nullptr;
};

} // namespace texelforge
