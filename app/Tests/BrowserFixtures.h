#pragma once
// A document model shown in a grid browser on the offscreen platform, with the system beep and the
// preview panel replaced by recorders.

#include "Browser/PreviewConnection.h"
#include "Grid/TextureGridView.h"
#include "ModelFixtures.h"
#include "Style/Beep.h"

#include <QKeyEvent>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace texelforge::test {

// Records what the browsers ask of the preview panel.
struct RecordingPreview : PreviewConnection {
    bool visible = false;
    std::vector<std::string> calls;

    bool isPanelVisible() const override { return visible; }
    void closePanel() override {
        calls.push_back("close");
        visible = false;
    }
    void show(DocumentModel&) override {
        calls.push_back("show");
        visible = true;
    }
    void documentWindowBecameKey(DocumentModel&, QWidget& window) override {
        calls.push_back("key " + window.objectName().toStdString());
    }
    void documentWindowWillClose(DocumentModel&) override { calls.push_back("close window"); }
};

// A grid that draws for a screen of two device pixels per point, wherever it is.
struct SharpGrid : TextureGridView {
    using TextureGridView::TextureGridView;
    qreal devicePixelScale() const override { return 2; }
};

struct BrowserTest : ModelTest {
    QUndoStack undo;
    std::unique_ptr<DocumentModel> documentModel;
    std::unique_ptr<TextureGridView> grid;
    RecordingPreview preview;
    int beeps = 0;

    void SetUp() override {
        Beep::setHook([this] { ++beeps; });
        PreviewConnection::setShared(&preview);
    }
    void TearDown() override {
        grid.reset();
        documentModel.reset();
        PreviewConnection::setShared(nullptr);
        Beep::setHook({});
        AppSettings::store().remove(AppSettings::Keys::thumbnailSize);
        ModelTest::TearDown();
    }

    // The model of these lumps shown in a grid of the given size; waits until it is on screen.
    DocumentModel& show(std::vector<radidu::Lump> lumps, QSize size = {640, 480}) {
        documentModel = model(std::move(lumps));
        documentModel->setUndoManager(&undo);
        grid = std::make_unique<SharpGrid>(*documentModel);
        grid->resize(size);
        grid->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        settle();
        return *documentModel;
    }

    // Lets the grid follow the model and every thumbnail answer arrive.
    void settle() {
        QCoreApplication::processEvents();
        grid->updateFromModel();
        EXPECT_TRUE(QTest::qWaitFor([this] { return grid->pendingThumbnails() == 0; }, 5000));
        QCoreApplication::processEvents();
    }

    // The lump of the model's container with this name.
    radidu::Lump named(const std::string& name) const {
        for (const auto& lump : documentModel->container().lumps) {
            if (lump.name() == name) return lump;
        }
        ADD_FAILURE() << "no lump " << name;
        return documentModel->container().lumps.front();
    }

    std::vector<std::string> selectedNames() const {
        std::vector<std::string> result;
        for (const auto& lump : documentModel->selectedLumps())
            result.push_back(lump.name());
        return result;
    }

    // The names of the rows the grid shows selected, in row order.
    std::vector<std::string> gridSelection() const {
        std::vector<int> rows;
        for (const QModelIndex& index : grid->selectionModel()->selectedIndexes())
            rows.push_back(index.row());
        std::sort(rows.begin(), rows.end());
        std::vector<std::string> result;
        for (const int row : rows)
            result.push_back(grid->lumpsModel().lump(row)->name());
        return result;
    }
};

// One key press as the view gets it.
inline QKeyEvent key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    return QKeyEvent(QEvent::KeyPress, code, modifiers, text);
}

// The same, kept in a table.
struct KeyPress {
    int code;
    Qt::KeyboardModifiers modifiers;
    QString text;
    QKeyEvent event() const { return key(code, modifiers, text); }
};

} // namespace texelforge::test
