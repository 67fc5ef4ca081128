#pragma once

#include "responsive_metrics.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QQuickWindow;

namespace quorval {

class ResponsiveAttached;

// The app's layout metrics. C++ reads the metrics of the latest window
// reading through the static helpers. QML reads them through the attached
// object of any item, which follows the window that item is shown in:
//
//     Text { font.pixelSize: Responsive.metrics.fontSize(14) }
//
// Bindings that read Responsive.metrics are re-evaluated whenever the
// window's size or the text scale changes.
class Responsive : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read through the attached properties")
    QML_ATTACHED(quorval::ResponsiveAttached)

public:
    // Takes a window's logical size and the user's text scale as the
    // metrics that the static helpers read.
    static void init(QSizeF windowSize, double textScale);
    static void init(QSizeF windowSize) { init(windowSize, textScale()); }
    // The latest metrics; before any window reading, those of the desktop
    // reference size, where every helper gives its design size back.
    static const ResponsiveMetrics& current();
    static bool initialised();

    // The user's text-size setting; 1 unless the platform gives one.
    static double textScale();
    static void setTextScale(double scale);

    static double scale(double x) { return current().scale(x); }
    static double fontSize(double x) { return current().fontSize(x); }
    static double captionFontSize() { return current().captionFontSize(); }
    static double bodyFontSize() { return current().bodyFontSize(); }
    static double textSize(double x, double maxScale) { return current().textSize(x, maxScale); }
    static double iconSize(double x) { return current().iconSize(x); }
    static EdgeInsets padding(double x) { return current().padding(x); }
    static EdgeInsets symmetricPadding(double horizontal = 0, double vertical = 0)
    {
        return current().symmetricPadding(horizontal, vertical);
    }
    static EdgeInsets paddingOnly(double left = 0, double top = 0, double right = 0, double bottom = 0)
    {
        return current().paddingOnly(left, top, right, bottom);
    }
    static double radius(double x) { return current().radius(x); }

    // Back to no reading and a text scale of 1, for tests.
    static void resetForTesting();

    // Tells C++ listeners that the latest metrics or the text scale changed.
    static Responsive& notifier();

    static ResponsiveAttached* qmlAttachedProperties(QObject* object);

Q_SIGNALS:
    void metricsChanged();
    void textScaleChanged();

private:
    Responsive() = default;
};

// The metrics of the window that an item is shown in; an item that is not
// in a window yet reads the latest metrics of any window.
class ResponsiveAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(quorval::ResponsiveMetrics metrics READ metrics NOTIFY metricsChanged)
    Q_PROPERTY(bool isMobile READ isMobile NOTIFY metricsChanged)
    Q_PROPERTY(bool isTablet READ isTablet NOTIFY metricsChanged)
    Q_PROPERTY(bool isDesktop READ isDesktop NOTIFY metricsChanged)
    Q_PROPERTY(double scaleFactor READ scaleFactor NOTIFY metricsChanged)
    Q_PROPERTY(double spacingUnit READ spacingUnit NOTIFY metricsChanged)

public:
    explicit ResponsiveAttached(QObject* object);

    ResponsiveMetrics metrics() const { return metrics_; }
    bool isMobile() const { return metrics_.isMobile(); }
    bool isTablet() const { return metrics_.isTablet(); }
    bool isDesktop() const { return metrics_.isDesktop(); }
    double scaleFactor() const { return metrics_.scaleFactor; }
    double spacingUnit() const { return metrics_.spacingUnit; }

Q_SIGNALS:
    void metricsChanged();

private:
    void followWindow(QQuickWindow* window);
    void refresh();

    QPointer<QQuickItem> item_;
    QPointer<QQuickWindow> window_;
    QMetaObject::Connection widthConnection_;
    QMetaObject::Connection heightConnection_;
    ResponsiveMetrics metrics_;
};

} // namespace quorval
