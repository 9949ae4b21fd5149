#pragma once
// The inspector column over a model of the test's own, shown in a host window beside a field that can
// take the focus away from it.

#include "ModelFixtures.h"

#include "Views/InspectorView.h"
#include "Views/LumpInspector.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QUndoStack>

#include <memory>

namespace texelforge::test {

// A texture with four levels of its own sizes, each level's pixels cycling through the indices.
inline radidu::Lump levels(const std::string& name, std::int64_t width, std::int64_t height,
                           std::vector<std::uint8_t> indices = {0}) {
    std::vector<radidu::IndexedImage> mips;
    for (std::int64_t level = 0; level < 4; ++level) {
        const std::int64_t w = std::max<std::int64_t>(width >> level, 1);
        const std::int64_t h = std::max<std::int64_t>(height >> level, 1);
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w * h));
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = indices[i % indices.size()];
        mips.emplace_back(w, h, std::move(pixels));
    }
    return radidu::Lump(radidu::UUID(), name, radidu::MipTexture(std::move(mips)));
}

inline radidu::Lump opaqueOfType(const std::string& name, std::uint8_t type, std::size_t byteCount) {
    return radidu::Lump(radidu::UUID(), name,
                        radidu::LumpPayload::opaque(type, std::vector<std::uint8_t>(byteCount, 7)));
}

struct InspectorTest : ModelTest {
    std::unique_ptr<DocumentModel> model_;
    std::unique_ptr<QUndoStack> undo;
    std::unique_ptr<QWidget> host;
    InspectorView* view = nullptr;
    QLineEdit* elsewhere = nullptr;

    void TearDown() override {
        host.reset();
        model_.reset();
        ModelTest::TearDown();
    }

    // The column over the lumps, 280 points wide, shown in an active window.
    DocumentModel& show(std::vector<radidu::Lump> lumps, const std::string& game = "quake") {
        model_ = model(std::move(lumps), game);
        undo = std::make_unique<QUndoStack>();
        model_->setUndoManager(undo.get());
        host = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(host.get());
        elsewhere = new QLineEdit(host.get());
        elsewhere->setObjectName(QStringLiteral("elsewhere"));
        layout->addWidget(elsewhere);
        view = new InspectorView(*model_, host.get());
        view->setFixedWidth(280);
        layout->addWidget(view);
        host->resize(480, 820);
        host->show();
        QApplication::setActiveWindow(host.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(host.get()));
        return *model_;
    }

    void select(const std::vector<radidu::Lump>& lumps) { model_->setSelection(ids(lumps)); }

    LumpInspector& inspector() {
        EXPECT_NE(view->lumpInspector(), nullptr);
        return *view->lumpInspector();
    }

    // Saves what the host shows once the widgets added meanwhile have been shown.
    void screenshot(const char* name) {
        QCoreApplication::processEvents();
        saveScreenshot(*host, QString::fromLatin1(name));
    }

    // Lets the render runs end and their results arrive.
    static void finishRendering() {
        finishBackgroundWork();
        QCoreApplication::sendPostedEvents();
    }
};

} // namespace texelforge::test
