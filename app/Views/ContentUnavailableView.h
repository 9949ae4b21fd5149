#pragma once
// The notice laid over an empty browser: a large symbol above a short title ("No Items", "No Matches").
// Clicks and drops pass through it to the browser underneath. Main thread only; throws nothing.

#include <QString>
#include <QWidget>

namespace texelforge {

class ContentUnavailableView : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal symbolPoints = 44;

    explicit ContentUnavailableView(QString symbol, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    void setTitle(const QString& title);
    const QString& symbol() const { return symbol_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QString title_;
};

} // namespace texelforge
