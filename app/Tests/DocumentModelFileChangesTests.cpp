#include "Document/DocumentController.h"
#include "Document/DocumentModel.h"
#include "ModelFixtures.h"
#include "TestSupport.h"
#include "WADFixtures.h"

#include "RADIdu/Binary/FileSource.h"
#include "RADIdu/Formats/FormatRegistry.h"

#include <QSignalSpy>
#include <QTest>
#include <QUndoCommand>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <fstream>

using namespace texelforge;
using radidu::FileSource;
using radidu::TextureContainer;
using Result = DocumentModel::FileCheckResult;
namespace fs = std::filesystem;

namespace {

// How the byte source binds: to a private copy standing in for a clone, or not at all (ext4, tmpfs).
enum class Binding { clone, noClone };

std::string bindingName(const ::testing::TestParamInfo<Binding>& info) {
    return info.param == Binding::clone ? "Clone" : "NoClone";
}

// An undo step the model has already applied.
class Step : public QUndoCommand {
public:
    Step() : QUndoCommand(QStringLiteral("Edit")) {}
    void undo() override {}
    void redo() override {}
};

std::vector<Result> results(const QSignalSpy& spy) {
    std::vector<Result> out;
    for (const auto& arguments : spy)
        out.push_back(arguments.at(0).value<Result>());
    return out;
}

// What a save of the container writes: reads every byte the lumps hold.
radidu::FormatRegistry::Bytes bytesOf(const TextureContainer& container) {
    return radidu::FormatRegistry::standard().write(container);
}

TextureContainer renamedFirst(TextureContainer container, const std::string& name = "EDITED") {
    container.lumps.front().setName(name);
    return container;
}

std::shared_ptr<FileSource> sourceOf(const radidu::Lump& lump) {
    return lump.originalEntry() ? lump.originalEntry()->slice.source() : nullptr;
}

struct FileChangesTest : test::ModelTest {
    DocumentController controller;
    QUndoStack undo;

    void SetUp() override {
        fs::create_directory(temp / "tmp");
        controller.setTemporaryFolder(temp / "tmp");
        WADDocument::resetSlotsForTesting();
    }
    void TearDown() override {
        FileSource::setCloneMaker({});
        WADDocument::resetSlotsForTesting();
        WorkQueues::utility().waitForDone();
        QCoreApplication::sendPostedEvents();
        for (const char* key : {"mapsByFile", "gameByFile"})
            AppSettings::store().remove(QString::fromLatin1(key));
        test::ModelTest::TearDown();
    }

    void bindWith(Binding binding) {
        if (binding == Binding::clone)
            FileSource::setCloneMaker(&FileSource::copyClone);
        else
            FileSource::setCloneMaker([](const fs::path&) { return -1; });
    }

    fs::path wad(const std::string& name, int count = 3, int seed = 1) {
        const auto path = temp / name;
        test::writeWAD(path, test::textures(count, "wad3", "halflife", 16, seed));
        return path;
    }

    // Another program's save: a new file renamed over the old one.
    void replaceByRename(const fs::path& file, int count, int seed) {
        const auto beside = file.parent_path() / ".other.tmp";
        test::writeWAD(beside, test::textures(count, "wad3", "halflife", 16, seed));
        fs::rename(beside, file);
    }
    // Another program writing over the same file.
    void rewriteInPlace(const fs::path& file, int count, int seed) {
        const auto bytes =
            radidu::FormatRegistry::standard().write(test::textures(count, "wad3", "halflife", 16, seed));
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // The window of an opened file, given its URL as the window does when it is first shown.
    std::unique_ptr<DocumentModel> open(const fs::path& file) {
        auto model = std::make_unique<DocumentModel>(controller.openDocument(file));
        model->setUndoManager(&undo);
        model->setFileURL(file);
        return model;
    }

    // An undoable edit: the first texture renamed.
    void edit(DocumentModel& model, const std::string& name = "EDITED") {
        const TextureContainer next = renamedFirst(model.container(), name);
        model.setContainer(next);
        model.document()->setStorage(next);
        model.refreshDerived(false);
        undo.push(new Step);
    }

    // Waits until a check has found `result`.
    static void waitFor(const QSignalSpy& spy, Result result) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::ranges::count(results(spy), result) > 0; }, 5000))
            << "waiting for result " << static_cast<int>(result);
    }
    static void settle(const DocumentModel& model) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !model.isCheckingFile(); }, 5000));
    }
};

struct BindingTest : FileChangesTest, ::testing::WithParamInterface<Binding> {
    void SetUp() override {
        FileChangesTest::SetUp();
        bindWith(GetParam());
    }
    bool boundToClone() const { return GetParam() == Binding::clone; }
};

} // namespace

