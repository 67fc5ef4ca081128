// The texts that views get from the localisation scope lay out in the
// direction of the scope's language, whatever their first letter: a
// Persian text that starts with a Latin code reads right to left, an
// English one that starts with an Arabic name left to right. The message
// variants themselves keep their texts as the tables hold them.

#include "l10n/app_localizations_delegate.h"
#include "l10n/localization_scope.h"
#include "l10n/text_direction.h"

#include <QFont>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace quorval;

namespace {

// The paragraph direction that Qt's text layout gives the text (its
// default option takes the direction from the text, as Qt Quick's does):
// a right-to-left paragraph starts at its right end, so its first position
// lies right of its last, or both at the right end when the whole text is
// one run of the other direction.
Qt::LayoutDirection laidOut(const QString& text)
{
    QTextLayout layout(text, QFont());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(10000);
    layout.endLayout();
    const qreal start = line.cursorToX(0);
    const qreal end = line.cursorToX(int(text.size()));
    return start > end || (start == end && start > 0) ? Qt::RightToLeft : Qt::LeftToRight;
}

struct DirectionCase {
    const char* locale;
    const char* what;
    std::function<QString(const AppLocalizations&)> text;
    Qt::LayoutDirection direction;
};

const QString kArabicName = QString::fromUtf8("كوورفال");

const DirectionCase kCases[] = {
    // A placeholder first, filled with a Latin code.
    {"fa", "promoApplied", [](const AppLocalizations& m) { return m.promoApplied(QStringLiteral("SAVE20"), 20); },
        Qt::RightToLeft},
    {"ur", "promoApplied", [](const AppLocalizations& m) { return m.promoApplied(QStringLiteral("SAVE20"), 20); },
        Qt::RightToLeft},
    // A Latin word first.
    {"fa", "openWeChatToScan", [](const AppLocalizations& m) { return m.openWeChatToScan(); }, Qt::RightToLeft},
    {"ur", "abaRouting", [](const AppLocalizations& m) { return m.abaRouting(); }, Qt::RightToLeft},
    // Latin only: the English check labels and the Latin product name.
    {"ar", "accountService", [](const AppLocalizations& m) { return m.accountService(); }, Qt::RightToLeft},
    {"ur", "appTitle", [](const AppLocalizations& m) { return m.appTitle(); }, Qt::RightToLeft},
    // A number first and no letter at all.
    {"ar", "posterBonusDays", [](const AppLocalizations& m) { return m.posterBonusDays(30); }, Qt::RightToLeft},
    // The other way round: English text that starts with an Arabic name.
    {"en", "aboutDescription", [](const AppLocalizations& m) { return m.aboutDescription(kArabicName); },
        Qt::LeftToRight},
    {"de", "aboutDescription", [](const AppLocalizations& m) { return m.aboutDescription(kArabicName); },
        Qt::LeftToRight},
    // Texts that start in their own direction.
    {"ar", "promoApplied", [](const AppLocalizations& m) { return m.promoApplied(QStringLiteral("SAVE20"), 20); },
        Qt::RightToLeft},
    {"en", "promoApplied", [](const AppLocalizations& m) { return m.promoApplied(QStringLiteral("SAVE20"), 20); },
        Qt::LeftToRight},
};

} // namespace

TEST(TextDirection, ScopeTextsLayOutInTheLanguagesDirectionWhereverTheyStart)
{
    LocalizationScope scope;
    for (const DirectionCase& c : kCases) {
        scope.setLocaleName(QString::fromLatin1(c.locale));
        ASSERT_TRUE(scope.messages());
        const QString text = c.text(*scope.messages());
        EXPECT_EQ(laidOut(text), c.direction) << c.locale << " " << c.what << ": " << text.toStdString();
        // Qt Quick aligns a text without an alignment of its own by the
        // same reading.
        EXPECT_EQ(text.isRightToLeft(), c.direction == Qt::RightToLeft) << c.locale << " " << c.what;
    }
}

// What a view shows differs from the table only by the invisible mark in
// front, and only where the text would otherwise start the other way.
TEST(TextDirection, ScopeTextsAreTheTablesTextsWithAtMostALeadingMark)
{
    LocalizationScope scope;
    for (const DirectionCase& c : kCases) {
        scope.setLocaleName(QString::fromLatin1(c.locale));
        const QString shown = c.text(*scope.messages());
        const QString table = c.text(*AppLocalizations::forLocale(localeFromCode(QString::fromLatin1(c.locale))));
        const bool alreadyRight = laidOut(table) == c.direction;
        if (alreadyRight) {
            EXPECT_EQ(shown, table) << c.locale << " " << c.what;
        } else {
            ASSERT_EQ(shown.size(), table.size() + 1) << c.locale << " " << c.what;
            EXPECT_EQ(shown.mid(1), table) << c.locale << " " << c.what;
            EXPECT_EQ(shown.at(0).category(), QChar::Other_Format) << c.locale << " " << c.what;
        }
    }
    // The tables' own texts keep their first letter.
    EXPECT_EQ(
        AppLocalizations::forLocale(localeFromCode(QStringLiteral("fa")))->promoApplied(QStringLiteral("SAVE20"), 20),
        QString::fromUtf8("SAVE20 اعمال شد (20٪ تخفیف)"));
}

