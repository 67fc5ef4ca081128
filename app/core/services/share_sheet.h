#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace engine {
class BinaryMessenger;
class MethodChannel;
} // namespace engine

namespace quorval {

// A file handed to the share sheet from memory.
struct SharedFile {
    QByteArray data;
    QString mimeType;
};

// How a share ended. A failure carries the reason the sheet gave (or that
// no sheet answered); callers show it after their own prefix.
struct ShareOutcome {
    enum class Kind { shared, dismissed, failed };
    Kind kind = Kind::failed;
    QString error;

    bool failed() const { return kind == Kind::failed; }
    bool dismissed() const { return kind == Kind::dismissed; }
};

// The system share sheet. The app reaches it through `shareSheet()`, which
// tests replace with a fake.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    // Shares a text and files, anchored at a rectangle in window coordinates.
    // Text and files cannot both be empty: that fails without asking.
    virtual QCoro::Task<ShareOutcome> share(QString text, QList<SharedFile> files, QRectF origin) = 0;
};

// The client of the host's share plug-in.
class ChannelShareSheet final : public ShareSheet {
public:
    explicit ChannelShareSheet(engine::BinaryMessenger* messenger);
    ~ChannelShareSheet() override;

    QCoro::Task<ShareOutcome> share(QString text, QList<SharedFile> files, QRectF origin) override;

private:
    std::unique_ptr<engine::MethodChannel> channel_;
};

// The app's share sheet: the channel client over the app's messenger, made
// at first use, unless a test put another in its place.
ShareSheet& shareSheet();
// Null puts the channel client back. The caller keeps ownership.
void setShareSheetForTesting(ShareSheet* sheet);

} // namespace quorval
