// The gallery saver: names that cannot leave the album, exact bytes, no
// overwriting.

#include "plugin_test_fixture.h"
#include "plugins/gallery_saver/gallery_saver_plugin.h"
#include "plugins/platform_plugins.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace engine;
using namespace engine::plugins;
using plugin_tests::PluginTest;

namespace {

// A PNG signature followed by bytes a text conversion would break.
const EncodableBytes kPng
    = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0x00, 0xff, 0x00, 0x7f, 0x80, 'I', 'E', 'N', 'D'};

// An unreadable or missing file gives a marker text rather than an empty array, so it can't pass
// for an empty file and a failed comparison shows what happened.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The length is passed along because the bytes may hold zeros: kPng has one at index 8, and a
// constructor that looks for a terminator would keep 8 of its 17 bytes.
QByteArray asByteArray(const EncodableBytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

class GallerySaverTest : public PluginTest {
protected:
    // The pictures folder sits inside its own temp folder, so anything that
    // escapes it shows up beside it.
    QTemporaryDir root;
    // Must stay below root and above picturesAnswer, since members are initialised in the order
    // they are declared and each of these initialisers reads the one before.
    QString pictures = root.filePath("Pictures");
    // What the plug-in is told the pictures folder is. Kept apart from pictures so that a test can
    // change the answer and still know the original path.
    QString picturesAnswer = pictures;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir().mkpath(pictures));
        // The callback captures this and returns the field's present value, so a test may change
        // picturesAnswer after registration and the next request for the folder sees it.
        RegisterGallerySaverPlugin(*registrar, [this] { return picturesAnswer; });
    }

    // Sends a save over the messenger link and waits for the reply. The parameters are encodable
    // values, so a test can pass text or bytes directly; the default album is the folder named in
    // most expected paths.
    MethodResponse save(EncodableValue bytes, EncodableValue name, EncodableValue album = "Quorval")
    {
        return call(gallery_saver::kMethodChannel, gallery_saver::kSave,
            EncodableMap {{gallery_saver::kBytes, std::move(bytes)}, {gallery_saver::kName, std::move(name)},
                {gallery_saver::kAlbum, std::move(album)}});
    }

    // Hidden entries are listed too, because a name that escaped with a leading dot would
    // otherwise go unnoticed.
    QStringList entriesBesidePictures() const
    {
        return QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

} // namespace

