// The code input and the primary button as views, driven by keys, mouse
// and the clipboard: typing, deleting, pastes into any box, Enter, clear,
// and a busy button that ignores taps.

#include "support/quick_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Each call registers the types of one QML module. The suite set-up makes these calls before an
// engine compiles the stage, which imports Quorval.Ui.
void qml_register_types_Quorval_Core();
void qml_register_types_Quorval_L10n();
void qml_register_types_Quorval_Ui();

namespace {

using testing_support::findItem;

// The object names are the handles the tests search by. The vertical positions keep the two
// controls apart, so a click in the button's middle cannot land on a code box.
constexpr const char* kStage = R"(
import QtQuick
import Quorval.Ui

Item {
    width: 640
    height: 240
    VerificationCodeInput { objectName: "input"; y: 10; width: 640 }
    PrimaryButton { objectName: "button"; y: 150; width: 300; label: "Go"; icon: 0xF2F6 }
}
)";

// Loads the stage into a real window for each test, then drives it by focus, keys, mouse and
// clipboard. The helpers read results back from the live items: the code through the input's own
// function, the focus through the window's active item.
class FormControlsView : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A function-local static runs its initializer once per process, so the registration is
        // not repeated if the suite is set up again.
        static const bool registered = [] {
            qml_register_types_Quorval_Core();
            qml_register_types_Quorval_L10n();
            qml_register_types_Quorval_Ui();
            return true;
        }();
        Q_UNUSED(registered);
    }

    void SetUp() override
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // The stage has no file of its own. The URL gives it a base inside the resources, against
        // which relative references are resolved.
        component.setData(kStage, QUrl(QStringLiteral("qrc:/stage.qml")));
        ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_TRUE(root);
        window.resize(640, 240);
        root->setParentItem(window.contentItem());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        input = findItem(root.get(), QStringLiteral("input"));
        ASSERT_TRUE(input);
    }

    QQuickItem* box(int index) { return findItem(root.get(), QStringLiteral("code-box-%1").arg(index)); }
    // A function written in QML hands its result back as a QVariant, so the return argument must
    // have that type and is turned into a string afterwards.
    QString code() const
    {
        QVariant value;
        QMetaObject::invokeMethod(input, "code", Q_RETURN_ARG(QVariant, value));
        return value.toString();
    }
    // Reads the index from the focused item's name: the prefix has nine characters, so
    // "code-box-3" gives 3. No focus, or focus on another item, gives -1, which matches no box.
    int focusedBox() const
    {
        const QQuickItem* item = window.activeFocusItem();
        const QString name = item ? item->objectName() : QString();
        return name.startsWith(QLatin1String("code-box-")) ? name.mid(9).toInt() : -1;
    }
    // The assertion leaves this helper, not the calling test. A failed focus change is therefore
    // reported, but the test carries on.
    void focusBox(int index)
    {
        box(index)->forceActiveFocus();
        ASSERT_EQ(focusedBox(), index);
    }
    // Uses the platform's paste shortcut on whichever box has the focus, so a box must be focused
    // first.
    void paste(const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        QTest::keySequence(&window, QKeySequence::Paste);
    }

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    // Borrowed from the tree that root owns, and found anew in each set-up.
    QQuickItem* input = nullptr;
};

TEST_F(FormControlsView, TypingMovesAlongAndCompletesOnTheSixthDigit)
{
    // The signal is named by a string because the control is defined in QML and offers no C++
    // member to point to.
    QSignalSpy completed(input, SIGNAL(completed(QString)));
    focusBox(0);
    for (char digit = '1'; digit <= '6'; ++digit)
        QTest::keyClick(&window, digit);
    EXPECT_EQ(code(), QStringLiteral("123456"));
    // The sixth digit has no next box to move to, so the focus stays on index 5.
    EXPECT_EQ(focusedBox(), 5);
    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(completed.first().at(0).toString(), QStringLiteral("123456"));
}

TEST_F(FormControlsView, BackspaceEmptiesAndStepsBackButNotBeforeTheFirst)
{
    focusBox(0);
    for (char digit : {'1', '2', '3', '4'})
        QTest::keyClick(&window, digit);
    focusBox(3);
    // Puts the cursor behind the digit. With the cursor in front of it, Backspace would have
    // nothing to delete.
    QTest::keyClick(&window, Qt::Key_End);
    QTest::keyClick(&window, Qt::Key_Backspace);
    EXPECT_EQ(code(), QStringLiteral("123"));
    EXPECT_EQ(focusedBox(), 2);

    QMetaObject::invokeMethod(input, "clear");
    // Created after the clear, so the count covers just the Backspace in the empty first box.
    QSignalSpy edited(input, SIGNAL(edited(QString)));
    focusBox(0);
    QTest::keyClick(&window, Qt::Key_Backspace);
    EXPECT_EQ(focusedBox(), 0);
    EXPECT_EQ(edited.size(), 0);
}

