// A page's life cycle around its view: the sources it follows (one per
// signal, none after dispose), the first load after the next frame (once,
// never after dispose) and the page's ticket, which stops counting at
// dispose or when its owner is gone.

#include "ui/pages/page_lifecycle.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>

using quorval::AnswerRound;
using quorval::PageLifecycle;

namespace {

// A source's change, as the providers' `changed`.
void touch(QObject& source)
{
    source.setObjectName(source.objectName() + QLatin1Char('x'));
}

TEST(PageLifecycleTest, TicketCountsUntilDisposeOrTheOwnerGoes)
{
    auto page = std::make_unique<PageLifecycle>();
    const AnswerRound::Ticket before = page->ticket();
    EXPECT_TRUE(before);
    EXPECT_TRUE(page->dispose());
    EXPECT_FALSE(page->dispose()) << "a second dispose has nothing to end";
    EXPECT_FALSE(before);
    EXPECT_FALSE(page->ticket()) << "a ticket taken after dispose never counts";
    EXPECT_FALSE(page->mounted());

    auto kept = std::make_unique<PageLifecycle>();
    const AnswerRound::Ticket ofKept = kept->ticket();
    kept.reset();
    EXPECT_FALSE(ofKept) << "the owner went away without a dispose";
}

TEST(PageLifecycleTest, FollowsOneSourcePerSignalUntilDispose)
{
    QObject owner;
    QObject first;
    QObject second;
    PageLifecycle page;
    int changes = 0;
    const auto count = [&changes](const QString&) { ++changes; };

    EXPECT_TRUE(page.follow(&first, &QObject::objectNameChanged, &owner, count));
    EXPECT_FALSE(page.follow(&first, &QObject::objectNameChanged, &owner, count))
        << "the same source again is already followed";
    touch(first);
    EXPECT_EQ(changes, 1) << "followed once, told once";

    // A new provider in the old one's place: only the new one is heard.
    EXPECT_TRUE(page.follow(&second, &QObject::objectNameChanged, &owner, count));
    touch(first);
    touch(second);
    EXPECT_EQ(changes, 2);

    page.dispose();
    touch(second);
    EXPECT_EQ(changes, 2) << "nothing is followed after dispose";
    EXPECT_FALSE(page.follow(&first, &QObject::objectNameChanged, &owner, count));
    touch(first);
    EXPECT_EQ(changes, 2);
}

TEST(PageLifecycleTest, FirstLoadRunsOnceAfterTheNextFrame)
{
    QObject owner;
    PageLifecycle page;
    int loads = 0;
    page.attach(&owner, nullptr, [&loads] { ++loads; });
    page.attach(&owner, nullptr, [&loads] { loads += 10; });
    EXPECT_EQ(loads, 0) << "not before the frame";
    EXPECT_TRUE(testing_support::waitUntil([&] { return loads > 0; }));
    testing_support::spin(std::chrono::milliseconds(20));
    EXPECT_EQ(loads, 1) << "a second attach starts nothing";
    EXPECT_TRUE(page.attached());
}

TEST(PageLifecycleTest, NoFirstLoadOnceDisposed)
{
    // Disposed before the frame came: the load is not started.
    {
        QObject owner;
        PageLifecycle page;
        int loads = 0;
        page.attach(&owner, nullptr, [&loads] { ++loads; });
        page.dispose();
        testing_support::spin(std::chrono::milliseconds(20));
        EXPECT_EQ(loads, 0);
    }
    // Disposed before it was attached: nothing is scheduled at all.
    QObject owner;
    PageLifecycle page;
    page.dispose();
    int loads = 0;
    page.attach(&owner, nullptr, [&loads] { ++loads; });
    testing_support::spin(std::chrono::milliseconds(20));
    EXPECT_EQ(loads, 0);
    EXPECT_FALSE(page.attached());
}

} // namespace