// Own saves

TEST_P(BindingTest, AnOwnSaveMovesTheUnchangedLumpsOntoTheNewFileKeepingTheirIdentities) {
    const auto file = wad("a.wad");
    const auto model = open(file);
    QSignalSpy checks(model.get(), &DocumentModel::fileChecked);
    // Bound (or, without a clone, known to hold the file's bytes) at open: nothing to check.
    EXPECT_FALSE(model->isCheckingFile());

    edit(*model);
    const auto opened = sourceOf(model->container().lumps[1]);
    const auto before = model->container();
    EXPECT_TRUE(model->hasUnsavedChanges());
    controller.save(model->document());
    // Edited after the save, before its check: stays as it is.
    TextureContainer later = model->container();
    later.lumps[2].setName("LATER");
    model->setContainer(later);
    model->document()->setStorage(later);

    waitFor(checks, Result::movedOntoSave);
    const auto& lumps = model->container().lumps;
    EXPECT_EQ(test::ids(lumps), test::ids(before.lumps));
    EXPECT_EQ(test::names(lumps), (std::vector<std::string>{"EDITED", "TEX1", "LATER"}));
    // The renamed lump was written and read back: it now has an entry to be written back byte for byte.
    for (const std::size_t moved : {0, 1}) {
        const auto source = sourceOf(lumps[moved]);
        ASSERT_NE(source, nullptr) << moved;
        EXPECT_NE(source, opened);
        EXPECT_EQ(source->isBoundToFile(), boundToClone());
        EXPECT_FALSE(source->isPending());
    }
    EXPECT_TRUE(lumps[0].hasSameContent(before.lumps[0]));
    EXPECT_EQ(lumps[2], later.lumps[2]);
    EXPECT_EQ(undo.count(), 1);

    // Only the later edit is unsaved; without it the window matches the file.
    EXPECT_TRUE(model->hasUnsavedChanges());
    TextureContainer back = model->container();
    back.lumps[2] = before.lumps[2];
    model->setContainer(back);
    EXPECT_FALSE(model->hasUnsavedChanges());
    EXPECT_EQ(model->document()->savedContainer(), back);

    // The save found again, at the same place, changes nothing.
    const auto count = checks.size();
    model->fileMayHaveChanged();
    settle(*model);
    EXPECT_EQ(results(checks).at(static_cast<std::size_t>(count)), Result::unchanged);
}

// Changes by someone else

TEST_P(BindingTest, AForeignChangeReloadsWithoutEditsAndIsIgnoredWithThem) {
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "edited" : "not edited");
        undo.clear();
        const auto file = wad(edited ? "edited.wad" : "clean.wad");
        const auto model = open(file);
        QSignalSpy checks(model.get(), &DocumentModel::fileChecked);
        if (edited)
            edit(*model);
        else
            undo.push(new Step); // history that leaves nothing unsaved
        const auto before = model->container();

        replaceByRename(file, 5, 9);
        waitFor(checks, edited ? Result::keptEdits : Result::reloaded);
        if (edited) {
            EXPECT_EQ(model->container(), before);
            EXPECT_EQ(undo.count(), 1);
            EXPECT_TRUE(model->hasUnsavedChanges());
            continue;
        }
        const auto& lumps = model->container().lumps;
        ASSERT_EQ(lumps.size(), 5u);
        EXPECT_EQ(bytesOf(model->container()), bytesOf(test::textures(5, "wad3", "halflife", 16, 9)));
        for (const auto& lump : lumps)
            EXPECT_FALSE(test::ids(before.lumps).contains(lump.id()));
        EXPECT_EQ(undo.count(), 0);
        EXPECT_FALSE(model->hasUnsavedChanges());
        EXPECT_EQ(model->document()->snapshot(), model->container());
        EXPECT_EQ(sourceOf(lumps[0])->isBoundToFile(), boundToClone());
    }
}

TEST_P(BindingTest, AnEditMadeWhileTheChangedFileIsReadIsKept) {
    const auto file = wad("a.wad");
    const auto model = open(file);
    QSignalSpy checks(model.get(), &DocumentModel::fileChecked);
    replaceByRename(file, 4, 5);

    // The reload binds what it read; the user edits just then, on the main thread.
    bool edited = false;
    FileSource::setCloneMaker([&](const fs::path& path) {
        QMetaObject::invokeMethod(
            model.get(),
            [&] {
                edit(*model);
                edited = true;
            },
            Qt::BlockingQueuedConnection);
        return boundToClone() ? FileSource::copyClone(path) : -1;
    });
    model->fileMayHaveChanged();
    waitFor(checks, Result::keptEdits);
    EXPECT_TRUE(edited);
    EXPECT_EQ(test::names(model->container().lumps), (std::vector<std::string>{"EDITED", "TEX1", "TEX2"}));
    EXPECT_EQ(undo.count(), 1);
}

