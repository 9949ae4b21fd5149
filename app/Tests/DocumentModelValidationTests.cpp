/*
 * These tests check that the document model's validation ends with the same findings as a full
 * Validator run over every lump's facts, whether the model checks the lumps at once or in
 * background batches. The fixture builds lumps that raise many kinds of finding. It prints each
 * finding into a per-lump multiset so that order does not matter, and it edits containers by
 * renaming or repainting their first lumps. The tests call refreshDerived, replaceContainer,
 * setProfile and finishBackgroundWork in turn. They then check isValidated, isValidating, the
 * emitted signals, and how many "validate_end" messages the performance log records.
 */
#include "Document/DocumentModel.h"
#include "LogCapture.h"
#include "ModelFixtures.h"
#include "Support/PerformanceLog.h"
#include "WADFixtures.h"

#include "RADIdu/Formats/FormatRegistry.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <sstream>

using namespace texelforge;
using radidu::Issue;
using test::finishBackgroundWork;
using test::ModelTest;
using test::texture;

namespace {

// The logging category whose debug output RecordingOn switches on and whose messages validateEnds
// counts.
constexpr const char* performanceCategory = "org.texelforge.Texelforge.Performance";

struct DocumentModelValidationTests : ModelTest {
    // Lumps with something for every kind of finding the window shows: names, sizes, duplicates,
    // animations and stored types.
    static std::vector<radidu::Lump> troubledLumps(int count) {
        std::vector<radidu::Lump> lumps;
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            // Cycles through nine shapes, so any count of nine or more has every shape. With count
            // 8 the long-name case is left out. For example, count 9 gives wall0, WALLDUP,
            // walldup, sky3, odd4, +0lava, +2lava, typed7 and averyveryverylongname8.
            switch (i % 9) {
            case 0:
                lumps.push_back(texture("wall" + n, 16, 16));
                break;
            case 1:
                // WALLDUP and walldup differ only by case, like the WALL and wall pair that the
                // inspector test expects to give a duplicate-name finding.
                lumps.push_back(texture("WALLDUP", 16, 16));
                break;
            case 2:
                lumps.push_back(texture("walldup", 16, 16));
                break;
            case 3:
                lumps.push_back(texture("sky" + n, 16, 16));
                break;
            case 4:
                // A 20×16 texture, whose width is no multiple of 16, as the inspector test's
                // sizeNotMultiple(20, 16, 16) shows for the same size.
                lumps.push_back(texture("odd" + n, 20, 16));
                break;
            case 5:
                lumps.push_back(texture("+0lava", 16, 16));
                break;
            case 6:
                lumps.push_back(texture("+2lava", 16, 16));
                break;
            case 7: {
                auto typed = texture("typed" + n, 16, 16);
                // Only the stored type differs from a plain texture, so any extra finding for this
                // lump comes from that value.
                typed.setStoredTextureType(0x40);
                lumps.push_back(std::move(typed));
                break;
            }
            default:
                lumps.push_back(texture("averyveryverylongname" + n, 16, 16));
                break;
            }
        }
        return lumps;
    }

    // Findings per lump, in a canonical order: the window appends duplicate-name findings after a lump's
    // own, while the validator's full run puts them among them.
    static std::map<radidu::UUID, std::multiset<std::string>>
    normalized(const DocumentModel::IssueMap& issues) {
        // Lumps without findings get no key here, so an empty result stands for a document with no
        // findings at all.
        std::map<radidu::UUID, std::multiset<std::string>> result;
        for (const auto& [id, list] : issues) {
            for (const auto& issue : list) {
                std::ostringstream text;
                // Each finding is compared by its printed text, and the multiset keeps repeated
                // findings as separate entries.
                text << issue;
                result[id].insert(text.str());
            }
        }
        return result;
    }

    // The reference result: the facts of every lump in container order, handed to a Validator
    // bound to the model's current profile.
    static DocumentModel::IssueMap fullValidation(const DocumentModel& model) {
        std::vector<radidu::LumpFacts> facts;
        for (const auto& lump : model.container().lumps)
            facts.push_back(lump.facts());
        return radidu::Validator(model.profilePointer()).attentionIssues(facts);
    }

    // The findings that need the other lumps: duplicate names and animations.
    static DocumentModel::IssueMap containerFindings(const DocumentModel::IssueMap& issues) {
        DocumentModel::IssueMap result;
        for (const auto& [id, list] : issues) {
            for (const auto& issue : list) {
                // Filters by the kind's position in the variant: DuplicateName plus positions 6 to
                // 10 inclusive. Lumps left with none of these get no entry.
                const std::size_t kind = issue.kind.position();
                if (issue.kind.as<Issue::Kind::DuplicateName>() || (kind >= 6 && kind <= 10))
                    result[id].push_back(issue);
            }
        }
        return result;
    }

