#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>

namespace quorval {

// The compose dialog's form: the two texts, their checks after a submit,
// and the publication, which runs while the dialog stays open so that a
// failure keeps what was typed. Lengths are counted in characters (code
// points) on the trimmed text, as the provider counts them.
class NoticeComposeForm : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(NoticeComposeFormState)
    QML_UNCREATABLE("Made by the notices screen")
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY changed)
    Q_PROPERTY(bool titleError READ titleError NOTIFY changed)
    Q_PROPERTY(bool contentError READ contentError NOTIFY changed)
    Q_PROPERTY(bool publishing READ publishing NOTIFY changed)
    Q_PROPERTY(int titleLength READ titleLength NOTIFY changed)
    Q_PROPERTY(int contentLength READ contentLength NOTIFY changed)
    Q_PROPERTY(int titleMax READ titleMax CONSTANT)
    Q_PROPERTY(int contentMax READ contentMax CONSTANT)

public:
    static constexpr int titleMin = 5;
    static constexpr int titleMaxLength = 100;
    static constexpr int contentMin = 10;
    static constexpr int contentMaxLength = 5000;

    // Publishes the trimmed texts; true on success.
    using Publish = std::function<QCoro::Task<bool>(QString title, QString content)>;

    explicit NoticeComposeForm(Publish publish, QObject* parent = nullptr);

    static qsizetype characters(const QString& text);
    // `text` cut after `most` characters; a pair is never split.
    static QString clamped(const QString& text, qsizetype most);
    static bool titleValid(const QString& title);
    static bool contentValid(const QString& content);

    QString title() const { return title_; }
    QString content() const { return content_; }
    // Longer texts are cut to the field's limit.
    void setTitle(const QString& title);
    void setContent(const QString& content);
    bool titleError() const { return titleError_; }
    bool contentError() const { return contentError_; }
    bool publishing() const { return publishing_; }
    int titleLength() const { return static_cast<int>(characters(title_)); }
    int contentLength() const { return static_cast<int>(characters(content_)); }
    int titleMax() const { return titleMaxLength; }
    int contentMax() const { return contentMaxLength; }

    // Checks both fields; when they pass and no publication runs, publishes.
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void changed();
    // The publication ended; the dialog closes on success.
    void published(bool success);

private:
    QCoro::Task<> runPublish(QString title, QString content);

    Publish publish_;
    QString title_;
    QString content_;
    bool titleError_ = false;
    bool contentError_ = false;
    bool publishing_ = false;
};

} // namespace quorval
