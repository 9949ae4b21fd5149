#pragma once
// What a view shows when it has nothing to show: a large symbol, a title and a line of explanation,
// centred in the space it fills, in the secondary colours. Main thread only; throws nothing.

#include <QString>
#include <QWidget>

class QLabel;

namespace texelforge {

class SymbolView;

class ContentUnavailableView : public QWidget {
    Q_OBJECT

public:
    ContentUnavailableView(const QString& title, const QString& symbolName, const QString& description,
                           QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    QString description() const;
    const SymbolView& symbol() const { return *symbol_; }

private:
    SymbolView* symbol_;
    QLabel* title_;
    QLabel* description_;
};

} // namespace texelforge
