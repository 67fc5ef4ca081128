// The tunnel statuses' text forms, which both sides read and write.

#include "plugins/tunnel_channels.h"

#include <QMetaEnum>

#include <gtest/gtest.h>

namespace {

using engine::tunnel::statusFromText;
using engine::tunnel::statusText;
using engine::tunnel::TunnelStatus;

TEST(TunnelStatusText, EachStatusHasItsTextAndReadsBack)
{
    // Both directions are checked on the same row, so the two functions must stay inverses. A
    // status added to the enum needs a row here and a new count below.
    const std::pair<TunnelStatus, std::string_view> cases[] = {
        {TunnelStatus::Stopped, "STOPPED"},
        {TunnelStatus::Starting, "STARTING"},
        {TunnelStatus::Started, "STARTED"},
        {TunnelStatus::Stopping, "STOPPING"},
        {TunnelStatus::Invalid, "INVALID"},
    };
    for (const auto& [status, text] : cases) {
        EXPECT_EQ(statusText(status), text);
        EXPECT_EQ(statusFromText(text), status) << text;
    }
    // QML sees the same five values.
    EXPECT_EQ(QMetaEnum::fromType<TunnelStatus>().keyCount(), 5);
}

TEST(TunnelStatusText, OtherTextsAreNoStatus)
{
    // Matching is exact: another case, a trailing space or an unknown word gives no value, rather
    // than falling back to Invalid.
    for (std::string_view text : {"", "started", "Started", "STARTED ", "RUNNING"})
        EXPECT_FALSE(statusFromText(text).has_value()) << text;
}

} // namespace