TEST(TextDirection, AnEmptyArgumentGivesAnEmptyText)
{
    LocalizationScope scope;
    scope.setLocaleName(QStringLiteral("fa"));
    EXPECT_EQ(scope.messages()->verificationAddress(QString()), QString());
}

TEST(TextDirection, AMarkGoesInFrontOnlyWhereTheTextWouldStartTheOtherWay)
{
    const QString rlm(QChar(0x200F));
    const QString lrm(QChar(0x200E));
    const QString arabic = QString::fromUtf8("تم");
    struct Case {
        QString text;
        Qt::LayoutDirection direction;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("SAVE20 ") + arabic, Qt::RightToLeft, rlm + QStringLiteral("SAVE20 ") + arabic},
        {arabic + QStringLiteral(" SAVE20"), Qt::RightToLeft, arabic + QStringLiteral(" SAVE20")},
        {QStringLiteral("(20%)"), Qt::RightToLeft, rlm + QStringLiteral("(20%)")},
        {QStringLiteral("20 ") + arabic, Qt::RightToLeft, QStringLiteral("20 ") + arabic},
        {arabic + QStringLiteral(" replied"), Qt::LeftToRight, lrm + arabic + QStringLiteral(" replied")},
        {QStringLiteral("Applied ") + arabic, Qt::LeftToRight, QStringLiteral("Applied ") + arabic},
        {QStringLiteral("(20%)"), Qt::LeftToRight, QStringLiteral("(20%)")},
        {QString(), Qt::RightToLeft, QString()},
        // A mark already there decides, like any strong letter.
        {rlm + QStringLiteral("SAVE20"), Qt::RightToLeft, rlm + QStringLiteral("SAVE20")},
        // An isolated run does not set the paragraph's direction.
        {QString(QChar(0x2067)) + arabic + QChar(0x2069) + QStringLiteral(" ok"), Qt::LeftToRight,
            QString(QChar(0x2067)) + arabic + QChar(0x2069) + QStringLiteral(" ok")},
        {QString(QChar(0x2066)) + QStringLiteral("ok") + QChar(0x2069) + QStringLiteral(" 5"), Qt::RightToLeft,
            rlm + QChar(0x2066) + QStringLiteral("ok") + QChar(0x2069) + QStringLiteral(" 5")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(inParagraphDirection(c.text, c.direction), c.expected) << c.text.toStdString();
        if (!c.text.isEmpty()) {
            EXPECT_EQ(laidOut(inParagraphDirection(c.text, c.direction)), c.direction) << c.text.toStdString();
        }
    }
}

TEST(TextDirection, TheFirstStrongLetterOutsideSurrogatesAndIsolates)
{
    EXPECT_EQ(firstStrongDirection(u"123 ()"), std::nullopt);
    // An Adlam letter (right to left) beyond the basic plane.
    EXPECT_EQ(firstStrongDirection(QString::fromUcs4(U"\U0001E900 a")), Qt::RightToLeft);
    EXPECT_EQ(firstStrongDirection(QString::fromUcs4(U"\U0001F600 a")), Qt::LeftToRight);
    // An unmatched isolate ends the text's visible part.
    EXPECT_EQ(firstStrongDirection(QString(QChar(0x2068)) + QStringLiteral("abc")), std::nullopt);
    // A stray end of isolate is ignored.
    EXPECT_EQ(firstStrongDirection(QString(QChar(0x2069)) + QStringLiteral("abc")), Qt::LeftToRight);
}

// The window caption and other readers that lay nothing out reach the
// table's texts through the views' set.
TEST(TextDirection, TheViewsSetLeadsBackToTheTablesTexts)
{
    LocalizationScope scope;
    scope.setLocaleName(QStringLiteral("ur"));
    EXPECT_EQ(scope.messages()->appTitle(), QString(QChar(0x200F)) + QStringLiteral("Quorval"));
    EXPECT_EQ(scope.messages()->undirected().appTitle(), QStringLiteral("Quorval"));
    EXPECT_EQ(scope.messages()->localeCode(), QStringLiteral("ur"));
    EXPECT_EQ(scope.messages()->undirected().localeCode(), QStringLiteral("ur"));
}