TEST_P(BindingTest, AFileThatCouldNotBeBoundAtOpenIsCheckedAtOnceAndChecksNeverOverlap) {
    const auto file = wad("a.wad");
    auto document = std::make_shared<WADDocument>(WADDocument::ReadConfiguration{file, temp / "tmp"});
    rewriteInPlace(file, 2, 7); // changed between reading and binding
    document->bindFile(file);
    ASSERT_FALSE(document->boundAtOpen());

    DocumentModel model(document);
    model.setUndoManager(&undo);
    QSignalSpy checks(&model, &DocumentModel::fileChecked);
    model.setFileURL(file);
    EXPECT_TRUE(model.isCheckingFile());
    // Asked for before the first has decided: it runs after it, and finds what the first reloaded.
    model.fileMayHaveChanged();
    settle(model);
    EXPECT_EQ(results(checks), (std::vector<Result>{Result::reloaded, Result::unchanged}));
    EXPECT_EQ(bytesOf(model.container()), bytesOf(test::textures(2, "wad3", "halflife", 16, 7)));
    EXPECT_EQ(sourceOf(model.container().lumps[0])->isBoundToFile(), boundToClone());
}

// Moves, touches and destructive changes

TEST_P(BindingTest, TheSameContentAtAnotherPlaceIsOnlyRemembered) {
    const auto file = wad("a.wad");
    const auto model = open(file);
    QSignalSpy checks(model.get(), &DocumentModel::fileChecked);
    const auto before = model->container();

    // Touched: the same bytes written again.
    rewriteInPlace(file, 3, 1);
    model->fileMayHaveChanged();
    settle(*model);
    // Renamed, and the window told its new place.
    const auto moved = temp / "b.wad";
    fs::rename(file, moved);
    model->setFileURL(moved);
    settle(*model);
    model->fileMayHaveChanged();
    settle(*model);

    const auto found = results(checks);
    EXPECT_EQ(std::ranges::count(found, Result::placeRemembered), 1);
    for (const auto result : found)
        EXPECT_TRUE(result == Result::unchanged || result == Result::placeRemembered)
            << static_cast<int>(result);
    EXPECT_EQ(found.back(), Result::unchanged);
    EXPECT_EQ(model->container(), before);
}

