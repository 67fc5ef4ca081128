// The shared pieces of the profile and list screens: the masks, the
// membership colours and badge gradient, and the list run's stagger.

#include "ui/views/list_screen_frame.h"
#include "ui/views/membership_style.h"
#include "ui/views/text_masks.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using quorval::maskDeviceSerial;
using quorval::maskIdentifier;

// An identifier with at least five groups between dashes becomes its first group, four stars and
// its fifth; a sixth is dropped, as in "a-b-c-d-e-f". With fewer groups it comes back whole. Four
// bare dashes make five empty groups, hence "-****-".
TEST(TextMasksTest, IdentifierShowsFirstAndFifthGroups)
{
    const struct {
        const char* id;
        const char* shown;
    } cases[] = {
        {"1b4e28ba-2fa1-11d2-883f-0016d3cca427", "1b4e28ba-****-0016d3cca427"},
        {"a-b-c-d-e-f", "a-****-e"},
        {"a-b-c-d", "a-b-c-d"},
        {"plain", "plain"},
        {"----", "-****-"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(maskIdentifier(QString::fromUtf8(c.id)), QString::fromUtf8(c.shown)) << c.id;
}

// Up to eight characters stay whole. A longer serial becomes its first eight, four bullets and its
// last four, whatever its length. At nine characters the two ends overlap: F, G and H appear on
// both sides of the bullets.
TEST(TextMasksTest, DeviceSerialKeepsEightWholeAndMasksLonger)
{
    const QString bullets = QStringLiteral("\u2022\u2022\u2022\u2022");
    const struct {
        QString serial;
        QString shown;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("ABCDEFGH"), QStringLiteral("ABCDEFGH")},
        {QStringLiteral("ABCDEFGHI"), QStringLiteral("ABCDEFGH") + bullets + QStringLiteral("FGHI")},
        {QStringLiteral("4C4C4544-0042-3510-8052-B4C04F4E3232"),
            QStringLiteral("4C4C4544") + bullets + QStringLiteral("3232")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(maskDeviceSerial(c.serial), c.shown) << c.serial.toStdString();
}

// "Member" and "ACTIVE" share one pair of colours, and an empty status takes the pair of an
// expired one.
TEST(MembershipStyleTest, BadgeGradientByStatusInAnyCase)
{
    const struct {
        const char* status;
        QRgb start;
        QRgb end;
    } cases[] = {
        {"Member", 0x149B74, 0x45DAE9},
        {"ACTIVE", 0x149B74, 0x45DAE9},
        {"trial", 0x00AFC8, 0x45DAE9},
        {"Expired", 0x78909C, 0x546E7A},
        {"", 0x78909C, 0x546E7A},
    };
    for (const auto& c : cases) {
        const auto [start, end] = quorval::membershipBadgeGradient(QString::fromUtf8(c.status));
        // rgb() carries an alpha of 0xFF in its top byte; the mask removes it so that the table
        // can hold plain six-digit colours.
        EXPECT_EQ(start.rgb() & 0xFFFFFF, c.start) << c.status;
        EXPECT_EQ(end.rgb() & 0xFFFFFF, c.end) << c.status;
    }
}

// A status without colours gives an empty result, so it has to be tested before its fields are
// read. For "trial" only the presence of colours is checked.
TEST(MembershipStyleTest, StatusColorsKnowThreeStates)
{
    const auto active = quorval::membershipStatusColors(QStringLiteral("Active"));
    ASSERT_TRUE(active);
    EXPECT_EQ(active->borderColor, QColor::fromRgb(0xFF, 0xD7, 0x00, 0x4D));
    EXPECT_EQ(active->shadowColor, QColor::fromRgb(0xFF, 0xD7, 0x00, 0x4D));
    const auto expired = quorval::membershipStatusColors(QStringLiteral("expired"));
    ASSERT_TRUE(expired);
    EXPECT_EQ(expired->borderColor, QColor::fromRgb(0x9E, 0x9E, 0x9E, 0x33));
    EXPECT_EQ(expired->shadowColor, QColor::fromRgb(0, 0, 0, 0x1A));
    EXPECT_TRUE(quorval::membershipStatusColors(QStringLiteral("trial")));
    EXPECT_FALSE(quorval::membershipStatusColors(QStringLiteral("pending")));
    EXPECT_FALSE(quorval::membershipStatusColors(QString()));
}

// An entry begins 0.08 after the one before and lasts 0.3, with the begin held to 0.9 and the end
// to 1. Entry 10 would end at 1.1 and entry 20 begin at 1.6, so both are cut.
TEST(ListScreenFrameTest, EntriesStaggerAndClamp)
{
    const struct {
        int index;
        double begin;
        double end;
    } cases[] = {{0, 0.0, 0.3}, {1, 0.08, 0.38}, {10, 0.8, 1.0}, {20, 0.9, 1.0}};
    for (const auto& c : cases) {
        const auto interval = quorval::staggerInterval(c.index);
        EXPECT_NEAR(interval.begin, c.begin, 1e-9) << c.index;
        EXPECT_NEAR(interval.end, c.end, 1e-9) << c.index;
    }
    // Entry 1 runs from 0.08 to 0.38: at 0.05 it has not begun, at 0.38 it is done. Entry 0 is
    // halfway through its time at 0.15 and already past half its value, so the motion is eased.
    EXPECT_EQ(quorval::staggeredItemAnimation(1, 0.05), 0);
    EXPECT_EQ(quorval::staggeredItemAnimation(1, 0.38), 1);
    EXPECT_GT(quorval::staggeredItemAnimation(0, 0.15), 0.5);
}

TEST(ListScreenFrameTest, RunStartsOnceAndStopsAtDisposal)
{
    quorval::ListScreenMotion motion;
    QSignalSpy starts(&motion, &quorval::ListScreenMotion::listStartRequested);
    EXPECT_EQ(motion.itemValue(0), 0);
    motion.startList();
    motion.setProgress(1);
    // The second start comes after the run has finished and still must not ask for another.
    motion.startList();
    EXPECT_EQ(starts.count(), 1);
    EXPECT_EQ(motion.itemValue(5), 1);
    EXPECT_EQ(motion.itemShift(5), 0);
    quorval::disposeListScreenState(motion);
    // After disposal a late animation step is ignored, so the progress keeps its last value of 1.
    motion.setProgress(0.2);
    EXPECT_EQ(motion.progress(), 1);
    EXPECT_FALSE(motion.live());
}

} // namespace
