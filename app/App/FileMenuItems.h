#pragma once
// The File menu's items beyond opening and saving: new WADs for a game, from compiled maps, with the
// textures the connected maps use or converted to another game; Import Images…, Export… and the contact
// sheet; the map comparison; and Print…. Each is enabled for the focused document window (see refresh())
// and reads that window's model again when chosen, doing nothing without one. Part of AppCommands, which
// places the items in every window's File menu. Main thread only; throws nothing.

#include "RADIdu/Games/GameProfileRegistry.h"

#include <QObject>

#include <filesystem>
#include <functional>
#include <vector>

class QAction;
class QMenu;

namespace texelforge {

class DocumentModel;
class DocumentWindows;

class FileMenuItems : public QObject {
    Q_OBJECT

public:
    // The document window's model the items act on; null while none is focused.
    using FocusedModel = std::function<DocumentModel*()>;

    FileMenuItems(DocumentWindows& windows, FocusedModel focused, QObject* parent = nullptr);
    ~FileMenuItems() override;

    // One item per game of the standard registry, titled with its game's name; always enabled.
    QMenu& newWADFor() const { return *newWADFor_; }
    QAction* newFromBSP() const { return newFromBSP_; }
    // Waits for the map comparison: disabled.
    QAction* newWADWithUsedTextures() const { return newWADWithUsedTextures_; }
    // The focused model's other games; rebuilt by refresh().
    QMenu& newWADConvertedTo() const { return *newWADConvertedTo_; }
    QAction* importImages() const { return importImages_; }
    QAction* exportSelection() const { return export_; }
    QAction* exportContactSheet() const { return exportContactSheet_; }
    // Wait for the map comparison: disabled.
    QAction* compareWithMaps() const { return compareWithMaps_; }
    QAction* openListedWADs() const { return openListedWADs_; }
    QAction* stopComparing() const { return stopComparing_; }
    QAction* print() const { return print_; }

    // Into a window's File menu: the new-document items after New, Open and Open Recent; the import, export
    // and map items after the save items; Print… in its own group.
    void addNewItems(QMenu& menu) const;
    void addImportExportItems(QMenu& menu) const;
    void addPrintItem(QMenu& menu) const;

    // Titles and enabled states for that model (null: no focused window).
    void refresh(DocumentModel* model);

    // Whether the model's window can export: a mip texture among its selected, shown lumps and no export
    // running. False for none.
    static bool canExport(const DocumentModel* model);
    // Whether one of the selected lumps the window shows passes `test`: what the export and fullbright
    // items ask on every change of the selection, without copying the lumps.
    static bool anySelectedShown(const DocumentModel& model,
                                 const std::function<bool(const radidu::Lump&)>& test);

    // New from BSP…: the maps panel, then the new window, or the note when the maps gave no texture.
    void newFromMap();

private:
    using ProfilePointer = radidu::GameProfileRegistry::ProfilePointer;

    void makeItems();
    void rebuildConvertedTo(DocumentModel* model);
    void requestContactSheet(bool printing) const;

    DocumentWindows& windows_;
    FocusedModel focused_;
    QMenu* newWADFor_ = nullptr;
    QAction* newFromBSP_ = nullptr;
    QAction* newWADWithUsedTextures_ = nullptr;
    QMenu* newWADConvertedTo_ = nullptr;
    // The games the submenu was built for, by id.
    std::vector<std::string> convertedToGames_;
    QAction* importImages_ = nullptr;
    QAction* export_ = nullptr;
    QAction* exportContactSheet_ = nullptr;
    QAction* compareWithMaps_ = nullptr;
    QAction* openListedWADs_ = nullptr;
    QAction* stopComparing_ = nullptr;
    QAction* print_ = nullptr;
};

} // namespace texelforge
