#pragma once
// WADs, pictures and a scripted answer about open windows for the tests of the window-less actions.

#include "ImportFixtures.h"
#include "ModelFixtures.h"
#include "Shortcuts/DocumentStates.h"
#include "Shortcuts/ShortcutActions.h"
#include "Support/AppSettings.h"
#include "TestSupport.h"
#include "WADFixtures.h"

#include "RADIdu/Formats/FormatRegistry.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace texelforge::test {

// Answers from a list, one per question, then the last one again; counts the questions.
class ScriptedStates : public DocumentStates {
public:
    explicit ScriptedStates(std::deque<State> answers) : answers_(std::move(answers)) {}
    State state(const std::filesystem::path& file) override {
        asked.push_back(file);
        if (answers_.size() > 1) {
            const auto answer = answers_.front();
            answers_.pop_front();
            return answer;
        }
        return answers_.empty() ? State::notOpen : answers_.front();
    }
    std::vector<std::filesystem::path> asked;

private:
    std::deque<State> answers_;
};

// The stored bytes of each lump of a WAD file, by name.
inline std::vector<std::vector<std::uint8_t>> lumpBytes(const std::filesystem::path& file) {
    const auto container = radidu::FormatRegistry::standard().read(readFile(file));
    std::vector<std::vector<std::uint8_t>> result;
    for (const auto& lump : container.lumps)
        result.push_back(lump.originalEntry()->slice.data(lump.name()));
    return result;
}

inline radidu::TextureContainer readWAD(const std::filesystem::path& file) {
    return radidu::FormatRegistry::standard().read(readFile(file));
}

struct ShortcutTest : ::testing::Test {
    TempFolder temp;

    void TearDown() override {
        settle();
        for (const char* key : {"gameByFile", "defaultImportOptions", "defaultGame"})
            AppSettings::store().remove(QString::fromLatin1(key));
    }

    std::filesystem::path quakeWAD(const std::string& name, std::vector<radidu::Lump> lumps) {
        const auto path = temp / name;
        writeWAD(path, radidu::TextureContainer(std::move(lumps), "wad2", "quake"));
        return path;
    }
};

} // namespace texelforge::test
