#pragma once

// A window that shows one QML file with the app's module, for the view
// tests of the shell; PNGs for looking at only when QUORVAL_GALLERY_DIR
// names a folder.

#include "core/theme.h"
#include "core/theme_state.h"
#include "core/view_loader.h"
#include "shell/app_main.h"

#include "support/quick_support.h"
#include "support/test_support.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quick_testing {

using testing_support::saveForLooking;
inline void showTheme(bool dark)
{
    quorval::ThemeState::instance().show(dark ? quorval::darkTheme() : quorval::lightTheme());
}

class QuickStage {
public:
    QuickStage(const QUrl& url, QSize size, const QVariantMap& properties = {})
    {
        quorval::registerQmlTypes();
        engine_.addImportPath(QStringLiteral("qrc:/"));
        quorval::LoadedView view = quorval::loadView(engine_, url, properties);
        EXPECT_TRUE(view) << view.error.toStdString();
        item_ = std::move(view.object);
        if (!item_)
            return;
        item_->setParentItem(window_.contentItem());
        resize(size);
        window_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }
    ~QuickStage() { item_.reset(); }

    QQuickItem* item() const { return item_.get(); }
    QQuickWindow& window() { return window_; }
    QQmlEngine& engine() { return engine_; }

    void resize(QSize size)
    {
        window_.resize(size);
        item_->setSize(size);
    }

    // Looks through the visual tree as well: a Repeater's or a Loader's
    // items are not QObject children of the view they show in.
    template <typename T = QQuickItem> T* find(const QString& name) const
    {
        return item_ ? qobject_cast<T*>(findIn(item_.get(), name)) : nullptr;
    }

    static QObject* findIn(QObject* root, const QString& name)
    {
        if (!root)
            return nullptr;
        if (root->objectName() == name)
            return root;
        if (auto* item = qobject_cast<QQuickItem*>(root)) {
            for (QQuickItem* child : item->childItems()) {
                if (QObject* found = findIn(child, name))
                    return found;
            }
        }
        for (QObject* child : root->children()) {
            if (qobject_cast<QQuickItem*>(child))
                continue; // visited as a child item, or not shown
            if (QObject* found = findIn(child, name))
                return found;
        }
        return nullptr;
    }

    // The item's centre in window coordinates.
    static QPoint centreOf(const QQuickItem* item)
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    void click(const QQuickItem* item) { QTest::mouseClick(&window_, Qt::LeftButton, {}, centreOf(item)); }

    // By key anywhere in the window: on the page or in a dialog or sheet
    // opened above it.
    QQuickItem* inWindow(const QString& key) const { return testing_support::findItem(window_.contentItem(), key); }
    bool shows(const QString& key) const
    {
        const QQuickItem* item = inWindow(key);
        return item && item->isVisible();
    }
    bool waitShows(const QString& key)
    {
        return testing_support::waitUntil([&] { return shows(key); });
    }
    QString textOf(const QString& key) const
    {
        const QQuickItem* item = inWindow(key);
        return item ? item->property("text").toString() : QString();
    }
    // Clicks the centre of the item of that key.
    void click(const QString& key)
    {
        QQuickItem* item = inWindow(key);
        ASSERT_TRUE(item) << key.toStdString();
        click(item);
    }
    // A field's text as typing it would set it.
    void setText(const QString& key, const QString& text)
    {
        QQuickItem* field = inWindow(key);
        ASSERT_TRUE(field) << key.toStdString();
        field->setProperty("text", text);
    }

    QImage grab(std::chrono::milliseconds settle = std::chrono::milliseconds(50))
    {
        testing_support::spin(settle);
        return window_.grabWindow();
    }

private:
    QQmlEngine engine_;
    QQuickWindow window_;
    std::unique_ptr<QQuickItem> item_;
};

} // namespace quick_testing