TEST_P(BindingTest, AFileReplacedTruncatedRewrittenOrDeletedNeverCostsAnEdit) {
    struct Case {
        const char* name;
        std::function<void(FileChangesTest&, const fs::path&)> change;
        Result withoutEdits;
    };
    const std::vector<Case> cases = {
        {"replaced by rename", [](FileChangesTest& t, const fs::path& f) { t.replaceByRename(f, 2, 4); },
         Result::reloaded},
        {"rewritten in place", [](FileChangesTest& t, const fs::path& f) { t.rewriteInPlace(f, 2, 4); },
         Result::reloaded},
        {"truncated", [](FileChangesTest&, const fs::path& f) { fs::resize_file(f, 40); },
         Result::readFailed},
        {"deleted", [](FileChangesTest&, const fs::path& f) { fs::remove(f); }, Result::unreadable},
    };
    for (const auto& c : cases) {
        for (const bool edited : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (edited ? ", edited" : ""));
            const auto file = wad(std::string(c.name) + (edited ? "-edited" : "") + ".wad", 3, 2);
            const auto model = open(file);
            QSignalSpy checks(model.get(), &DocumentModel::fileChecked);
            if (edited) edit(*model);
            const auto before = model->container();

            c.change(*this, file);
            model->fileMayHaveChanged();
            settle(*model);
            const auto found = results(checks);
            ASSERT_FALSE(found.empty());
            // Content of someone else is looked at only when there is nothing to lose.
            const Result expected =
                edited && c.withoutEdits != Result::unreadable ? Result::keptEdits : c.withoutEdits;
            EXPECT_EQ(found.front(), expected);
            if (expected == Result::reloaded) {
                EXPECT_EQ(bytesOf(model->container()), bytesOf(test::textures(2, "wad3", "halflife", 16, 4)));
                continue;
            }
            // Every byte of the window's content is still there to save.
            EXPECT_EQ(model->container(), before);
            const auto original = test::textures(3, "wad3", "halflife", 16, 2);
            EXPECT_EQ(bytesOf(model->container()), bytesOf(edited ? renamedFirst(original) : original));
            EXPECT_EQ(model->hasUnsavedChanges(), edited);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FileChanges, BindingTest, ::testing::Values(Binding::clone, Binding::noClone),
                         bindingName);

// Unsaved changes

TEST_F(FileChangesTest, ANeverSavedDocumentAlwaysHasUnsavedChanges) {
    const auto model = this->model({test::texture("wall", 16, 16)});
    EXPECT_TRUE(model->hasUnsavedChanges());
    model->document()->setSavedContainer(model->container());
    EXPECT_FALSE(model->hasUnsavedChanges());
}

// Binding the model to its file

TEST_F(FileChangesTest, TheGammaFollowsTheFile) {
    const auto remembered = temp / "remembered.wad";
    DocumentModel::viewGammaMemory().set(0.7, remembered);
    const auto first = model({test::texture("wall", 16, 16)});
    first->setFileURL(remembered);
    EXPECT_EQ(first->viewGamma(), 0.7);

    const auto second = model({test::texture("wall", 16, 16)});
    second->setViewGamma(0.8);
    second->setFileURL(temp / "new.wad");
    EXPECT_EQ(DocumentModel::viewGammaMemory().value(temp / "new.wad"), 0.8);

    const auto third = model({test::texture("wall", 16, 16)});
    third->setFileURL(temp / "plain.wad");
    EXPECT_EQ(DocumentModel::viewGammaMemory().value(temp / "plain.wad"), std::nullopt);
}

TEST_F(FileChangesTest, TheSameURLAgainDoesNothing) {
    const auto model = this->model({test::texture("wall", 16, 16)});
    model->setFileURL(temp / "a.wad");
    QSignalSpy url(model.get(), &DocumentModel::fileURLChanged);
    QSignalSpy rendering(model.get(), &DocumentModel::renderingChanged);
    QSignalSpy gamma(model.get(), &DocumentModel::viewGammaChanged);
    DocumentModel::viewGammaMemory().set(0.5, temp / "a.wad");
    model->setFileURL(temp / "a.wad");
    EXPECT_EQ(url.count() + rendering.count() + gamma.count(), 0);
    EXPECT_EQ(model->viewGamma(), 1.0);
}

TEST_F(FileChangesTest, ADecalWADNameSwitchesOnlyTheDecalFlag) {
    const auto model = this->model({test::texture("{logo", 16, 16)}, "halflife");
    QSignalSpy rendering(model.get(), &DocumentModel::renderingChanged);
    model->setFileURL(temp / "decals.wad");
    EXPECT_TRUE(model->rendering().isDecalWAD());
    model->setFileURL(temp / "other.wad");
    EXPECT_FALSE(model->rendering().isDecalWAD());
    EXPECT_EQ(rendering.count(), 2);
    EXPECT_EQ(model->rendering().profile().id(), "halflife");
    EXPECT_EQ(model->rendering().gamma(), 1.0);
}

TEST_F(FileChangesTest, AFirstURLBringsGammaThenDecalFlagThenMapsThenTheFileCheck) {
    bindWith(Binding::noClone);
    const auto file = wad("decals.wad");
    auto document = std::make_shared<WADDocument>(WADDocument::ReadConfiguration{file, temp / "tmp"});
    rewriteInPlace(file, 2, 3);
    document->bindFile(file); // no longer the content read: the first URL must check it
    DocumentModel::viewGammaMemory().set(0.7, file);
    DocumentModel model(document);
    model.setConnectedMaps(
        {ConnectedMap{temp / "start.bsp", std::nullopt, QStringLiteral("unread"), std::nullopt}});

    std::vector<std::string> trace;
    const auto state = [&] {
        return std::string(model.viewGamma() == 0.7 ? "gamma " : "") +
               (model.rendering().isDecalWAD() ? "decal " : "") +
               (DocumentModel::mapsMemory().value(file) ? "maps " : "") +
               (model.isCheckingFile() ? "check" : "");
    };
    QObject::connect(&model, &DocumentModel::viewGammaChanged, [&] { trace.push_back("gamma: " + state()); });
    QObject::connect(&model, &DocumentModel::renderingChanged,
                     [&] { trace.push_back("rendering: " + state()); });
    model.setFileURL(file);
    trace.push_back("after: " + state());
    EXPECT_EQ(trace, (std::vector<std::string>{"gamma: gamma ", "rendering: gamma decal ",
                                               "after: gamma decal maps check"}));
    settle(model);
}