    // Takes the container by value and changes its first count lumps; count must not exceed the
    // number of lumps.
    static radidu::TextureContainer edited(radidu::TextureContainer container, int count, bool rename) {
        for (int i = 0; i < count; ++i) {
            auto& lump = container.lumps[static_cast<std::size_t>(i)];
            if (rename)
                lump.setName(lump.name() == "WALLDUP" ? "wallfree" : "x" + lump.name());
            else
                lump = test::repainted(lump, {static_cast<std::uint8_t>(i + 1)});
        }
        return container;
    }
};

// Scoped switch for the performance category's debug output. The destructor sets empty filter
// rules, which drops every rule, not only this one.
struct RecordingOn {
    RecordingOn() { QLoggingCategory::setFilterRules(QString(performanceCategory) + ".debug=true"); }
    ~RecordingOn() { QLoggingCategory::setFilterRules(QString()); }
};

// One "validate_end" message is counted per validation run that the model logs.
std::int64_t validateEnds(const test::LogCapture& capture) {
    const auto messages = capture.messages();
    return std::count_if(messages.begin(), messages.end(),
                         [](const auto& message) { return message.second.contains("validate_end"); });
}

} // namespace

TEST_F(DocumentModelValidationTests, FewAndManyChangedLumpsEndWithTheFindingsOfAFullValidation) {
    // The counts 8, 9 and 30 straddle the point these tests expect: eight lumps finish inside
    // refreshDerived, while nine and thirty leave a batch running.
    for (const int count : {8, 9, 30}) {
        auto model = this->model(troubledLumps(count));
        // Computed before the refresh, from the same container the model validates.
        const auto full = fullValidation(*model);
        model->refreshDerived(true);
        if (count <= 8) {
            EXPECT_TRUE(model->isValidated()) << count;
            EXPECT_FALSE(model->isValidating()) << count;
        } else {
            // Meanwhile each lump shows what the other lumps tell about it.
            EXPECT_FALSE(model->isValidated()) << count;
            EXPECT_TRUE(model->isValidating()) << count;
            // Before the batch ends, each lump already carries the findings that depend on the
            // other lumps, and nothing more.
            EXPECT_EQ(normalized(model->issues()), normalized(containerFindings(full))) << count;
            finishBackgroundWork();
            EXPECT_TRUE(model->isValidated()) << count;
        }
        EXPECT_EQ(normalized(model->issues()), normalized(full)) << count;

        // A few edited lumps are validated at once, many in the background; validated stays true.
        for (const auto& [changed, rename] : {std::pair{3, true}, std::pair{count, false}}) {
            const auto before = model->container();
            model->replaceContainer(edited(before, changed, rename), before, "Edit");
            EXPECT_EQ(model->isValidating(), changed > 8) << count << " " << changed;
            // An edit never takes the validated state back, even while its batch runs.
            EXPECT_TRUE(model->isValidated());
            finishBackgroundWork();
            EXPECT_EQ(normalized(model->issues()), normalized(fullValidation(*model)))
                << count << " " << changed;
        }
    }
}

// With zero lumps, refreshDerived(true) finishes validation within the call.
TEST_F(DocumentModelValidationTests, AnEmptyWADIsValidatedAtOnceAndARepeatedRefreshTellsNobody) {
    RecordingOn recording;
    test::LogCapture capture(performanceCategory);
    auto model = this->model({});
    EXPECT_FALSE(model->isValidated()) << "nothing is validated before the window asks";
    QSignalSpy validated(model.get(), &DocumentModel::validatedChanged);
    QSignalSpy issues(model.get(), &DocumentModel::issuesChanged);

    model->refreshDerived(true);
    EXPECT_TRUE(model->isValidated());
    EXPECT_TRUE(model->issues().empty());
    // Exactly one validatedChanged and one logged run for the first validation.
    EXPECT_EQ(validated.count(), 1);
    EXPECT_EQ(validateEnds(capture), 1);

    const auto version = model->issuesVersion();
    // A later refresh raises issuesVersion by exactly one. It emits no issuesChanged and logs no
    // further validation run.
    model->refreshDerived(false);
    EXPECT_EQ(model->issuesVersion(), version + 1) << "validated: every rebuild refreshes the findings";
    EXPECT_EQ(issues.count(), 0);
    EXPECT_EQ(validateEnds(capture), 1);
}

TEST_F(DocumentModelValidationTests, ABatchMadeForAnotherGameIsDropped) {
    RecordingOn recording;
    test::LogCapture capture(performanceCategory);
    // Quake expects skies of 256×128; Half-Life expects no size.
    std::vector<radidu::Lump> skies;
    // Nine lumps, enough that the repaint below runs as a batch.
    for (int i = 0; i < 9; ++i)
        skies.push_back(texture("sky" + std::to_string(i), 16, 16));
    auto model = this->model(skies);
    model->refreshDerived(true);
    finishBackgroundWork();
    // Under the model's starting profile, each of the nine 16×16 skies gets findings.
    ASSERT_EQ(model->issues().size(), 9u);
    EXPECT_EQ(validateEnds(capture), 1);

    const auto before = model->container();
    // Repainting all nine starts a background batch under the old profile.
    model->replaceContainer(edited(before, 9, false), before, "Repaint");
    ASSERT_TRUE(model->isValidating());
    const auto generation = model->profileGeneration();
    // Switching the profile while that batch runs bumps profileGeneration by one and clears the
    // validated state.
    model->setProfile(radidu::GameProfileRegistry::standard().resolve("halflife"));
    EXPECT_EQ(model->profileGeneration(), generation + 1);
    EXPECT_FALSE(model->isValidated());

    finishBackgroundWork();
    EXPECT_TRUE(model->isValidated());
    // The finished state must hold no findings, because the new profile gives none for these
    // skies. One more run is logged, for a total of two.
    EXPECT_TRUE(model->issues().empty()) << "Quake's findings were applied under Half-Life";
    EXPECT_EQ(validateEnds(capture), 2);
}

