#pragma once
// The detail column of a document window: the content area over the status line. The content area is a
// stack of three panes chosen from the model: the missing-texture pane while the category is
// missingFromWAD, else the browser (grid or list, after the "browserLayout" setting) while the WAD has
// lumps, else the empty state. Over an empty browser lies "No Items", or "No Matches" while a search is
// typed; the browser stays under it and follows the model itself, grid commands included. The status line
// shows while the WAD has lumps, outside the missing-texture pane. Main thread only; throws nothing.

#include "Browser/BrowserLayout.h"

#include <QWidget>

class QStackedWidget;
class QVBoxLayout;

namespace texelforge {

class ContentUnavailableView;
class DocumentModel;
class EmptyStateView;
class StatusBar;

class DetailColumn : public QWidget {
    Q_OBJECT

public:
    // The content area's panes, in their order in the stack.
    enum Pane { missingTexturesPane = 0, browserPane = 1, emptyStatePane = 2 };

    // Makes the browser of a layout.
    static QWidget* makeBrowser(DocumentModel& model, BrowserLayout layout);

    explicit DetailColumn(DocumentModel& model, QWidget* parent = nullptr);

    QStackedWidget& content() const { return *content_; }
    Pane pane() const;
    // The browser now shown, and the layout it was made for.
    QWidget& browser() const { return *browser_; }
    BrowserLayout browserLayout() const { return layout_; }
    ContentUnavailableView& notice() const { return *notice_; }
    EmptyStateView& emptyState() const { return *emptyState_; }
    QWidget& missingTextures() const { return *missingTextures_; }
    StatusBar& statusBar() const { return *statusBar_; }
    // The map comparison's summary above the browser; null until there is one.
    QWidget* mapFilterSummary() const { return mapFilterSummary_; }
    // Gives the keyboard to the pane shown: the browser, or the empty state's drop area.
    void takeFocus();

private:
    // The panes that other parts of the window will fill.
    static QWidget* makeMissingTextures(DocumentModel& model);
    static QWidget* makeMapFilterSummary(DocumentModel& model);

    void build();
    void choosePane();
    void updateNotice();
    void setBrowserLayout(BrowserLayout layout);

    DocumentModel& model_;
    QStackedWidget* content_ = nullptr;
    QWidget* missingTextures_ = nullptr;
    QWidget* browserPage_ = nullptr;
    QWidget* layers_ = nullptr;
    QWidget* mapFilterSummary_ = nullptr;
    ContentUnavailableView* notice_ = nullptr;
    EmptyStateView* emptyState_ = nullptr;
    StatusBar* statusBar_ = nullptr;
    QWidget* browser_ = nullptr;
    QWidget* emptyStateTarget_ = nullptr;
    BrowserLayout layout_ = BrowserLayout::grid;
};

} // namespace texelforge
