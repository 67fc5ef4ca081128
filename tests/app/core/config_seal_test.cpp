// The stored configuration's seal: what it opens, and what it refuses.

#include "core/config_seal.h"

#include <gtest/gtest.h>

namespace {

using quorval::ConfigSeal;

// Keys are 32 bytes long; the cases below try 16 bytes for opening and 31 for sealing, and both
// are refused.
const QByteArray kKey(32, 'k');
const QString kPlain = QStringLiteral("eyJvdXRib3VuZHMiOlt7InBhc3N3b3JkIjoibm9kZS1wYXNzIn1dfQ==");

TEST(ConfigSeal, OpensWhatItSealedAndNothingElse)
{
    const std::optional<QString> sealed = ConfigSeal::sealWith(kKey, kPlain);
    ASSERT_TRUE(sealed.has_value());
    EXPECT_TRUE(ConfigSeal::isSealed(*sealed));
    EXPECT_FALSE(sealed->contains(kPlain));
    EXPECT_EQ(ConfigSeal::openWith(kKey, *sealed), kPlain);
    // A fresh nonce each time: the same text never seals the same way.
    EXPECT_NE(ConfigSeal::sealWith(kKey, kPlain), sealed);

    QString changed = *sealed;
    // Swapping in A or B always changes the character and keeps it within the base64 alphabet, so
    // the refusal has to come from the seal's own check and not from decoding. Six places from the
    // end is also clear of the padding, which is at most two characters.
    changed[changed.size() - 6] = changed[changed.size() - 6] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    struct Case {
        const char* name;
        QByteArray key;
        QString text;
    };
    const Case refused[] = {
        {"another key", QByteArray(32, 'x'), *sealed},
        {"a key of another length", QByteArray(16, 'k'), *sealed},
        {"a changed byte", kKey, changed},
        {"cut short", kKey, sealed->left(20)},
        {"not sealed", kKey, kPlain},
        {"not base64 after the mark", kKey, QStringLiteral("sealed1:%%%%")},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConfigSeal::openWith(c.key, c.text), std::nullopt);
    }
    EXPECT_EQ(ConfigSeal::sealWith(QByteArray(31, 'k'), kPlain), std::nullopt);
}

} // namespace
