#pragma once

// A shown window with the root messenger layer over a page, as the root
// view has it, and ways to find, click and look at what it draws.

#include "core/view_loader.h"
#include "shell/app_main.h"
#include "support/quick_support.h"
#include "support/test_support.h"
#include "ui/messenger/messenger_host.h"
#include "ui/messenger/modal_route.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace messenger_testing {

class MessengerStage {
public:
    explicit MessengerStage(QSize size = {720, 560})
    {
        quorval::registerQmlTypes();
        engine_.addImportPath(QStringLiteral("qrc:/"));
        quorval::LoadedView view = quorval::loadView(engine_, QUrl::fromLocalFile(QStringLiteral(MESSENGER_STAGE_QML)));
        EXPECT_TRUE(view) << view.error.toStdString();
        root_ = std::move(view.object);
        if (!root_)
            return;
        window_.resize(size);
        root_->setParentItem(window_.contentItem());
        root_->setSize(size);
        QObject::connect(&window_, &QWindow::widthChanged, root_.get(), [this](int w) { root_->setWidth(w); });
        QObject::connect(&window_, &QWindow::heightChanged, root_.get(), [this](int h) { root_->setHeight(h); });
        window_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }
    ~MessengerStage() { root_.reset(); }

    QQuickWindow& window() { return window_; }
    QQmlEngine& engine() { return engine_; }
    QQuickItem* page() const { return root_->property("page").value<QQuickItem*>(); }
    quorval::MessengerHost* host() const
    {
        return qobject_cast<quorval::MessengerHost*>(root_->property("messengerLayer").value<QObject*>());
    }
    void setLocale(const QString& code) { root_->setProperty("locale", code); }
    void resize(QSize size) { window_.resize(size); }
    // Drops the whole content, as a root view that goes away.
    void clear() { root_.reset(); }

    template <typename T = QQuickItem> T* find(const QString& objectName) const
    {
        return root_ ? root_->findChild<T*>(objectName) : nullptr;
    }

    // A visible item of that name, waited for.
    QQuickItem* waitFor(const QString& objectName)
    {
        QQuickItem* found = nullptr;
        testing_support::waitUntil([&] {
            found = find(objectName);
            return found && found->isVisible();
        });
        return found;
    }

    // Whether the item of that name is on show at full opacity and size,
    // waited for.
    bool waitUntilShown(const QString& objectName)
    {
        return testing_support::waitUntil([&] { return testing_support::isFullyShown(find(objectName)); });
    }

    // Whether the dialog sheet's panel has slid all the way up, waited for.
    bool waitUntilSheetIsUp()
    {
        return testing_support::waitUntil([&] {
            QQuickItem* sheet = find(QStringLiteral("app-dialog-sheet"));
            QQuickItem* panel = find(QStringLiteral("app-dialog"));
            return sheet && panel && panel->y() == sheet->height() - panel->height();
        });
    }

    void click(QQuickItem* item)
    {
        ASSERT_TRUE(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window_, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    void clickAt(QPoint point) { QTest::mouseClick(&window_, Qt::LeftButton, Qt::NoModifier, point); }
    void press(Qt::Key key) { QTest::keyClick(&window_, key); }

    QImage grab(std::chrono::milliseconds settle = std::chrono::milliseconds(400))
    {
        testing_support::spin(settle);
        return window_.grabWindow();
    }

private:
    QQmlEngine engine_;
    QQuickWindow window_;
    std::unique_ptr<QQuickItem> root_;
};

using testing_support::saveForLooking;
} // namespace messenger_testing
