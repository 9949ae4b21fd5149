/*
 * Builds the Maps tab around two values read once at construction: gameFolder_ and editor_. Each
 * control updates its value and the store together. setGameFolder() writes or removes the folder
 * key and redraws the label; editorPicked() writes or removes the editor key. showEditor()
 * rebuilds the picker from editor_ with its signals blocked, so a rebuild never counts as a pick.
 * It runs at construction, on every show, and after a pick that changes the list. The Forget
 * button only removes the stored locations of listed WADs.
 */
#include "Settings/MapSettingsView.h"

#include "Maps/FilePanel.h"
#include "Maps/ListedWADs.h"
#include "Maps/MapEditor.h"
#include "Platform/Text.h"
#include "Support/AppSettings.h"
#include "Views/SettingsForm.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace texelforge {

namespace fs = std::filesystem;

MapSettingsView::MapSettingsView(QWidget* parent)
    : QWidget(parent), gameFolder_(ListedWADs::gameFolder()), editor_(MapEditor::chosen()) {
    auto* form = new SettingsForm(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);

    QFormLayout* folderSection =
        form->addSection({}, tr("A map lists the WADs it was built with. Texelforge looks for them next to the "
                                "map and in the folders above it, then in this folder and its subfolders, then "
                                "asks."));
    auto* folderRow = new QWidget(this);
    auto* folderLayout = new QHBoxLayout(folderRow);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    folderName_ = new QLabel(folderRow);
    folderName_->setObjectName(QStringLiteral("gameFolderName"));
    folderName_->setTextFormat(Qt::PlainText);
    folderLayout->addWidget(folderName_, 1);
    chooseFolder_ = new QPushButton(tr("Choose…"), folderRow);
    chooseFolder_->setObjectName(QStringLiteral("chooseGameFolder"));
    folderLayout->addWidget(chooseFolder_);
    //: Maps settings: forgets the game folder
    clearFolder_ = new QPushButton(tr("Clear"), folderRow);
    clearFolder_->setObjectName(QStringLiteral("clearGameFolder"));
    folderLayout->addWidget(clearFolder_);
    //: Maps settings: the folder where listed WADs are searched
    folderSection->addRow(tr("Game folder:"), folderRow);
    connect(chooseFolder_, &QPushButton::clicked, this, &MapSettingsView::chooseFolder);
    // Passing no folder removes the stored key.
    connect(clearFolder_, &QPushButton::clicked, this, [this] { setGameFolder(std::nullopt); });

    QFormLayout* editorSection = form->addSection(
        {}, tr("Double-click a .map file in the sidebar to open it in this app. Automatic uses "
               "the app the file manager opens map files with if it’s a level editor, "
               "otherwise Texelforge asks once."));
    editorPicker_ = new QComboBox(this);
    editorPicker_->setObjectName(QStringLiteral("levelEditor"));
    //: Maps settings: the app that opens map sources
    editorSection->addRow(tr("Level editor:"), editorPicker_);
    editorPicker_->setAccessibleName(tr("Level editor:"));
    connect(editorPicker_, &QComboBox::currentIndexChanged, this, &MapSettingsView::editorPicked);

    QFormLayout* rememberedSection = form->addSection();
    //: Maps settings: forgets where the user pointed to listed WADs
    forget_ = new QPushButton(tr("Forget"), this);
    forget_->setObjectName(QStringLiteral("forgetListedWADs"));
    auto* forgetRow = new QWidget(this);
    auto* forgetLayout = new QHBoxLayout(forgetRow);
    forgetLayout->setContentsMargins(0, 0, 0, 0);
    forgetLayout->addWidget(forget_);
    forgetLayout->addStretch(1);
    //: Maps settings: the WADs the user located by hand
    rememberedSection->addRow(tr("WADs found by asking:"), forgetRow);
    connect(forget_, &QPushButton::clicked, this,
            [] { AppSettings::store().remove(ListedWADs::locationsKey); });

    showGameFolder();
    showEditor();
}

void MapSettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The desktop's default application may have changed since.
    showEditor();
}

