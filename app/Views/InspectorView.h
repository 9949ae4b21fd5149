#pragma once
// The window's right-hand column: what the selection holds. Nothing selected (a selected lump the filter
// hides counts as nothing): "No Selection". Several: how many and their combined size in the file. One:
// the lump's inspector, kept while the same lump stays selected and made anew for another. It is built
// only while the model presents the inspector, so each appearance starts afresh. Main thread only;
// throws nothing.

#include "RADIdu/Model/Lump.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace texelforge {

class DocumentModel;
class LumpInspector;

class InspectorView : public QWidget {
    Q_OBJECT

public:
    enum class State { none, one, several };

    explicit InspectorView(DocumentModel& model, QWidget* parent = nullptr);

    State state() const { return state_; }
    // The content of the current state; null while the inspector is not presented.
    QWidget* content() const { return content_; }
    // Null unless one lump is shown.
    LumpInspector* lumpInspector() const;

    // The summary of several lumps.
    static QString countText(std::int64_t count);
    static QString combinedSizeText(std::int64_t bytes);

private:
    void refresh();
    void replaceContent(QWidget* content, State state);
    QWidget* makeSummary();
    void updateSummary(const std::vector<radidu::Lump>& selected);

    QPointer<DocumentModel> model_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    State state_ = State::none;
    QLabel* summaryCount_ = nullptr;
    QLabel* summarySize_ = nullptr;
};

} // namespace texelforge
