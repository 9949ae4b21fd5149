/*
 * Checks the registry of open document models. Registering keeps first-registration order and
 * ignores repeats, and `others` lists every registered model except the given one. A model
 * registered again after unregistering moves to the end. Entries whose model was destroyed drop
 * out of `models` without keeping the model alive, and the removal of a dead entry is merged into
 * the change signal of the next register or unregister.
 */
#include "Document/OpenDocuments.h"
#include "ModelFixtures.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace texelforge;

namespace {

struct OpenDocumentsTests : test::ModelTest {};

using Models = std::vector<DocumentModel*>;

} // namespace

TEST_F(OpenDocumentsTests, RegistersOnceInOrderAndMovesAReturningModelToTheEnd) {
    OpenDocuments registry;
    auto a = model({});
    auto b = model({});
    auto c = model({});
    registry.registerModel(*a);
    registry.registerModel(*b);
    // A second registration of the same model changes nothing.
    registry.registerModel(*a);
    EXPECT_EQ(registry.models(), (Models{a.get(), b.get()}));
    EXPECT_EQ(registry.others(*a), (Models{b.get()}));
    EXPECT_EQ(registry.others(*c), (Models{a.get(), b.get()}));

    registry.unregisterModel(*a);
    registry.registerModel(*a);
    EXPECT_EQ(registry.models(), (Models{b.get(), a.get()}));

    OpenDocuments single;
    single.registerModel(*c);
    EXPECT_TRUE(single.others(*c).empty());
}

TEST_F(OpenDocumentsTests, EntriesDieWithTheirModelAndNeverKeepItAlive) {
    OpenDocuments registry;
    auto a = model({});
    auto b = model({});
    auto c = model({});
    registry.registerModel(*a);
    registry.registerModel(*b);
    QSignalSpy changed(&registry, &OpenDocuments::entriesChanged);

    // Destroying the model is enough for `models` to stop listing it, before any further call on
    // the registry.
    a.reset();
    EXPECT_EQ(registry.models(), (Models{b.get()}));
    registry.registerModel(*c); // drops the dead entry, then adds
    // One signal for the dropped dead entry and one for the addition.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(registry.models(), (Models{b.get(), c.get()}));

    b.reset();
    registry.unregisterModel(*c); // also drops the dead entry, in one change
    EXPECT_EQ(changed.count(), 3);
    EXPECT_TRUE(registry.models().empty());
}
