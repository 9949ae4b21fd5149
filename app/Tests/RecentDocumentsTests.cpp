/*
 * Exercises the recent-documents list kept in a settings store, and the Open Recent menu built
 * from it. Paths are normalized, moved to the front when added again, capped at ten, and read back
 * after a restart, with damaged stored values skipped. Every list over the same store is told of a
 * change, and the menu rebuilds itself from the list it was given.
 */
#include "Document/RecentDocuments.h"
#include "TestSupport.h"
#include "Views/OpenRecentMenu.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace texelforge;
using texelforge::test::TempFolder;
using Paths = std::vector<std::filesystem::path>;

namespace {

// Gives the menu's entries in order, with each separator written as "---" so a whole menu compares
// as one list.
QStringList texts(const QMenu& menu) {
    QStringList list;
    for (const auto* action : menu.actions())
        list.append(action->isSeparator() ? "---" : action->text());
    return list;
}

} // namespace

TEST(RecentDocumentsTests, NewestFirstAtMostTenAndClear) {
    TempFolder folder;
    auto store = test::makeStore(folder.path());
    RecentDocuments recent(*store);
    QSignalSpy changed(&recent, &RecentDocuments::changed);

    // Twelve adds keep 12 down to 3, dropping 1 and 2. Adding 5 again moves it to the front. The
    // dotted path normalizes to /wads/12.wad and moves that entry back to first. Each of these 14
    // adds changed the list, so 14 signals are counted.
    for (int i = 1; i <= 12; ++i)
        recent.add("/wads/" + std::to_string(i) + ".wad");
    recent.add("/wads/5.wad");
    recent.add("/wads/./sub/../12.wad");
    EXPECT_EQ(recent.paths(),
              (Paths{"/wads/12.wad", "/wads/5.wad", "/wads/11.wad", "/wads/10.wad", "/wads/9.wad",
                     "/wads/8.wad", "/wads/7.wad", "/wads/6.wad", "/wads/4.wad", "/wads/3.wad"}));
    EXPECT_EQ(changed.count(), 14);
    // Putting the newest first again changes nothing.
    recent.add("/wads/12.wad");
    EXPECT_EQ(changed.count(), 14);

    recent.remove("/wads/5.wad");
    // Removing a path that is not listed sends nothing, so the count rises only by the one real
    // removal.
    recent.remove("/wads/absent.wad");
    EXPECT_EQ(recent.paths().size(), 9u);
    EXPECT_EQ(changed.count(), 15);

    // Another list over the same store hears of it, as every window's menu must.
    RecentDocuments other(*store);
    QSignalSpy otherChanged(&other, &RecentDocuments::changed);
    // The second list learns of the clear through the shared store, with exactly one signal.
    recent.clear();
    EXPECT_TRUE(other.paths().empty());
    EXPECT_EQ(otherChanged.count(), 1);
}

TEST(RecentDocumentsTests, AStoredListReadsBackAfterARestartAndDamageIsSkipped) {
    TempFolder folder;
    {
        auto store = test::makeStore(folder.path());
        RecentDocuments recent(*store);
        recent.add("/wads/with, comma.wad");
        recent.add("/wads/a.wad");
    }
    {
        auto store = test::makeStore(folder.path());
        EXPECT_EQ(RecentDocuments(*store).paths(), (Paths{"/wads/a.wad", "/wads/with, comma.wad"}));
    }

    struct Case {
        const char* name;
        QVariant stored;
        Paths expected;
    };
    // A single string is read as a list of one, and a value that is not a list gives an empty
    // list. Relative and empty entries are dropped. "/wads/../wads/a.wad" normalizes to a repeat
    // of /wads/a.wad, so only the first copy is kept.
    const Case cases[] = {
        {"one path, as a list of one reads back", QString("/wads/a.wad"), {"/wads/a.wad"}},
        {"not a list", 42, {}},
        {"relative, empty and repeated entries",
         QStringList{"relative.wad", "", "/wads/a.wad", "/wads/../wads/a.wad", "/wads/b.wad"},
         {"/wads/a.wad", "/wads/b.wad"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = test::makeStore(folder.path(), "damaged.ini");
        store->setValue(RecentDocuments::key, c.stored);
        EXPECT_EQ(RecentDocuments(*store).paths(), c.expected);
    }
    // Thirty stored paths are cut to maxCount when they are read.
    QStringList many;
    for (int i = 0; i < 30; ++i)
        many.append(QString("/wads/%1.wad").arg(i));
    auto store = test::makeStore(folder.path(), "many.ini");
    store->setValue(RecentDocuments::key, many);
    EXPECT_EQ(RecentDocuments(*store).paths().size(), RecentDocuments::maxCount);
}

TEST(RecentDocumentsTests, TheMenuListsTheFilesThenClearMenuAndFollowsTheList) {
    TempFolder folder;
    auto store = test::makeStore(folder.path());
    RecentDocuments recent(*store);
    OpenRecentMenu menu(recent);
    EXPECT_EQ(menu.title(), "Open &Recent");
    // With an empty list, Clear Menu is the only entry, with no separator, and it is disabled.
    EXPECT_EQ(texts(menu), (QStringList{"Clear Menu"}));
    EXPECT_FALSE(menu.clearAction()->isEnabled());

    recent.add("/quake/base.wad");
    recent.add("/halflife/base.wad");
    recent.add("/wads/R&D.wad");
    // Entries are listed newest first. The "&" is doubled so Qt shows it instead of taking it as a
    // shortcut. The two base.wad entries get their parent folder after a dash to tell them apart,
    // while a unique name stays bare.
    EXPECT_EQ(texts(menu),
              (QStringList{"R&&D.wad", "base.wad — halflife", "base.wad — quake", "---", "Clear Menu"}));
    EXPECT_TRUE(menu.clearAction()->isEnabled());
    // The tooltip holds the full path.
    EXPECT_EQ(menu.actions().at(1)->toolTip(), "/halflife/base.wad");

    QSignalSpy requested(&menu, &OpenRecentMenu::openRequested);
    // Entry 2 is the quake file; triggering it asks for that full path to be opened.
    menu.actions().at(2)->trigger();
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.at(0).at(0).value<std::filesystem::path>(), "/quake/base.wad");

    // Clearing through the menu empties the list, and the menu goes back to its lone, disabled
    // entry.
    menu.clearAction()->trigger();
    EXPECT_TRUE(recent.paths().empty());
    EXPECT_EQ(texts(menu), (QStringList{"Clear Menu"}));
    EXPECT_FALSE(menu.clearAction()->isEnabled());
}
