// The code boxes' state: typing, deleting, pastes of every length into any
// box, completion only from the last box, Enter, and clear.

#include "ui/forms/verification_code_state.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using quorval::VerificationCodeState;

namespace {

// Records the three signals from the moment it is built. Tests create it after their preparatory
// input when that input should not be counted.
struct Spies {
    explicit Spies(VerificationCodeState& state)
        : edited(&state, &VerificationCodeState::edited)
        , completed(&state, &VerificationCodeState::completed)
        , focus(&state, &VerificationCodeState::focusRequested)
    {
    }
    // Answers -1 when no focus was requested, a value that is not a box index.
    int lastFocus() const { return focus.isEmpty() ? -1 : focus.last().at(0).toInt(); }
    // An empty answer can mean no edit or an edit that left the code empty, so tests that must
    // tell them apart look at the number of edits.
    QString lastEdited() const { return edited.isEmpty() ? QString() : edited.last().at(0).toString(); }

    QSignalSpy edited;
    QSignalSpy completed;
    QSignalSpy focus;
};

// Types one character into box `index`, as a field would report it: the
// box's old text with the character after it.
QString type(VerificationCodeState& state, int index, const QString& character)
{
    // Appending to the box's present content matters: in a filled box the result has two
    // characters, which the state treats differently from a first digit.
    const QString text = state.boxes().at(index) + character;
    return state.boxInput(index, text, static_cast<int>(text.size()));
}

TEST(VerificationCodeState, TypingSixDigitsMovesAlongAndCompletesOnce)
{
    VerificationCodeState state;
    Spies spies(state);
    for (int i = 0; i < 6; ++i) {
        // The returned text is what the box should show, here the digit just typed.
        EXPECT_EQ(type(state, i, QString::number(i + 1)), QString::number(i + 1));
        // The last box has no successor, so the focus is checked for the first five.
        if (i < 5) {
            EXPECT_EQ(spies.lastFocus(), i + 1);
        }
    }
    EXPECT_EQ(state.code(), QStringLiteral("123456"));
    EXPECT_EQ(spies.edited.size(), 6);
    ASSERT_EQ(spies.completed.size(), 1);
    EXPECT_EQ(spies.completed.first().at(0).toString(), QStringLiteral("123456"));
}

TEST(VerificationCodeState, PastesSpreadFromTheFirstBoxWhicheverBoxGetsThem)
{
    struct PasteCase {
        const char* name;
        int box;
        const char* text;
        const char* code;
        // The index of the last focus request: the number of digits placed, capped at 5.
        int focus;
        bool completes;
    };
    const PasteCase cases[] = {
        {"six digits into the first box", 0, "123456", "123456", 5, true},
        {"with a hyphen and a blank", 0, "123-45 6", "123456", 5, true},
        {"eight digits keep the first six", 0, "12345678", "123456", 5, true},
        {"three digits", 0, "123", "123", 3, false},
        {"six digits into the fourth box", 3, "987654", "987654", 5, true},
        {"three digits into the last box", 5, "123", "123", 3, false},
    };
    for (const PasteCase& c : cases) {
        VerificationCodeState state;
        Spies spies(state);
        // The cursor is passed as 0 although the text is longer; the spread must still take the
        // digits from the start of the text.
        const QString shown = state.boxInput(c.box, QString::fromUtf8(c.text), 0);
        EXPECT_EQ(state.code(), QString::fromUtf8(c.code)) << c.name;
        // The answer belongs to the box that received the paste, not to the first one. "987654"
        // pasted into index 3 returns "6", and "123" pasted into index 5 returns an empty text.
        EXPECT_EQ(shown, state.boxes().at(c.box)) << c.name;
        EXPECT_EQ(spies.lastFocus(), c.focus) << c.name;
        EXPECT_EQ(spies.edited.size(), 1) << c.name;
        EXPECT_EQ(spies.lastEdited(), QString::fromUtf8(c.code)) << c.name;
        EXPECT_EQ(spies.completed.size(), c.completes ? 1 : 0) << c.name;
        // The pasting state must have ended by the time the call returns, or later input would
        // still be taken as part of the paste.
        EXPECT_FALSE(state.isPasting()) << c.name;
    }
}

TEST(VerificationCodeState, ASecondDigitInAFilledBoxIsAPasteOfTwo)
{
    VerificationCodeState state;
    type(state, 0, QStringLiteral("5"));
    // Built after the first digit, so the focus request seen below comes from the second input.
    Spies spies(state);
    // The two digits spread over boxes 0 and 1. Box 0 keeps "5", "7" goes to the next box, and the
    // focus moves to index 2.
    EXPECT_EQ(state.boxInput(0, QStringLiteral("57"), 2), QStringLiteral("5"));
    EXPECT_EQ(state.code(), QStringLiteral("57"));
    EXPECT_EQ(spies.lastFocus(), 2);
}

// A refused letter returns what the box held before: nothing for the empty box, "4" for the filled
// one. As the state does not change, neither an edit nor a focus request is sent.
TEST(VerificationCodeState, ALetterNeverReachesABox)
{
    VerificationCodeState state;
    type(state, 0, QStringLiteral("4"));
    Spies spies(state);
    EXPECT_EQ(state.boxInput(1, QStringLiteral("x"), 1), QString());
    EXPECT_EQ(state.boxInput(0, QStringLiteral("4x"), 2), QStringLiteral("4"));
    EXPECT_EQ(state.code(), QStringLiteral("4"));
    EXPECT_EQ(spies.edited.size(), 0);
    EXPECT_EQ(spies.focus.size(), 0);
}

TEST(VerificationCodeState, DeletingMovesBackAndTheEmptyFirstBoxStaysPut)
{
    VerificationCodeState state;
    for (int i = 0; i < 4; ++i)
        type(state, i, QStringLiteral("1"));
    Spies spies(state);
    // Emptying the fourth of four filled boxes leaves "111" and sends the focus one box back.
    EXPECT_EQ(state.boxInput(3, QString(), 0), QString());
    EXPECT_EQ(spies.lastFocus(), 2);
    EXPECT_EQ(spies.lastEdited(), QStringLiteral("111"));

    VerificationCodeState empty;
    Spies none(empty);
    // A backspace in an empty box reports no edit at all; the same text
    // changes nothing.
    EXPECT_EQ(empty.boxInput(0, QString(), 0), QString());
    EXPECT_EQ(none.focus.size(), 0);
    EXPECT_EQ(none.edited.size(), 0);
}

TEST(VerificationCodeState, OnlyTheLastBoxCompletes)
{
    VerificationCodeState state;
    Spies spies(state);
    // Fills the last box first, so the code becomes whole through index 4 and no completion may
    // follow.
    type(state, 5, QStringLiteral("6"));
    for (int i = 0; i < 5; ++i)
        type(state, i, QString::number(i + 1));
    EXPECT_EQ(state.code(), QStringLiteral("123456"));
    EXPECT_EQ(spies.completed.size(), 0);

    // The counterpart: the same digits in order end in the last box and do complete, once.
    VerificationCodeState inOrder;
    Spies ordered(inOrder);
    for (int i = 0; i < 6; ++i)
        type(inOrder, i, QString::number(i + 1));
    EXPECT_EQ(ordered.completed.size(), 1);
}

// Six Enters give five requests, for indexes 1 to 5. The sixth asks for nothing, not even for its
// own box again.
TEST(VerificationCodeState, EnterMovesToTheNextBoxButNotPastTheLast)
{
    VerificationCodeState state;
    Spies spies(state);
    for (int i = 0; i < 6; ++i)
        state.submitInBox(i);
    ASSERT_EQ(spies.focus.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(spies.focus.at(i).at(0).toInt(), i + 1);
}

TEST(VerificationCodeState, ClearEmptiesAndFocusesTheFirstWithoutAnEdit)
{
    VerificationCodeState state;
    state.boxInput(0, QStringLiteral("123456"), 6);
    // Starts after the paste, so an edit counted here could come from the clear alone.
    Spies spies(state);
    state.clear();
    EXPECT_EQ(state.code(), QString());
    // Clearing keeps the list at six entries, each an empty text, so looking up a box by index
    // stays valid.
    EXPECT_EQ(state.boxes(), QStringList(6, QString()));
    EXPECT_EQ(spies.lastFocus(), 0);
    EXPECT_EQ(spies.edited.size(), 0);
}

} // namespace
