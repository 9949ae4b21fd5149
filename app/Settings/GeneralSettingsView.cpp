/*
 * Builds the General tab: a picker listing each standard game profile by its display name, with
 * the profile's id as item data. Picking a game writes the id to the store at once. Any change of
 * the stored value, including this tab's own write, reselects the item through showStoredGame().
 * That function blocks the picker's signals, so the reselection is never written back.
 */
#include "Settings/GeneralSettingsView.h"

#include "Platform/Text.h"
#include "Support/AppSettings.h"
#include "Views/SettingsForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace texelforge {

GeneralSettingsView::GeneralSettingsView(QWidget* parent) : QWidget(parent) {
    auto* form = new SettingsForm(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);

    QFormLayout* section = form->addSection(
        {}, tr("File ▸ New makes a WAD for this game; File ▸ New WAD For makes one for another. Texelforge "
               "tells the game of a WAD it opens; the bottom of the sidebar switches a WAD between Quake and "
               "Hexen II."));
    gamePicker_ = new QComboBox(this);
    gamePicker_->setObjectName(QStringLiteral("defaultGame"));
    // The games' own names, untranslated.
    for (const auto& profile : radidu::GameProfileRegistry::standard().profiles())
        gamePicker_->addItem(Text::toQString(profile->displayName()), Text::toQString(profile->id()));
    //: General settings: the game of new WADs
    section->addRow(tr("New WADs are for:"), gamePicker_);
    gamePicker_->setAccessibleName(tr("New WADs are for:"));
    // Runs before the handler is connected, so the initial selection is not written to the store.
    showStoredGame();

    connect(gamePicker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // -1 means no item is selected; there is no id to store.
        if (index < 0) return;
        AppSettings::store().setValue(AppSettings::Keys::defaultGame,
                                      gamePicker_->itemData(index).toString());
    });
    connect(&AppSettings::store(), &SettingsStore::valueChanged, this, [this](const QString& key) {
        // Only the defaultGame key concerns this tab; other keys are ignored.
        if (key == AppSettings::Keys::defaultGame) showStoredGame();
    });
}

void GeneralSettingsView::showStoredGame() {
    const QString id = Text::toQString(AppSettings::defaultGame()->id());
    const QSignalBlocker quiet(gamePicker_);
    // An id that is not in the list gives -1, which leaves no item selected.
    gamePicker_->setCurrentIndex(gamePicker_->findData(id));
}

} // namespace texelforge
