/*
 * Fills a toolbar with a grid-or-list switch, the thumbnail-size slider, the gamma button and
 * three actions, and keeps them in step with the settings and the model. User input only writes:
 * the switch and the slider store settings, and the actions call the model. The store's
 * valueChanged comes back through settingChanged to update the checked segment and the slider,
 * which also picks up changes made elsewhere. Export's enabled state is recomputed when the
 * selection, visible lumps, container or export progress change. The icons are redrawn when the
 * toolbar's palette changes.
 */
#include "Views/WindowToolbar.h"

#include "Document/DocumentModel.h"
#include "Support/AppSettings.h"
#include "Views/SymbolIcon.h"
#include "Views/WADGammaButton.h"
#include "Views/ZoomSlider.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QEvent>
#include <QToolBar>
#include <QToolButton>

namespace texelforge {

namespace {

// Values of the browserLayout setting; updateLayout treats every value other than the list value
// as grid.
const QString gridLayout = QStringLiteral("grid");
const QString listLayout = QStringLiteral("list");

constexpr qreal symbolPoints = 14;
const QString gridSymbol = QStringLiteral("square.grid.2x2");
const QString listSymbol = QStringLiteral("list.bullet");
const QString importSymbol = QStringLiteral("plus");
const QString exportSymbol = QStringLiteral("square.and.arrow.up");
const QString inspectorSymbol = QStringLiteral("sidebar.right");

} // namespace

WindowToolbar::WindowToolbar(QToolBar& toolbar, DocumentModel& model)
    : QObject(&toolbar), toolbar_(toolbar), model_(model) {
    // The browser's group.
    toolbar_.addWidget(makeLayoutSwitch());
    // Starts at the stored size; later changes arrive through settingChanged.
    zoom_ = new ZoomSlider(AppSettings::thumbnailSize(), &toolbar_);
    toolbar_.addWidget(zoom_);
    gamma_ = new WADGammaButton(model_, &toolbar_);
    toolbar_.addWidget(gamma_);
    toolbar_.addSeparator();

    // The transfers.
    //: Toolbar button
    import_ = toolbar_.addAction(tr("Import Images…"));
    import_->setObjectName(QStringLiteral("importImages"));
    //: Toolbar: tooltip of Import Images…
    import_->setToolTip(tr("Import images as textures"));
    //: Toolbar button
    export_ = toolbar_.addAction(tr("Export…"));
    export_->setObjectName(QStringLiteral("export"));
    //: Toolbar: tooltip of Export…
    export_->setToolTip(tr("Export the selected textures as PNG"));
    toolbar_.addSeparator();

    //: Toolbar button
    inspector_ = toolbar_.addAction(tr("Inspector"));
    inspector_->setObjectName(QStringLiteral("inspector"));
    //: Toolbar: tooltip of the inspector button
    inspector_->setToolTip(tr("Show or hide the inspector"));
    // Needs grid_ and list_, so makeLayoutSwitch must run first.
    updateIcons();

    connect(zoom_, &ZoomSlider::valueEdited, this,
            [](double size) { AppSettings::store().setValue(AppSettings::Keys::thumbnailSize, size); });
    connect(import_, &QAction::triggered, this, [this] { model_.setImportPanelPresented(true); });
    connect(export_, &QAction::triggered, this, [this] { model_.exportSelection(); });
    connect(inspector_, &QAction::triggered, this,
            [this] { model_.setInspectorPresented(!model_.isInspectorPresented()); });

    connect(&AppSettings::store(), &SettingsStore::valueChanged, this, &WindowToolbar::settingChanged);
    for (const auto changed : {&DocumentModel::selectionChanged, &DocumentModel::visibleLumpsChanged,
                               &DocumentModel::containerChanged, &DocumentModel::exportProgressChanged})
        connect(&model_, changed, this, &WindowToolbar::updateExport);
    // The filter catches the toolbar's palette changes for updateIcons.
    toolbar_.installEventFilter(this);
    // Sets the initial checked segment and export state from the settings and the model.
    updateLayout();
    updateExport();
}

QWidget* WindowToolbar::makeLayoutSwitch() {
    auto* segments = new QWidget(&toolbar_);
    segments->setObjectName(QStringLiteral("browserLayout"));
    //: Toolbar: the name of the grid or list switch
    segments->setAccessibleName(tr("View"));
    //: Toolbar: tooltip of the grid or list switch
    segments->setToolTip(tr("Show as grid or list"));
    auto* layout = new QHBoxLayout(segments);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* group = new QButtonGroup(segments);
    // Exclusive, so checking one segment unchecks the other.
    group->setExclusive(true);
    const auto segment = [&](const QString& value, const QString& label) {
        auto* button = new QToolButton(segments);
        button->setObjectName(value);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setText(label);
        button->setAccessibleName(label);
        button->setToolTip(segments->toolTip());
        group->addButton(button);
        layout->addWidget(button);
        connect(button, &QToolButton::clicked, this,
                [value] { AppSettings::store().setValue(AppSettings::Keys::browserLayout, value); });
        return button;
    };
    //: Toolbar view switch
    grid_ = segment(gridLayout, tr("Grid"));
    //: Toolbar view switch
    list_ = segment(listLayout, tr("List"));
    return segments;
}

void WindowToolbar::settingChanged(const QString& key) {
    if (key == AppSettings::Keys::browserLayout) updateLayout();
    if (key == AppSettings::Keys::thumbnailSize) zoom_->setValue(AppSettings::thumbnailSize());
}

void WindowToolbar::updateLayout() {
    const bool list = AppSettings::browserLayout() == listLayout;
    grid_->setChecked(!list);
    list_->setChecked(list);
    // The size stays as it was for the grid's return.
    zoom_->setEnabled(!list);
}

void WindowToolbar::updateExport() {
    bool enabled = false;
    // The first mip texture in the selection decides: export is enabled only if no export runs. An
    // empty selection, or one without a mip texture, leaves it disabled.
    for (const auto& lump : model_.selectedLumps()) {
        if (!lump.payload().isMipTexture()) continue;
        enabled = model_.exportProgress() == nullptr;
        break;
    }
    export_->setEnabled(enabled);
}

void WindowToolbar::updateIcons() {
    const QColor colour = toolbar_.palette().color(QPalette::ButtonText);
    grid_->setIcon(SymbolIcon::make(gridSymbol, symbolPoints, colour));
    list_->setIcon(SymbolIcon::make(listSymbol, symbolPoints, colour));
    import_->setIcon(SymbolIcon::make(importSymbol, symbolPoints, colour));
    export_->setIcon(SymbolIcon::make(exportSymbol, symbolPoints, colour));
    inspector_->setIcon(SymbolIcon::make(inspectorSymbol, symbolPoints, colour));
}

void WindowToolbar::prepareIcons() {
    // No toolbar exists yet, so the application's palette is used. The icons made here are
    // dropped; only the symbols' cache keeps them.
    const QColor colour = QApplication::palette().color(QPalette::ButtonText);
    for (const QString& name : {gridSymbol, listSymbol, importSymbol, exportSymbol, inspectorSymbol})
        SymbolIcon::make(name, symbolPoints, colour);
    WADGammaButton::prepareIcon();
}

bool WindowToolbar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &toolbar_ && event->type() == QEvent::PaletteChange) updateIcons();
    // The base result is returned, so no event is consumed here.
    return QObject::eventFilter(watched, event);
}

} // namespace texelforge