QString MapSettingsView::automaticTitle() {
    // Asked anew on every call; this is why showEvent rebuilds the picker.
    if (const auto editor = MapEditor::automatic())
        //: Level editor menu: the file manager's level editor
        return tr("Automatic (%1)").arg(editor->name);
    //: Level editor menu: no level editor set in the file manager, Texelforge asks
    return tr("Automatic (ask)");
}

// The game folder

void MapSettingsView::chooseFolder() {
    FilePanel::Question question;
    question.message = tr("Choose the folder the game is installed in.");
    //: Button of the panel choosing the game folder
    question.acceptLabel = tr("Choose");
    question.folder = true;
    question.start = gameFolder_;
    // Empty when the panel is cancelled; otherwise only the first path is used.
    const auto chosen = FilePanel::ask(question);
    if (!chosen.empty()) setGameFolder(chosen.front());
}

void MapSettingsView::setGameFolder(std::optional<fs::path> folder) {
    // Choosing the same folder again writes nothing.
    if (folder == gameFolder_) return;
    gameFolder_ = std::move(folder);
    if (gameFolder_)
        AppSettings::store().setValue(ListedWADs::gameFolderKey, Text::fromPath(*gameFolder_));
    else
        AppSettings::store().remove(ListedWADs::gameFolderKey);
    showGameFolder();
}

void MapSettingsView::showGameFolder() {
    if (gameFolder_) {
        // A path ending in a separator has no filename, so its parent's name is used:
        // "/games/quake/" shows "quake".
        const fs::path folder = gameFolder_->has_filename() ? *gameFolder_ : gameFolder_->parent_path();
        const QString name = Text::fromPath(folder.filename());
        // A root such as "/" has no name even then, so the whole path is shown.
        folderName_->setText(name.isEmpty() ? Text::fromPath(*gameFolder_) : name);
        folderName_->setForegroundRole(QPalette::WindowText);
        folderName_->setToolTip(Text::fromPath(*gameFolder_));
    } else {
        //: No game folder chosen
        folderName_->setText(tr("None"));
        folderName_->setForegroundRole(QPalette::PlaceholderText);
        folderName_->setToolTip(QString());
    }
    // Clear is shown only when there is a folder to forget.
    clearFolder_->setVisible(gameFolder_.has_value());
}

// The level editor

void MapSettingsView::showEditor() {
    const QSignalBlocker quiet(editorPicker_);
    editorPicker_->clear();
    // The item data is an ItemKind rather than a position, because the application's item exists
    // only when editor_ is set, which shifts Choose… by one.
    editorPicker_->addItem(automaticTitle(), QVariant::fromValue(static_cast<int>(ItemKind::automatic)));
    if (editor_)
        editorPicker_->addItem(MapEditor(*editor_).name, QVariant::fromValue(static_cast<int>(ItemKind::app)));
    // The separator takes an index of its own, so Choose… sits at index 2 or 3.
    editorPicker_->insertSeparator(editorPicker_->count());
    //: Level editor menu: pick an app
    editorPicker_->addItem(tr("Choose…"), QVariant::fromValue(static_cast<int>(ItemKind::choose)));
    // Index 1 is the application's item, which exists exactly when editor_ is set.
    editorPicker_->setCurrentIndex(editor_ ? 1 : 0);
}

void MapSettingsView::editorPicked(int index) {
    if (index < 0) return;
    switch (static_cast<ItemKind>(editorPicker_->itemData(index).toInt())) {
    case ItemKind::automatic:
        editor_.reset();
        // With no key, MapEditor treats the choice as automatic.
        AppSettings::store().remove(MapEditor::settingKey);
        // The application's item goes.
        return showEditor();
    case ItemKind::app:
        // Also reached when Choose… is cancelled with an editor set; it writes the same path
        // again.
        if (editor_) AppSettings::store().setValue(MapEditor::settingKey, Text::fromPath(*editor_));
        return;
    case ItemKind::choose:
        // Gives nothing when the user cancels the question.
        if (const auto app = MapEditor::ask()) {
            editor_ = *app;
            AppSettings::store().setValue(MapEditor::settingKey, Text::fromPath(*app));
            return showEditor();
        }
        // Cancelled: the previous choice again, written like any other choice (so a stale editor's key goes).
        editorPicker_->setCurrentIndex(editor_ ? 1 : 0);
        return;
    }
}

} // namespace texelforge
