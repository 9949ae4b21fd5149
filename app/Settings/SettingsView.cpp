#include "Settings/SettingsView.h"

#include "Settings/GeneralSettingsView.h"
#include "Settings/ImportSettingsView.h"
#include "Settings/MapSettingsView.h"
#include "Settings/UpdateSettingsView.h"
#include "Style/CloseKeys.h"
#include "Style/SymbolIcon.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace texelforge {

SettingsView::SettingsView(UpdateController& updates, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("settings"));
    //: Title of the settings window
    setWindowTitle(tr("Settings"));
    CloseKeys::install(*this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("settingsTabs"));
    setFixedWidth(tabWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs_);

    //: Settings tab
    addTab(tr("General"), QStringLiteral("gearshape"), new GeneralSettingsView);
    //: Settings tab
    addTab(tr("Import"), QStringLiteral("square.and.arrow.down"), new ImportSettingsView);
    //: Settings tab
    addTab(tr("Maps"), QStringLiteral("map"), new MapSettingsView);
    //: Settings tab
    addTab(tr("Updates"), QStringLiteral("arrow.triangle.2.circlepath"), new UpdateSettingsView(updates));

    connect(tabs_, &QTabWidget::currentChanged, this, &SettingsView::fitToCurrentTab);
    fitToCurrentTab();
}

void SettingsView::addTab(const QString& title, const QString& symbol, QWidget* content) {
    content->setAccessibleName(title);
    tabs_->addTab(content, SymbolIcon::make(symbol), title);
}

void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fitToCurrentTab();
}

void SettingsView::fitToCurrentTab() {
    // The other tabs ask for no height, so that the tab widget may be as low as the current one.
    for (int index = 0; index < tabs_->count(); ++index) {
        const auto vertical = index == tabs_->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        tabs_->widget(index)->setSizePolicy(QSizePolicy::Preferred, vertical);
    }
    QWidget* page = tabs_->currentWidget();
    QWidget* pages = page ? page->parentWidget() : nullptr;
    // Measured in the laid-out window: the pages' width, and the tab bar and frame around them.
    if (!pages || !isVisible()) return;
    const int pageHeight =
        std::max(page->hasHeightForWidth() ? page->heightForWidth(pages->width()) : page->sizeHint().height(),
                 page->minimumSizeHint().height());
    setFixedHeight(pageHeight + tabs_->height() - pages->height());
}

} // namespace texelforge
