#pragma once
// What the preview shows for a lump that is no texture: a document symbol, the lump's name, what the
// format makes of it with its stored size (when there is a document), and a line saying it has no
// preview, in white on a faint rounded card. Main thread only; throws nothing.

#include "RADIdu/Model/Lump.h"

#include <QWidget>

class QLabel;

namespace texelforge {

class DocumentModel;
class SymbolView;

class InfoCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int inset = 28;
    static constexpr qreal cornerRadius = 14;

    explicit InfoCard(QWidget* parent = nullptr);

    // The lump shown, with its document when there is one.
    void show(const radidu::Lump& lump, DocumentModel* model);

    QLabel& name() const { return *name_; }
    QLabel& detail() const { return *detail_; }
    QLabel& note() const { return *note_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SymbolView* symbol_;
    QLabel* name_;
    QLabel* detail_;
    QLabel* note_;
};

} // namespace texelforge
