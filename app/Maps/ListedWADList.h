#pragma once
// The WADs the connected maps list, in the missing-textures pane: one row each with its state (open in a
// window, found on disk with the folder it is in, or not found), its name and a button that opens it or
// asks where it is. Where each WAD is gets searched off the main thread whenever the listed paths or the
// maps that list them change; a search whose list is no longer the current one is dropped. The open state
// is read at every refresh. A map may list thousands of WADs: the list takes the height of all its rows at
// once, but makes the widgets of a row only when it comes near the part that shows (the first ones always),
// or when the keyboard moves to it, and lets them go again once they are far from it, unless one of them has
// the keyboard focus. Main thread only; throws nothing.

#include "Maps/ListedWADs.h"

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

class QPushButton;

namespace texelforge {

class DocumentModel;
class OpenDocuments;

class ListedWADList : public QWidget {
    Q_OBJECT

public:
    enum class State { open, notFound, found };

    ListedWADList(DocumentModel& model, OpenDocuments& openDocuments, QWidget* parent = nullptr);

    // Rows anew from the model and the open windows; a new search when the listed paths changed.
    void refresh();
    // Makes the rows in and near the part of the list that shows, and lets go of those far from it.
    void showVisibleRows();

    // The rows, in order, and what they show.
    struct Row {
        QString name;
        State state;
        QString status;
        QString toolTip;
        // The button's title; empty without one.
        QString button;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rows() const;
    // The widget of a row; null while it is not made, or once it was let go.
    QWidget* rowWidget(std::size_t index) const;
    // The folder as the found state writes it: the home folder as "~".
    static QString folderText(const std::filesystem::path& folder);
    // Whether a search is under way.
    bool isSearching() const { return searching_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A search ended and its locations were taken.
    void located();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    using Locations = std::map<std::string, std::filesystem::path>;

    void search();
    // A row's widget, held by `parent`.
    QWidget* makeRow(const ListedWADs::Listed& listed, const Row& row, QWidget* parent);
    Row rowOf(const ListedWADs::Listed& listed) const;
    // The rows' places and the list's size, from the rows and the fonts.
    void measure();
    // The widgets of rows first … end - 1 that are not made yet, placed and in the keyboard's order.
    void makeRows(std::size_t first, std::size_t end);
    void place(std::size_t index);
    void placePage(std::size_t page);
    // The made pages and rows, where the rows' places say.
    void placeMade();
    // The page that holds row `index`, made now if it was not yet.
    QWidget* pageOf(std::size_t index);
    // Deletes the pages far from `shown` (the part of the list that shows), with their rows.
    void dropPagesFarFrom(const QRect& shown);
    // The first row whose bottom is below `y`.
    std::size_t rowAt(int y) const;

    QPointer<DocumentModel> model_;
    QPointer<OpenDocuments> openDocuments_;
    std::vector<ListedWADs::Listed> listed_;
    std::vector<Row> rows_;
    // By row: its widget once made, and its button.
    std::vector<QWidget*> made_;
    // By page of rows: the widget holding the rows' widgets, once one of them is made.
    std::vector<QWidget*> pages_;
    std::map<std::size_t, QPushButton*> buttons_;
    // The last row with a button; the count of rows when none has one.
    std::size_t lastWithButton_ = 0;
    // Where the rows' buttons go in the keyboard's order: a hidden widget made with the rows, where they
    // would all have been made.
    QWidget* chainStart_ = nullptr;
    // Each row's top, and the list's height after the last.
    std::vector<int> tops_;
    int minimumWidth_ = 0;
    int hintWidth_ = 0;
    // The listed paths, then the paths of the maps listing them: what the locations were searched for.
    std::vector<std::string> identity_;
    Locations locations_;
    bool searching_ = false;
    bool searchedOnce_ = false;
};

} // namespace texelforge
