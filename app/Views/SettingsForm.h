#pragma once
// The grouped form of the settings tabs: sections one under another, each a framed box of rows with an
// optional header above it and an optional caption-size footer below it in the secondary text colour.
// Main thread only; throws nothing.

#include <QWidget>

class QFormLayout;
class QLabel;

namespace texelforge {

class SettingsForm : public QWidget {
    Q_OBJECT

public:
    explicit SettingsForm(QWidget* parent = nullptr);

    // A new section at the end. Its rows go into the returned layout: labelled controls with addRow(label,
    // control), whole-width ones with addRow(widget).
    QFormLayout* addSection(const QString& header = {}, const QString& footer = {});

    // Caption-size text that wraps, in the secondary text colour.
    static QLabel* makeCaption(const QString& text, QWidget* parent = nullptr);
    // The same in the warning colour.
    static QLabel* makeWarningCaption(const QString& text, QWidget* parent = nullptr);
};

} // namespace texelforge
