#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace engine {
class BinaryMessenger;
class MethodChannel;
} // namespace engine

namespace quorval {

// Where a save ended: the saved file's path, or the reason it failed.
struct GallerySaveResult {
    QString path;
    QString error;

    bool saved() const { return error.isEmpty(); }
};

// The system's image gallery. The app reaches it through `gallerySaver()`,
// which tests replace with a fake.
class GallerySaver {
public:
    virtual ~GallerySaver() = default;
    // Whether the app may add images; a missing answer counts as no.
    virtual QCoro::Task<bool> hasAccess() = 0;
    // Asks for that access; the answer is whether it is granted now.
    virtual QCoro::Task<bool> requestAccess() = 0;
    // Saves PNG bytes as "<name>.png" into the album.
    virtual QCoro::Task<GallerySaveResult> save(QByteArray png, QString name, QString album) = 0;
};

// The client of the host's gallery-saver plug-in.
class ChannelGallerySaver final : public GallerySaver {
public:
    explicit ChannelGallerySaver(engine::BinaryMessenger* messenger);
    ~ChannelGallerySaver() override;

    QCoro::Task<bool> hasAccess() override;
    QCoro::Task<bool> requestAccess() override;
    QCoro::Task<GallerySaveResult> save(QByteArray png, QString name, QString album) override;

private:
    QCoro::Task<bool> askAccess(const char* method);

    std::unique_ptr<engine::MethodChannel> channel_;
};

// The app's gallery saver: the channel client over the app's messenger,
// made at first use, unless a test put another in its place.
GallerySaver& gallerySaver();
// Null puts the channel client back. The caller keeps ownership.
void setGallerySaverForTesting(GallerySaver* saver);

// The platform's tap feedback before an action. A desktop has none, so
// this does nothing; the calls mark where a phone would buzz.
inline void hapticFeedback()
{
}

} // namespace quorval
