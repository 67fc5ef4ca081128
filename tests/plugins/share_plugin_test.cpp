// The share sheet of a desktop: what is shared lands on the clipboard.

#include "plugin_test_fixture.h"
#include "plugins/platform_plugins.h"
#include "plugins/share/share_plugin.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

using namespace engine;
using namespace engine::plugins;
using plugin_tests::PluginTest;

namespace {

// The numbers are a mix of 32-bit and 64-bit integers and doubles on purpose: an origin must be
// accepted whichever numeric type the codec delivers.
const EncodableValue kAnchor = EncodableMap {
    {share::kX, std::int32_t {10}}, {share::kY, 20.5}, {share::kWidth, std::int64_t {1}}, {share::kHeight, 1.0}};

// The clipboard belongs to the whole process and outlives a single test, so SetUp puts it into a
// known state before the plug-in is registered.
class ShareTest : public PluginTest {
protected:
    QTemporaryDir files;

    void SetUp() override
    {
        ASSERT_TRUE(files.isValid());
        // This text is what the test of refused shares looks for at its end to prove that nothing
        // replaced it.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        RegisterSharePlugin(*registrar);
    }

    MethodResponse share(EncodableMap arguments) { return call(share::kMethodChannel, share::kShare, arguments); }

    // Returns the full path inside the temp folder, since the plug-in refuses relative ones. The
    // QFile closes as it goes out of scope, so the content is written out before the caller uses
    // the path.
    QString makeFile(const QString& name)
    {
        QFile file(files.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("content");
        return file.fileName();
    }

    // The data belongs to the clipboard and may be replaced by the next share, so fetch it anew
    // after each one instead of keeping the reference.
    const QMimeData& clipboard() const { return *QGuiApplication::clipboard()->mimeData(); }
};

} // namespace

TEST_F(ShareTest, TextGoesToTheClipboard)
{
    // The check mark at the end isn't ASCII, so the comparison also shows that UTF-8 survives the
    // trip.
    const std::string text = "Use my referral code AB12: check official website https://quorval.example/r/AB12 ✓";
    EXPECT_EQ(share({{share::kText, text}, {share::kOrigin, kAnchor}}), MethodResponse::success(share::kSuccess));
    EXPECT_EQ(clipboard().text().toStdString(), text);
    // A link within the text stays text and isn't offered as a URL as well.
    EXPECT_FALSE(clipboard().hasUrls());
}

TEST_F(ShareTest, FilesGoToTheClipboardAsUrlsAndInMemoryData)
{
    const QString poster = makeFile("poster one.png");
    const QString notes = makeFile("notes.txt");
    const EncodableBytes png = {0x89, 'P', 'N', 'G', 0x00, 0xff};
    // Covers a path with a MIME type, a path without one, and bytes in memory that have no path.
    const EncodableList list = {
        EncodableMap {{share::kPath, poster.toStdString()}, {share::kMimeType, "image/png"}},
        EncodableMap {{share::kPath, notes.toStdString()}},
        EncodableMap {{share::kData, png}, {share::kMimeType, "image/png"}},
    };
    EXPECT_EQ(share({{share::kFiles, list}, {share::kText, "https://quorval.example/r/AB12"}}),
        MethodResponse::success(share::kSuccess));

    // The two paths become URLs in the order given; the in-memory entry adds none, having no file
    // to point to.
    EXPECT_EQ(clipboard().urls(), (QList<QUrl> {QUrl::fromLocalFile(poster), QUrl::fromLocalFile(notes)}));
    EXPECT_EQ(clipboard().text(), QStringLiteral("https://quorval.example/r/AB12"));
    // The poster is also declared image/png, yet its content isn't what is found here: the format
    // holds the in-memory bytes. The length 6 is needed because of the zero byte at index 4.
    EXPECT_EQ(clipboard().data(QStringLiteral("image/png")), QByteArray("\x89PNG\x00\xff", 6));
}

TEST_F(ShareTest, RefusedSharesLeaveTheClipboardAlone)
{
    // A real file, so that the rows using it are refused for the flaw they name and not because
    // the file is missing.
    const QString existing = makeFile("a.png");
    struct Case {
        const char* what;
        EncodableMap arguments;
        const char* code;
    };
    // Malformed arguments give kInvalidArgs, while a well-formed absolute path that leads to no
    // file, or to a folder, gives kFileNotFound. The relative "a.png" counts as malformed although
    // a file of that name exists in the temp folder. An optional entry still has to be right when
    // present: a bad origin refuses a text that would otherwise be shared.
    const std::vector<Case> cases = {
        {"empty map", {}, kInvalidArgs},
        {"empty text", {{share::kText, ""}}, kInvalidArgs},
        {"empty text, empty files", {{share::kText, ""}, {share::kFiles, EncodableList {}}}, kInvalidArgs},
        {"text not a text", {{share::kText, std::int32_t {1}}}, kInvalidArgs},
        {"text not UTF-8", {{share::kText, plugin_tests::invalidUtf8()}}, kInvalidArgs},
        {"files not a list", {{share::kFiles, existing.toStdString()}}, kInvalidArgs},
        {"file not a map", {{share::kFiles, EncodableList {existing.toStdString()}}}, kInvalidArgs},
        {"file with neither", {{share::kFiles, EncodableList {EncodableMap {{share::kMimeType, "image/png"}}}}},
            kInvalidArgs},
        {"file with both",
            {{share::kFiles,
                EncodableList {
                    EncodableMap {{share::kPath, existing.toStdString()}, {share::kData, EncodableBytes {1}}}}}},
            kInvalidArgs},
        {"relative path", {{share::kFiles, EncodableList {EncodableMap {{share::kPath, "a.png"}}}}}, kInvalidArgs},
        {"data not bytes", {{share::kFiles, EncodableList {EncodableMap {{share::kData, "abc"}}}}}, kInvalidArgs},
        {"mime type not a text",
            {{share::kFiles,
                EncodableList {EncodableMap {{share::kPath, existing.toStdString()}, {share::kMimeType, true}}}}},
            kInvalidArgs},
        {"origin not a map", {{share::kText, "t"}, {share::kOrigin, "0,0,1,1"}}, kInvalidArgs},
        {"origin without height",
            {{share::kText, "t"},
                {share::kOrigin, EncodableMap {{share::kX, 0.0}, {share::kY, 0.0}, {share::kWidth, 1.0}}}},
            kInvalidArgs},
        {"origin with a text",
            {{share::kText, "t"},
                {share::kOrigin,
                    EncodableMap {{share::kX, "0"}, {share::kY, 0.0}, {share::kWidth, 1.0}, {share::kHeight, 1.0}}}},
            kInvalidArgs},
        {"missing file",
            {{share::kFiles, EncodableList {EncodableMap {{share::kPath, files.filePath("gone.png").toStdString()}}}}},
            share::kFileNotFound},
        {"folder as file", {{share::kFiles, EncodableList {EncodableMap {{share::kPath, files.path().toStdString()}}}}},
            share::kFileNotFound},
    };
    for (const auto& c : cases) {
        const auto response = share(c.arguments);
        EXPECT_EQ(response.code, c.code) << c.what;
        EXPECT_FALSE(response.message.value_or("").empty()) << c.what;
    }
    // One check after the loop is enough, as a write by any of the rows would still be visible.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    // Leaving the arguments out sends the default empty value, which is refused like a malformed
    // map.
    EXPECT_TRUE(call(share::kMethodChannel, share::kShare).code == kInvalidArgs) << "no arguments at all";
    EXPECT_TRUE(call(share::kMethodChannel, "shareUri", "https://x.example").isNotImplemented());
}