TEST_F(DocumentModelValidationTests, ALumpEditedWhileItsBatchRunsKeepsItsNewFindings) {
    auto model = this->model(troubledLumps(9));
    model->refreshDerived(true);
    ASSERT_TRUE(model->isValidating());
    const auto before = model->container();
    auto renamed = before;
    // Renamed while the first batch still runs, to a name long enough to raise a finding of its
    // own.
    renamed.lumps[0].setName("averyveryverylongname");
    model->replaceContainer(renamed, before, "Rename Texture");
    finishBackgroundWork();
    EXPECT_TRUE(model->isValidated());
    // The lump's new name decides its findings, not the name the running batch saw.
    EXPECT_EQ(normalized(model->issues()), normalized(fullValidation(*model)));
    EXPECT_TRUE(model->issues().contains(renamed.lumps[0].id()));
}

TEST_F(DocumentModelValidationTests, ABatchEndingAfterItsLumpsMovedOntoASavedFileStillApplies) {
    auto start = test::textures(12, "wad2", "quake");
    // test::textures names its lumps TEX0 onward, so tex1 clashes by case with TEX1. The test
    // expects exactly two lumps with findings from this.
    start.lumps[0].setName("tex1");
    auto model = this->model(start.lumps);
    model->refreshDerived(true);
    ASSERT_TRUE(model->isValidating());

    // Saved while the batch runs: the same lumps, now reading from the new file.
    const auto& registry = radidu::FormatRegistry::standard();
    // Writes the container and reads it back, then rebases it so that each lump, found by id,
    // reads from the written data. The ASSERT below stops the test if rebasing gives nothing.
    const auto rebased = model->container().rebased(registry.read(registry.write(model->container())));
    ASSERT_TRUE(rebased);
    auto moved = model->container();
    for (auto& lump : moved.lumps)
        lump = rebased->at(lump.id());
    // Same ids and contents, so no new batch starts: the running one already covers these lumps.
    model->replaceContainerOutsideUndo(moved);
    EXPECT_TRUE(model->isValidating()) << "the running batch already covers these lumps";

    finishBackgroundWork();
    EXPECT_FALSE(model->isValidating());
    EXPECT_TRUE(model->isValidated());
    EXPECT_EQ(normalized(model->issues()), normalized(fullValidation(*model)));
    EXPECT_EQ(model->issues().size(), 2u);
    // The findings are kept for the lumps as they are now.
    model->refreshDerived(true);
    EXPECT_FALSE(model->isValidating());
}

TEST_F(DocumentModelValidationTests, WaitingForValidationWaitsForBatchesStartedMeanwhile) {
    auto model = this->model(troubledLumps(9));
    int finished = 0;
    // With no validation running, the callback fires within the call.
    model->validationFinished([&finished] { ++finished; });
    EXPECT_EQ(finished, 1) << "nothing runs: at once";

    model->refreshDerived(true);
    model->validationFinished([&finished] { ++finished; });
    // The first batch's work is done here, but its result waits in the event queue.
    WorkQueues::userInitiated().waitForDone();
    // A second batch starts before the first one's result is applied, and is held until it is.
    test::HeldPool held;
    const auto before = model->container();
    model->replaceContainer(edited(before, 9, false), before, "Repaint");
    // Applying the first result does not call the waiter, because the second batch is still held.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(model->isValidating());
    held.release();
    // Once the held batch finishes, the waiter fires exactly once more.
    finishBackgroundWork();
    EXPECT_EQ(finished, 2);
}

TEST_F(DocumentModelValidationTests, TheInspectorListsErrorsThenWarningsThenTheFullbrightFinding) {
    auto model = this->model({texture("WALL", 20, 16, {1, 240}), texture("wall", 16, 16)});
    model->refreshDerived(true);
    const auto id = model->container().lumps[0].id();
    model->setSelection({id});
    // Order expected for the selected lump: the size error, then the duplicate warning, then the
    // fullbright finding.
    EXPECT_EQ(model->issuesShown(id), (std::vector<Issue>{Issue(Issue::Kind::sizeNotMultiple(20, 16, 16)),
                                                          Issue(Issue::Kind::duplicateName("WALL")),
                                                          Issue(Issue::Kind::fullbrightPixels(160))}));
    // A null UUID matches no lump and shows nothing.
    EXPECT_TRUE(model->issuesShown(radidu::UUID()).empty());
}
