#pragma once
// The header bar over the content of the map categories: a headline, an optional line under it, an
// optional control at the trailing end, and a rule across the bottom. It keeps no state: callers set the
// texts, already translated. Main thread only; throws nothing.

#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;

namespace texelforge {

class MapSummaryBar : public QWidget {
    Q_OBJECT

public:
    explicit MapSummaryBar(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // None hides the second line.
    void setSubtitle(const std::optional<QString>& subtitle);
    // Replaces the trailing control (the bar takes it); null leaves the end empty.
    void setTrailing(QWidget* trailing);

    QLabel& titleLabel() const { return *title_; }
    QLabel& subtitleLabel() const { return *subtitle_; }
    QWidget* trailing() const { return trailing_; }

private:
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    QWidget* trailing_ = nullptr;
};

} // namespace texelforge
