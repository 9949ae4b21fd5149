#pragma once
// The issues of the inspected lump under the heading "Issues": one line per finding, its sentence wrapping
// as far as it needs, behind the symbol of its severity (error, warning, information), or "No issues" with
// a check mark. Main thread only; throws nothing.

#include "RADIdu/Validation/Issue.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace texelforge {

class SymbolView;

class IssueList : public QWidget {
    Q_OBJECT

public:
    // One line as shown: its symbol, the symbol's colour and the text.
    struct Line {
        QString symbol;
        QColor color;
        QString text;
        bool operator==(const Line&) const = default;
    };

    explicit IssueList(QWidget* parent = nullptr);

    void setIssues(std::vector<radidu::Issue> issues);
    std::vector<Line> lines() const;

    // The symbol of a severity, and its tint (none: the secondary colour).
    static QString symbolName(radidu::Issue::Severity severity);
    static std::optional<QColor> tint(radidu::Issue::Severity severity);

private:
    struct Shown {
        QWidget* row;
        SymbolView* symbol;
        QLabel* text;
    };

    void addLine(const QString& symbol, const std::optional<QColor>& tint, const QString& text,
                 bool secondary);

    QVBoxLayout* layout_;
    std::optional<std::vector<radidu::Issue>> issues_;
    std::vector<Shown> shown_;
};

} // namespace texelforge