TEST(GalleryNames, KeepOnlySafeCharactersAndRefuseDotsOnly)
{
    struct Case {
        QString name;
        QString sanitized;
    };
    // Unsafe characters are dropped, not replaced or decoded: "My Poster (1).png" loses its spaces
    // and brackets, and "%2e%2e%2f" becomes "2e2e2f", not "../". What remains is then checked for
    // being dots alone: "./.." shrinks to "..." and so gives an empty text, while
    // "../../etc/passwd" keeps its four dots because letters follow them. ".png" passes here,
    // though a save refuses it as a picture's name.
    const std::vector<Case> cases = {
        {"quorval_referral_AB12_1700000000000", "quorval_referral_AB12_1700000000000"},
        {"My Poster (1).png", "MyPoster1.png"},
        {"-_.keep", "-_.keep"},
        {"../../etc/passwd", "....etcpasswd"},
        {"..\\..\\Windows\\win.ini", "....Windowswin.ini"},
        {"C:/Users/x", "CUsersx"},
        {"%2e%2e%2f", "2e2e2f"},
        {QString("a") + QChar(0) + "b", "ab"},
        {"名字.png", ".png"},
        {"..", ""},
        {".", ""},
        {"...", ""},
        {"/", ""},
        {"./..", ""},
        {"名字", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sanitizeGalleryName(c.name), c.sanitized) << c.name.toStdString();
}

TEST_F(GallerySaverTest, AccessIsGrantedOnADesktop)
{
    EXPECT_EQ(call(gallery_saver::kMethodChannel, gallery_saver::kHasAccess), MethodResponse::success(true));
    EXPECT_EQ(call(gallery_saver::kMethodChannel, gallery_saver::kRequestAccess), MethodResponse::success(true));
    // A method the plug-in doesn't know is answered as not implemented, which is distinct from an
    // error reply.
    EXPECT_TRUE(call(gallery_saver::kMethodChannel, "delete").isNotImplemented());
}

TEST_F(GallerySaverTest, SavesTheExactBytesIntoTheAlbumAndNeverOverwrites)
{
    // The expected path is pictures folder, album, then name; the ".png" is added by the plug-in,
    // as the name sent has no extension.
    const QString first = QDir(pictures).filePath("Quorval/quorval_referral_AB12_1700000000000.png");
    EXPECT_EQ(save(kPng, "quorval_referral_AB12_1700000000000"), MethodResponse::success(first.toStdString()));
    EXPECT_EQ(contentsOf(first), asByteArray(kPng));

    // The same name again, and with the extension given: numbered siblings.
    const EncodableBytes other = {0x89, 'P', 'N', 'G', 2};
    // The number goes before the extension, so the sibling is still a PNG by its name.
    const QString second = QDir(pictures).filePath("Quorval/quorval_referral_AB12_1700000000000_1.png");
    const QString third = QDir(pictures).filePath("Quorval/quorval_referral_AB12_1700000000000_2.png");
    EXPECT_EQ(save(other, "quorval_referral_AB12_1700000000000"), MethodResponse::success(second.toStdString()));
    // The given ".PNG" is recognised whatever its case and comes back as ".png", not doubled. The
    // plain name and _1 are both taken by now, so the search for a free name ends at _2.
    EXPECT_EQ(save(other, "quorval_referral_AB12_1700000000000.PNG"), MethodResponse::success(third.toStdString()));

    EXPECT_EQ(contentsOf(first), asByteArray(kPng)) << "the first picture was overwritten";
    EXPECT_EQ(contentsOf(second), asByteArray(other));
    // Checks that the three saves shared one album folder and left nothing beside it.
    EXPECT_EQ(QDir(pictures).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList {"Quorval"});
}

TEST_F(GallerySaverTest, TraversalStaysInsideTheAlbumOrIsRefused)
{
    // Sanitised into a harmless name inside the album.
    const QString inside = QDir(pictures).filePath("Quorval/....escape.png");
    // Dropping the slashes of "../../escape" leaves "....escape", a single path component that
    // can't climb out of the album.
    EXPECT_EQ(save(kPng, "../../escape"), MethodResponse::success(inside.toStdString()));
    const QString nested = QDir(pictures).filePath("a..../sub....x.png");
    // The album is cleaned by the same rule as the name: "a/../.." becomes "a....", and
    // "sub/../../x" becomes "sub....x", so neither makes a deeper folder.
    EXPECT_EQ(save(kPng, "sub/../../x", "a/../.."), MethodResponse::success(nested.toStdString()));
    EXPECT_EQ(contentsOf(nested), asByteArray(kPng));

    struct Refused {
        const char* name;
        const char* album;
    };
    // The name is judged without its extension: "...png" leaves two dots and ".png" leaves
    // nothing, so both are refused. An album such as "../.." is reduced to dots alone and gets the
    // same error code as a bad name.
    const std::vector<Refused> refused = {
        {"..", "Quorval"},
        {"...png", "Quorval"},
        {".png", "Quorval"},
        {"", "Quorval"},
        {"/", "Quorval"},
        {"名字", "Quorval"},
        {"ok", ".."},
        {"ok", "../.."},
        {"ok", ""},
        {"ok", "/"},
    };
    for (const auto& r : refused) {
        const auto response = save(kPng, r.name, r.album);
        EXPECT_EQ(response.code, gallery_saver::kInvalidName) << r.name << " in " << r.album;
        EXPECT_FALSE(response.message.value_or("").empty());
    }
    // Looks at the whole temp folder after all the saves, accepted and refused, so an escape by
    // any of them would show here.
    EXPECT_EQ(entriesBesidePictures(), QStringList {"Pictures"});
}

TEST_F(GallerySaverTest, BadArgumentsAreRefused)
{
    // The first two values aren't maps at all; the others each have one entry missing or wrong. A
    // list of integers isn't taken as bytes, and an empty byte array is refused like a missing
    // one.
    const std::vector<EncodableValue> bad = {
        EncodableValue(),
        EncodableValue("quorval.png"),
        EncodableMap {{gallery_saver::kName, "n"}, {gallery_saver::kAlbum, "a"}},
        EncodableMap {{gallery_saver::kBytes, "not bytes"}, {gallery_saver::kName, "n"}, {gallery_saver::kAlbum, "a"}},
        EncodableMap {{gallery_saver::kBytes, EncodableList {std::int32_t {137}, std::int32_t {80}}},
            {gallery_saver::kName, "n"}, {gallery_saver::kAlbum, "a"}},
        EncodableMap {
            {gallery_saver::kBytes, EncodableBytes {}}, {gallery_saver::kName, "n"}, {gallery_saver::kAlbum, "a"}},
        EncodableMap {{gallery_saver::kBytes, kPng}, {gallery_saver::kAlbum, "a"}},
        EncodableMap {
            {gallery_saver::kBytes, kPng}, {gallery_saver::kName, std::int64_t {5}}, {gallery_saver::kAlbum, "a"}},
        EncodableMap {{gallery_saver::kBytes, kPng}, {gallery_saver::kName, plugin_tests::invalidUtf8()},
            {gallery_saver::kAlbum, "a"}},
        EncodableMap {{gallery_saver::kBytes, kPng}, {gallery_saver::kName, "n"}},
        EncodableMap {
            {gallery_saver::kBytes, kPng}, {gallery_saver::kName, "n"}, {gallery_saver::kAlbum, EncodableValue()}},
    };
    for (const auto& arguments : bad) {
        const auto response = call(gallery_saver::kMethodChannel, gallery_saver::kSave, arguments);
        EXPECT_EQ(response.code, kInvalidArgs) << describe(arguments);
        EXPECT_FALSE(response.message.value_or("").empty());
    }
    // Not even the album "a" exists, so the arguments are checked before any folder is made.
    EXPECT_TRUE(QDir(pictures).isEmpty());
}

TEST_F(GallerySaverTest, MissingOrUnusablePicturesFolderIsAnError)
{
    // An empty path stands for a system without a pictures folder and has its own error code,
    // apart from a failed write.
    picturesAnswer.clear();
    EXPECT_EQ(save(kPng, "n").code, gallery_saver::kNoPicturesFolder);

    // A file where the folder should be: the album cannot be made.
    picturesAnswer = root.filePath("not-a-folder");
    // Opening for writing creates the file, and its mere presence at that path is enough to stop
    // the folder from being made.
    QFile blocker(picturesAnswer);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto response = save(kPng, "n");
    EXPECT_EQ(response.code, gallery_saver::kSaveFailed);
    EXPECT_FALSE(response.message.value_or("").empty());
}
