// The round that decides whether a late answer still counts.

#include "core/answer_round.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using quorval::AnswerRound;

// A ticket is kept and tested later as a boolean, so these checks read the same ticket objects
// again after each change to the round.
TEST(AnswerRound, ATicketCountsOnlyForItsOwnRoundWhileTheOwnerLives)
{
    // The optional lets the test destroy the round while tickets from it are still held.
    auto round = std::make_optional<AnswerRound>();
    const AnswerRound::Ticket first = round->ticket();
    const AnswerRound::Ticket sameRound = round->ticket();
    EXPECT_TRUE(first && sameRound);

    // Moving on hands out the new round's ticket and voids both earlier ones, however many were
    // taken.
    const AnswerRound::Ticket second = round->next();
    EXPECT_FALSE(first);
    EXPECT_FALSE(sameRound);
    EXPECT_TRUE(second);
    EXPECT_TRUE(round->ticket());

    round->end();
    EXPECT_FALSE(second);

    const AnswerRound::Ticket last = round->ticket();
    round.reset();
    // The ticket outlives its round here and must still be testable, reading as false.
    EXPECT_FALSE(last);
    EXPECT_FALSE(AnswerRound::Ticket());
}

TEST(AnswerRound, AClosedRoundCountsNoTicketAgain)
{
    AnswerRound round;
    const AnswerRound::Ticket before = round.ticket();
    round.close();
    EXPECT_TRUE(round.isClosed());
    EXPECT_FALSE(before);
    EXPECT_FALSE(round.ticket());
    // After close(), even next() starts no round that counts.
    EXPECT_FALSE(round.next());
}

} // namespace
