#pragma once
// The WADs the connected maps list, in the missing-textures pane: one row each with its state (open in a
// window, found on disk with the folder it is in, or not found), its name and a button that opens it or
// asks where it is. Where each WAD is gets searched off the main thread whenever the listed paths or the
// maps that list them change; a search whose list is no longer the current one is dropped. The open state
// is read at every refresh. Main thread only; throws nothing.

#include "Maps/ListedWADs.h"

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

class QVBoxLayout;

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
    // The folder as the found state writes it: the home folder as "~".
    static QString folderText(const std::filesystem::path& folder);
    // Whether a search is under way.
    bool isSearching() const { return searching_; }

signals:
    // A search ended and its locations were taken.
    void located();

private:
    using Locations = std::map<std::string, std::filesystem::path>;

    void search();
    QWidget* makeRow(const ListedWADs::Listed& listed, const Row& row);
    Row rowOf(const ListedWADs::Listed& listed) const;

    QPointer<DocumentModel> model_;
    QPointer<OpenDocuments> openDocuments_;
    QVBoxLayout* layout_ = nullptr;
    std::vector<ListedWADs::Listed> listed_;
    std::vector<Row> rows_;
    // The listed paths, then the paths of the maps listing them: what the locations were searched for.
    std::vector<std::string> identity_;
    Locations locations_;
    bool searching_ = false;
    bool searchedOnce_ = false;
};

} // namespace texelforge
