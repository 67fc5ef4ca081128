#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorval {

// A notice's timestamp line for a view: made again whenever the language
// changes, so that a popup left open follows it.
class NoticeTimestamp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Milliseconds since 1970-01-01 UTC of the notice's creation.
    Q_PROPERTY(double createdAtMs READ createdAtMs WRITE setCreatedAtMs NOTIFY changed)
    // Whether the creation time was read with a zone; without one it is
    // already local wall time.
    Q_PROPERTY(bool utc READ utc WRITE setUtc NOTIFY changed)
    // One of the app's language codes.
    Q_PROPERTY(QString localeCode READ localeCode WRITE setLocaleCode NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    using QObject::QObject;

    double createdAtMs() const { return double(createdAtMs_); }
    void setCreatedAtMs(double ms);
    bool utc() const { return utc_; }
    void setUtc(bool utc);
    QString localeCode() const { return localeCode_; }
    void setLocaleCode(const QString& code);
    QString text() const;

Q_SIGNALS:
    void changed();

private:
    qint64 createdAtMs_ = 0;
    bool utc_ = true;
    QString localeCode_;
};

} // namespace quorval