TEST_F(FormControlsView, ALetterNeverLands)
{
    focusBox(0);
    QTest::keyClick(&window, 'a');
    EXPECT_EQ(code(), QString());
    EXPECT_EQ(box(0)->property("text").toString(), QString());
    EXPECT_EQ(focusedBox(), 0);
}

// The digits fill the boxes from index 0 whichever box received them. The focus then goes to the
// first box left empty, or stays on the last: three digits lead to index 3, six or more to index
// 5.
TEST_F(FormControlsView, PastesSpreadFromTheFirstBox)
{
    struct PasteCase {
        const char* name;
        int box;
        const char* clipboard;
        const char* code;
        int focus;
        int completions;
    };
    const PasteCase cases[] = {
        {"three digits", 0, "123", "123", 3, 0},
        {"six digits with a hyphen and a blank", 0, "12-3 456", "123456", 5, 1},
        {"eight digits", 0, "12345678", "123456", 5, 1},
        {"six digits into the fifth box", 4, "654321", "654321", 5, 1},
    };
    for (const PasteCase& c : cases) {
        // The stage is shared by the rows, so the boxes are emptied before the new spies start
        // counting.
        QMetaObject::invokeMethod(input, "clear");
        QSignalSpy edited(input, SIGNAL(edited(QString)));
        QSignalSpy completed(input, SIGNAL(completed(QString)));
        focusBox(c.box);
        paste(QString::fromUtf8(c.clipboard));
        EXPECT_EQ(code(), QString::fromUtf8(c.code)) << c.name;
        // Taking one character past the end of a string gives an empty one, so for "123" the boxes
        // 3 to 5 are expected to be empty.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(box(i)->property("text").toString(), QString::fromUtf8(c.code).mid(i, 1)) << c.name << i;
        EXPECT_EQ(focusedBox(), c.focus) << c.name;
        // A paste counts as one edit, however many boxes it fills.
        EXPECT_EQ(edited.size(), 1) << c.name;
        EXPECT_EQ(completed.size(), c.completions) << c.name;
    }
}

// The digit that makes the code whole lands in index 4 here. Completion depends on the last box
// receiving its input, not just on six boxes being filled.
TEST_F(FormControlsView, TheLastBoxFirstDoesNotComplete)
{
    QSignalSpy completed(input, SIGNAL(completed(QString)));
    focusBox(5);
    QTest::keyClick(&window, '6');
    focusBox(0);
    for (char digit = '1'; digit <= '5'; ++digit)
        QTest::keyClick(&window, digit);
    EXPECT_EQ(code(), QStringLiteral("123456"));
    EXPECT_EQ(completed.size(), 0);
}

TEST_F(FormControlsView, EnterMovesToTheNextBoxAndClearRefocusesTheFirst)
{
    focusBox(0);
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(&window, Qt::Key_Return);
        EXPECT_EQ(focusedBox(), i + 1);
    }
    // A sixth Enter, now in the last box, must leave the focus where it is.
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(focusedBox(), 5);

    paste(QStringLiteral("123456"));
    // Starts after the paste, whose own edit would otherwise be counted against the clear.
    QSignalSpy edited(input, SIGNAL(edited(QString)));
    QMetaObject::invokeMethod(input, "clear");
    EXPECT_EQ(code(), QString());
    EXPECT_EQ(box(3)->property("text").toString(), QString());
    EXPECT_EQ(focusedBox(), 0);
    EXPECT_EQ(edited.size(), 0);
}

TEST_F(FormControlsView, ABusyButtonIgnoresTapsAndShowsOnlyTheSpinner)
{
    QQuickItem* button = findItem(root.get(), QStringLiteral("button"));
    ASSERT_TRUE(button);
    QSignalSpy pressed(button, SIGNAL(pressed()));
    // Mouse events take window coordinates, so the button's middle is mapped out of its own
    // system. The point is worked out once and reused, so both clicks hit the same spot.
    const QPointF middle = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, middle.toPoint());
    EXPECT_EQ(pressed.size(), 1);

    button->setProperty("isLoading", true);
    QTest::mouseClick(&window, Qt::LeftButton, {}, middle.toPoint());
    // The count is still 1 from the first click, so the click made while loading added nothing.
    EXPECT_EQ(pressed.size(), 1);
    EXPECT_FALSE(findItem(button, QStringLiteral("primary-button-content"))->isVisible());
    EXPECT_TRUE(findItem(button, QStringLiteral("primary-button-spinner"))->isVisible());
}

} // namespace
