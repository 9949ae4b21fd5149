#pragma once
// Windows' models of walls for the contact-sheet tests, and a script of answers for the panels and alerts
// the contact-sheet flows open.

#include "ContactSheet/ContactSheetController.h"
#include "Document/DocumentModel.h"
#include "ModelFixtures.h"
#include "Style/Beep.h"
#include "UserInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace texelforge::test {

// What a panel or alert showed.
struct Shown {
    QString kind; // "panel", "alert", "print"
    QString text;
    QString informativeText;
};

struct ContactSheetTest : ModelTest {
    std::deque<std::function<void(QDialog&)>> answers;
    std::vector<Shown> shown;

    void SetUp() override {
        ModelTest::SetUp();
        clearSettings();
        ContactSheetController::setHooksForTesting({[this](QDialog& dialog) { answer(dialog); }, {}});
    }
    void TearDown() override {
        ContactSheetController::setHooksForTesting({});
        WorkQueues::userInitiated().waitForDone();
        QCoreApplication::processEvents();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(widget)) widget->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clearSettings();
        EXPECT_TRUE(answers.empty()) << answers.size() << " answers left";
        ModelTest::TearDown();
    }

    static void clearSettings() {
        for (const char* key :
             {"contactSheetOptions", "contactSheetGammaByFile", "contactSheetScreenGammaByFile"})
            AppSettings::store().remove(QString::fromLatin1(key));
    }

    void answer(QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog))
            shown.push_back({"alert", box->text(), box->informativeText()});
        else
            shown.push_back({"panel", dialog.windowTitle(), {}});
        if (answers.empty()) return;
        auto next = std::move(answers.front());
        answers.pop_front();
        next(dialog);
    }

    // The save panel ends with this location, typed into it; a file there is replaced when the panel asks.
    static std::function<void(QDialog&)> choose(const std::filesystem::path& location) {
        return [location](QDialog& dialog) {
            auto& panel = dynamic_cast<QFileDialog&>(dialog);
            // The panel's own question, not the panel, which may still be the active window when the wait
            // first looks (typing takes its time on a busy machine).
            if (std::filesystem::is_regular_file(location))
                whenDialogShows(
                    [](QDialog& question) {
                        if (QAbstractButton* yes = dialogButton(question, QStringLiteral("Yes")))
                            yes->click();
                    },
                    5000, &panel);
            typeIntoFileDialog(panel, QString::fromStdString(location.string()));
            EXPECT_FALSE(panel.isVisible()) << "the panel did not take " << location.string();
        };
    }
    // An alert ends with the button of this text.
    static std::function<void(QDialog&)> press(const QString& button) {
        return [button](QDialog& dialog) {
            auto& box = dynamic_cast<QMessageBox&>(dialog);
            for (QAbstractButton* candidate : box.buttons())
                if (candidate->text() == button) return candidate->click();
            ADD_FAILURE() << "no button " << button.toStdString();
            box.reject();
        };
    }
    static std::function<void(QDialog&)> cancelPanel() {
        return [](QDialog& dialog) {
            QAbstractButton* cancel = dialogButton(dialog, QStringLiteral("Cancel"));
            ASSERT_TRUE(cancel);
            click(*cancel);
        };
    }

    // Mip textures of four levels, each its own shade, plus an opaque lump at the end.
    static std::vector<radidu::Lump> walls(int count, std::int64_t side = 32) {
        std::vector<radidu::Lump> lumps;
        for (int i = 0; i < count; ++i)
            lumps.push_back(
                mipmapped("wall" + std::to_string(i), side, {static_cast<std::uint8_t>(16 + i % 200)}));
        lumps.push_back(opaque("palette", 768));
        return lumps;
    }

    // A window of walls with a file name (no file is there).
    std::unique_ptr<DocumentModel> window(std::vector<radidu::Lump> lumps,
                                          const std::string& name = "walls.wad") {
        auto made = model(std::move(lumps));
        if (!name.empty()) made->setFileURL(temp.path() / name);
        finishBackgroundWork();
        return made;
    }

    // Waits until the window's export or print has ended.
    static bool finished(DocumentModel& model) {
        return QTest::qWaitFor([&] { return model.exportProgress() == nullptr; }, 20000);
    }
};

} // namespace texelforge::test
