#pragma once
// The detail column of a document window: the content area over the status line. The content area is a
// stack of three panes chosen from the model: the missing-texture pane while the category is
// missingFromWAD, else the browser (grid or list, after the "browserLayout" setting) while the WAD has
// lumps, else the empty state. Over an empty browser lies "No Items", or "No Matches" while a search is
// typed; the browser stays under it. The browser is handed its inputs whenever one of them changes, so it
// takes every grid command sent meanwhile. The status line shows while the WAD has lumps, outside the
// missing-texture pane. Main thread only; throws nothing.

#include "Document/DocumentModel.h"
#include "Document/GridSortOrder.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QStackedWidget;
class QVBoxLayout;

namespace texelforge {

class ContentUnavailableView;
class EmptyStateView;
class StatusBar;

class DetailColumn : public QWidget {
    Q_OBJECT

public:
    // The content area's panes, in their order in the stack.
    enum Pane { missingTexturesPane = 0, browserPane = 1, emptyStatePane = 2 };

    // What the browser shows, as small values it compares to skip work that has not moved.
    struct BrowserInputs {
        std::int64_t lumpsVersion = 0;
        DocumentModel::Selection selection;
        double thumbnailSize = 96;
        std::int64_t issuesVersion = 0;
        GridSortOrder sortOrder = GridSortOrder::name;
        bool sortAscending = true;
        DocumentModel::DisplayKey display;
        // The serial of the newest grid command, 0 while none was sent.
        std::int64_t commands = 0;
        bool operator==(const BrowserInputs&) const = default;
    };

    // A browser: its view, and what takes new inputs (its grid commands among them).
    struct Browser {
        QWidget* view = nullptr;
        std::function<void(const BrowserInputs&)> update;
    };
    // Makes the browser of a layout: the list for "list", else the grid.
    using BrowserFactory = std::function<Browser(DocumentModel&, const QString& layout)>;
    static Browser makeBrowser(DocumentModel& model, const QString& layout);

    explicit DetailColumn(DocumentModel& model, QWidget* parent = nullptr);
    // With a browser maker of the caller's own, for tests.
    DetailColumn(DocumentModel& model, BrowserFactory factory, QWidget* parent = nullptr);

    QStackedWidget& content() const { return *content_; }
    Pane pane() const;
    // The browser now shown, and the layout it was made for.
    QWidget& browser() const { return *browser_.view; }
    const QString& browserLayout() const { return layout_; }
    ContentUnavailableView& notice() const { return *notice_; }
    EmptyStateView& emptyState() const { return *emptyState_; }
    QWidget& missingTextures() const { return *missingTextures_; }
    StatusBar& statusBar() const { return *statusBar_; }
    // The map comparison's summary above the browser; null until there is one.
    QWidget* mapFilterSummary() const { return mapFilterSummary_; }

    BrowserInputs browserInputs() const;

private:
    // The panes that other parts of the window will fill.
    static QWidget* makeMissingTextures(DocumentModel& model);
    static QWidget* makeMapFilterSummary(DocumentModel& model);

    void build();
    void choosePane();
    void updateNotice();
    void updateBrowser();
    void setBrowserLayout(const QString& layout);

    DocumentModel& model_;
    BrowserFactory factory_;
    QStackedWidget* content_ = nullptr;
    QWidget* missingTextures_ = nullptr;
    QWidget* browserPage_ = nullptr;
    QWidget* layers_ = nullptr;
    QWidget* mapFilterSummary_ = nullptr;
    ContentUnavailableView* notice_ = nullptr;
    EmptyStateView* emptyState_ = nullptr;
    StatusBar* statusBar_ = nullptr;
    Browser browser_;
    QString layout_;
    std::optional<BrowserInputs> handed_;
};

} // namespace texelforge
