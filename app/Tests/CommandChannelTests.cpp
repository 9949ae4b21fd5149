#include "Document/CommandChannel.h"
#include "Document/GridCommand.h"
#include "Document/InspectorCommand.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace texelforge;

TEST(CommandChannelTests, ANewChannelHasNothingAndNumbersFromOne) {
    CommandChannel<InspectorCommand> channel;
    EXPECT_EQ(channel.capacity(), 8);
    EXPECT_EQ(channel.latestSerial(), 0);
    EXPECT_TRUE(channel.take().empty());
    EXPECT_EQ(channel.taken(), 0);

    QSignalSpy sent(&channel, &CommandChannelSignals::sentChanged);
    channel.send(InspectorCommand::rename);
    EXPECT_EQ(channel.latestSerial(), 1);
    EXPECT_EQ(sent.count(), 1);
}

TEST(CommandChannelTests, KeepsTheLastEightAndHandsEachOutOnce) {
    CommandChannel<GridCommand> channel;
    std::vector<radidu::UUID> ids(10);
    QSignalSpy sent(&channel, &CommandChannelSignals::sentChanged);
    for (const auto& id : ids)
        channel.send(GridCommand::reveal(id));
    // Eight sends notify once each; the two that push older commands out notify again for the trim.
    EXPECT_EQ(sent.count(), 12);
    ASSERT_EQ(channel.sent().size(), 8u);
    EXPECT_EQ(channel.sent().front().serial, 3);
    EXPECT_EQ(channel.latestSerial(), 10);

    const auto taken = channel.take();
    ASSERT_EQ(taken.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(taken[i], GridCommand::reveal(ids[i + 2]));
    EXPECT_EQ(channel.taken(), 10);
    // A second receiver, or the same one again, gets nothing; taking leaves the serial alone.
    EXPECT_TRUE(channel.take().empty());
    EXPECT_EQ(channel.latestSerial(), 10);

    // Numbering goes on from the kept entries; an equal command is delivered again.
    channel.send(GridCommand::focus());
    channel.send(GridCommand::focus());
    EXPECT_EQ(channel.latestSerial(), 12);
    EXPECT_EQ(channel.take(), (std::vector{GridCommand::focus(), GridCommand::focus()}));
}
