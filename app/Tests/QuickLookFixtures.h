#pragma once
// A preview controller of its own over a settings store of its own, with document models made in code
// and the system beep counted.

#include "Document/DocumentModel.h"
#include "Document/OpenDocuments.h"
#include "ModelFixtures.h"
#include "Preview/QuickLookController.h"
#include "Preview/QuickLookPanel.h"
#include "Style/Beep.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace texelforge::test {

struct QuickLookTest : ModelTest {
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<QuickLookController> controller;
    OpenDocuments openDocuments;
    std::vector<std::unique_ptr<DocumentModel>> models;
    int beeps = 0;

    void SetUp() override {
        ModelTest::SetUp();
        Beep::setHook([this] { ++beeps; });
        store = makeStore(temp.path());
        makeController();
    }
    void TearDown() override {
        controller.reset();
        models.clear();
        Beep::setHook({});
        ModelTest::TearDown();
    }

    // A new controller over the same store, as the next launch makes it.
    QuickLookController& makeController() {
        controller.reset();
        controller = std::make_unique<QuickLookController>(*store);
        controller->setOpenDocuments(&openDocuments);
        return *controller;
    }

    // A registered model of the lumps in that game.
    DocumentModel& add(std::vector<radidu::Lump> lumps, const std::string& game = "quake") {
        models.push_back(model(std::move(lumps), game));
        openDocuments.registerModel(*models.back());
        return *models.back();
    }

    static const radidu::Lump& named(const DocumentModel& model, const std::string& name) {
        for (const auto& lump : model.container().lumps) {
            if (lump.name() == name) return lump;
        }
        throw std::runtime_error("no lump named " + name);
    }

    static void select(DocumentModel& model, const std::string& name) {
        model.setSelection({named(model, name).id()});
    }

    // The name of the controller's lump; "" without one.
    std::string shown() const { return controller->lump() ? controller->lump()->name() : std::string(); }
    std::string displayed() const {
        const auto lump = controller->displayedLump();
        return lump ? lump->name() : std::string();
    }
};

} // namespace texelforge::test
