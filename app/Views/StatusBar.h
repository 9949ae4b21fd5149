#pragma once
// The one-line strip under the browser: how many textures are shown and selected, the size the WAD would
// have if saved now, the window's gamma while it is not 1, and the note after textures of another game
// were converted. The line is a function of the model alone, rebuilt on every change of what it reads.
// Main thread only; throws nothing.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

class QLabel;

namespace texelforge {

class DocumentModel;

class StatusBar : public QWidget {
    Q_OBJECT

public:
    // What the line says, as plain values.
    struct Line {
        std::int64_t shown = 0;
        std::int64_t selected = 0;
        std::int64_t fileSize = 0;
        double gamma = 1.0;
        std::optional<QString> note;
    };

    explicit StatusBar(DocumentModel& model, QWidget* parent = nullptr);

    // The line in the current locale.
    static QString text(const Line& line);
    // The line for the model: its visible and selected counts, the estimated size of its whole container
    // in its format, its view gamma and its conversion note.
    static QString text(const DocumentModel& model);
    static Line line(const DocumentModel& model);

    // What is shown now.
    QString text() const;

private:
    void refresh();

    DocumentModel& model_;
    QLabel* label_;
};

} // namespace texelforge
