/*
 * Builds the File menu's extra items once for all windows and keeps them up to date. makeItems()
 * creates them, the add functions place them into a window's menu, and refresh() sets their titles
 * and enabled states from the focused model. A triggered item calls focused_() again at that
 * moment instead of holding a model, so it acts on whatever window is focused when chosen and does
 * nothing when none is. The converted-to submenu is rebuilt only when the focused model's list of
 * other games changes by id.
 */
#include "App/FileMenuItems.h"

#include "App/DocumentWindows.h"
#include "App/Panels.h"
#include "ContactSheet/ContactSheetRequest.h"
#include "Document/DocumentModel.h"
#include "Import/NewFromBSP.h"
#include "Maps/MapCommandTitles.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <algorithm>

namespace texelforge {

namespace {

QString title(const radidu::GameProfile& game) {
    // A game's name is shown as it is: an "&" in it is no mnemonic.
    return QString::fromStdString(game.gameName()).replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

FileMenuItems::FileMenuItems(DocumentWindows& windows, FocusedModel focused, QObject* parent)
    : QObject(parent), windows_(windows), focused_(std::move(focused)) {
    makeItems();
    // With no model, every item refresh() touches ends up disabled; New WAD For and New from BSP…
    // are never disabled. The converted-to rebuild returns at once here, because both id lists are
    // empty.
    refresh(nullptr);
}

FileMenuItems::~FileMenuItems() {
    // The submenus belong to no window: every window's File menu shows them.
    delete newWADFor_;
    // Both menus were made without a parent, so nothing else deletes them; the actions have this
    // object as parent and go with it.
    delete newWADConvertedTo_;
}

void FileMenuItems::makeItems() {
    //: File menu: submenu of the games a new, empty WAD can be for
    newWADFor_ = new QMenu(tr("New WAD For"));
    newWADFor_->setObjectName(QStringLiteral("newWADForMenu"));
    // The lambda keeps the registry's pointer to the profile, so the item makes an empty document
    // for that game whichever window is focused.
    for (const auto& game : radidu::GameProfileRegistry::standard().profiles()) {
        QAction* item = newWADFor_->addAction(title(*game));
        item->setData(QString::fromStdString(game->id()));
        connect(item, &QAction::triggered, this, [this, game] {
            // This goes to the controller with the chosen game as initial content, not through
            // DocumentWindows::newDocument().
            windows_.controller().newDocument({WADDocument::InitialContent::Empty{game}});
        });
    }

    //: File menu item
    newFromBSP_ = new QAction(tr("New from BSP…"), this);
    connect(newFromBSP_, &QAction::triggered, this, &FileMenuItems::newFromMap);

    //: File menu item
    newWADWithUsedTextures_ = new QAction(tr("New WAD with Used Textures"), this);

    //: File menu: submenu of the games the window's WAD can be converted to
    newWADConvertedTo_ = new QMenu(tr("New WAD Converted To"));
    newWADConvertedTo_->setObjectName(QStringLiteral("newWADConvertedToMenu"));

    //: File menu item
    importImages_ = new QAction(tr("Import Images…"), this);
    importImages_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    connect(importImages_, &QAction::triggered, this, [this] {
        if (DocumentModel* model = focused_()) model->setImportPanelPresented(true);
    });

    //: File menu item
    export_ = new QAction(tr("Export…"), this);
    export_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    connect(export_, &QAction::triggered, this, [this] {
        if (DocumentModel* model = focused_()) model->exportSelection();
    });

    //: File menu item
    exportContactSheet_ = new QAction(tr("Export Contact Sheet…"), this);
    connect(exportContactSheet_, &QAction::triggered, this, [this] { requestContactSheet(false); });

    //: File menu item
    compareWithMaps_ = new QAction(tr("Compare with Maps…"), this);
    //: File menu item
    openListedWADs_ = new QAction(tr("Open Listed WADs"), this);

    // The title is made for a count of 0 here; refresh() retitles it with the focused model's
    // count of connected maps.
    stopComparing_ = new QAction(MapCommandTitles::stopComparing(0), this);
    connect(stopComparing_, &QAction::triggered, this, [this] {
        if (DocumentModel* model = focused_()) model->setConnectedMaps({});
    });

    //: File menu item
    print_ = new QAction(tr("Print…"), this);
    print_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(print_, &QAction::triggered, this, [this] { requestContactSheet(true); });
}

void FileMenuItems::addNewItems(QMenu& menu) const {
    menu.addMenu(newWADFor_);
    menu.addAction(newFromBSP_);
    menu.addAction(newWADWithUsedTextures_);
    menu.addMenu(newWADConvertedTo_);
}

void FileMenuItems::addImportExportItems(QMenu& menu) const {
    menu.addAction(importImages_);
    menu.addAction(export_);
    menu.addAction(exportContactSheet_);
    menu.addSeparator();
    menu.addAction(compareWithMaps_);
    menu.addAction(openListedWADs_);
    menu.addAction(stopComparing_);
}

void FileMenuItems::addPrintItem(QMenu& menu) const {
    menu.addAction(print_);
}

bool FileMenuItems::anySelectedShown(const DocumentModel& model,
                                     const std::function<bool(const radidu::Lump&)>& test) {
    const auto& selection = model.selection();
    // With an empty selection this returns before walking the shown lumps. Otherwise it stops at
    // the first shown lump that is selected and passes the test: selection {A}, shown {A, B}, A a
    // mip texture, gives true.
    if (selection.empty()) return false;
    const auto& shown = model.visibleLumps();
    return std::any_of(shown.begin(), shown.end(),
                       [&](const radidu::Lump& lump) { return selection.contains(lump.id()) && test(lump); });
}

bool FileMenuItems::canExport(const DocumentModel* model) {
    // A null model, or an export already running, rules the item out before the selection is
    // looked at.
    if (!model || model->exportProgress()) return false;
    return anySelectedShown(*model, [](const radidu::Lump& lump) { return lump.payload().isMipTexture(); });
}

void FileMenuItems::refresh(DocumentModel* model) {
    // A running export also keeps Export Contact Sheet… and Print… off.
    const bool exporting = model && model->exportProgress() != nullptr;
    const bool hasTextures = model && model->textureCount() > 0;

    // This is rebuilt first, so convertedToGames_ describes this model when the enabled state
    // below reads it.
    rebuildConvertedTo(model);
    newWADConvertedTo_->menuAction()->setEnabled(model && !model->container().lumps.empty() &&
                                                 !convertedToGames_.empty());
    // The map comparison gives these their work; until then they stay off.
    newWADWithUsedTextures_->setEnabled(false);
    compareWithMaps_->setEnabled(false);
    openListedWADs_->setEnabled(false);

    importImages_->setEnabled(model != nullptr);
    export_->setEnabled(canExport(model));
    exportContactSheet_->setEnabled(hasTextures && !exporting);
    print_->setEnabled(hasTextures && !exporting);

    // With no model the count is 0, which gives the zero-count title and a disabled item.
    const std::size_t maps = model ? model->connectedMaps().size() : 0;
    stopComparing_->setText(MapCommandTitles::stopComparing(maps));
    stopComparing_->setEnabled(maps > 0);
}

void FileMenuItems::rebuildConvertedTo(DocumentModel* model) {
    std::vector<std::string> games;
    std::vector<ProfilePointer> profiles;
    if (model) profiles = model->otherGames();
    for (const auto& game : profiles)
        games.push_back(game->id());
    // The ids are compared in order; the same ids in the same order leave the submenu's existing
    // items as they are.
    if (games == convertedToGames_) return;
    convertedToGames_ = games;
    newWADConvertedTo_->clear();
    for (const auto& game : profiles) {
        QAction* item = newWADConvertedTo_->addAction(title(*game));
        item->setData(QString::fromStdString(game->id()));
        // Only the id is kept. When the item is chosen, the focused model's current list is
        // searched again, so a window that lacks that game does nothing.
        connect(item, &QAction::triggered, this, [this, id = game->id()] {
            DocumentModel* focused = focused_();
            if (!focused) return;
            // The focused window's own list: the game must still be one of its others.
            for (const auto& other : focused->otherGames()) {
                if (other->id() == id) return focused->newWAD(other);
            }
        });
    }
}

void FileMenuItems::requestContactSheet(bool printing) const {
    DocumentModel* model = focused_();
    if (!model) return;
    // Print… and Export Contact Sheet… build the same request with a fresh UUID; only the printing
    // flag tells them apart.
    model->setContactSheetRequest(ContactSheetRequest{radidu::UUID(), std::nullopt, printing});
}

void FileMenuItems::newFromMap() {
    // The guarded pointer lets a callback that comes after this object is gone return without
    // touching it.
    windows_.panels().chooseMapsForNewWAD([self = QPointer<FileMenuItems>(this)](auto maps) {
        // A cancelled panel, or an application that went meanwhile.
        if (maps.empty() || !self) return;
        NewFromBSP::run(std::move(maps), self->windows_.controller(), [self](const MapNote& note) {
            // Notes from the map run are shown as error panels with no parent window, and only
            // while this object still exists.
            if (self) self->windows_.panels().showError(nullptr, note.title, note.message);
        });
    });
}

} // namespace texelforge
