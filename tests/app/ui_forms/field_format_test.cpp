// Input filters on a real text field: typed keys and a clipboard paste go
// through the filters, and the field shows their result.

#include "ui/forms/field_format.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using quorval::FieldFormat;

namespace {

// Sets up a real TextInput in a shown window and attaches the formatter to it, so keys and pastes
// arrive as they would from a user. Members are destroyed in reverse order: the formatter goes
// first, then the field, then the window and the engine that the field depends on.
class FieldFormatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nTextInput { width: 200; height: 30; focus: true }", QUrl());
        ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
        field.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_TRUE(field);
        window.resize(240, 60);
        field->setParentItem(window.contentItem());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Key events sent to the window go to the item with active focus, so without this the
        // typed keys would miss the field.
        field->forceActiveFocus();
        format.setTarget(field.get());
    }

    QString text() const { return field->property("text").toString(); }
    void typeText(const char* keys)
    {
        // Sends one press and release per character, so the filters see a separate edit for each
        // key.
        for (const char* key = keys; *key; ++key)
            QTest::keyClick(&window, *key);
    }

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> field;
    FieldFormat format;
};

TEST_F(FieldFormatTest, TypedKeysAreFilteredAndUpperCased)
{
    format.setFormatters({"max:32", "allow:[A-Za-z0-9-]", "upper"});
    // Seven keys go in. The blank and the exclamation mark are dropped, which leaves five
    // characters and the cursor after the fifth.
    typeText("ab c!-9");
    EXPECT_EQ(text(), QStringLiteral("ABC-9"));
    EXPECT_EQ(field->property("cursorPosition").toInt(), 5);
}

TEST_F(FieldFormatTest, APasteIsSeenWholeBeforeTheCut)
{
    format.setFormatters({"max:32", "allow:[A-Za-z0-9-]", "upper"});
    // The text has 40 characters. The cut to 32 ends after "uv", and dropping the 10 blanks in
    // that part leaves 22 letters. Filtering key by key would have let more through.
    QGuiApplication::clipboard()->setText(QStringLiteral("ab cd ef gh ij kl mn op qr st uv wx yz12"));
    QTest::keySequence(&window, QKeySequence::Paste);
    EXPECT_EQ(text(), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUV"));
}

TEST_F(FieldFormatTest, NoCharacterPastTheLimit)
{
    format.setFormatters({"allow:[A-Za-z0-9]", "max:20"});
    typeText("abcdefghij0123456789xyz_");
    EXPECT_EQ(text(), QStringLiteral("abcdefghij0123456789"));
}

TEST_F(FieldFormatTest, TextSetByTheProgramIsLeftAlone)
{
    format.setFormatters({"upper"});
    // Writing the property is not a user edit, so the upper-case filter must not touch it.
    field->setProperty("text", QStringLiteral("kept lower"));
    EXPECT_EQ(text(), QStringLiteral("kept lower"));
}

} // namespace
