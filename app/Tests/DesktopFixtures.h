#pragma once
// A desktop of the test's own for the level-editor tests: XDG variables pointing at a temporary tree of
// applications folders and MIME lists (restored afterwards), the map panels answered from a script and the
// editor's alerts recorded.

#include "Maps/FilePanel.h"
#include "Maps/MapEditor.h"
#include "Support/AppSettings.h"
#include "TestSupport.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace texelforge::test {

namespace fs = std::filesystem;

inline const char* const desktopVariables[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
                                 "XDG_CURRENT_DESKTOP"};

// A desktop of our own: the test's applications folders and MIME lists, nothing of the system's.
struct FakeDesktop : ::testing::Test {
    TempFolder temp;
    std::map<std::string, std::optional<QByteArray>> saved;
    std::deque<std::vector<fs::path>> answers;
    std::vector<FilePanel::Question> questions;
    std::vector<QString> alerts;

    fs::path data() const { return temp / "data"; }
    fs::path system() const { return temp / "system"; }
    fs::path config() const { return temp / "config"; }

    void SetUp() override {
        for (const char* variable : desktopVariables)
            saved[variable] = qEnvironmentVariableIsSet(variable) ? std::optional(qgetenv(variable)) : std::nullopt;
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data().string()));
        qputenv("XDG_DATA_DIRS", QByteArray::fromStdString(system().string()));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config().string()));
        qputenv("XDG_CONFIG_DIRS", QByteArray::fromStdString((temp / "etc").string()));
        qputenv("XDG_CURRENT_DESKTOP", "Fake:Other");
        for (const auto& folder : {data() / "applications", system() / "applications", config()})
            fs::create_directories(folder);
        FilePanel::set([this](const FilePanel::Question& question) {
            questions.push_back(question);
            if (answers.empty()) {
                ADD_FAILURE() << "a panel the test did not expect";
                return std::vector<fs::path>();
            }
            auto answer = answers.front();
            answers.pop_front();
            return answer;
        });
        MapEditor::setAlert([this](const QString& text, const QString& informative) {
            alerts.push_back(text + " / " + informative);
        });
    }
    void TearDown() override {
        for (const auto& [variable, value] : saved) {
            if (value)
                qputenv(variable.c_str(), *value);
            else
                qunsetenv(variable.c_str());
        }
        FilePanel::set({});
        MapEditor::setAlert({});
        AppSettings::store().remove(MapEditor::settingKey);
    }

    static fs::path write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        writeFile(path, text);
        return path;
    }

    fs::path entry(const fs::path& folder, const std::string& file, const std::string& name,
                   const std::string& mimeTypes, const std::string& exec = "editor %f",
                   const std::string& more = {}) {
        return write(folder / file, "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec +
                                        "\nMimeType=" + mimeTypes + "\n" + more);
    }

    // The editors of the tests: one that claims map files by our MIME type, and a text editor.
    fs::path trenchBroom() {
        return entry(data() / "applications", "trenchbroom.desktop", "TrenchBroom", "text/x-texelforge-map;");
    }
    fs::path textEditor() {
        return entry(system() / "applications", "texteditor.desktop", "Text Editor", "text/plain;");
    }
    void defaults(const std::string& lines) {
        write(config() / "mimeapps.list", "[Default Applications]\n" + lines);
    }
};


} // namespace texelforge::test
