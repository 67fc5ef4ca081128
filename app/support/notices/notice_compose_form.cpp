#include "support/notices/notice_compose_form.h"

#include <QPointer>

namespace quorval {

NoticeComposeForm::NoticeComposeForm(Publish publish, QObject* parent)
    : QObject(parent)
    , publish_(std::move(publish))
{
}

qsizetype NoticeComposeForm::characters(const QString& text)
{
    return text.toUcs4().size();
}

QString NoticeComposeForm::clamped(const QString& text, qsizetype most)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (count == most)
            return text.left(i);
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++count;
    }
    return text;
}

bool NoticeComposeForm::titleValid(const QString& title)
{
    const qsizetype length = characters(title.trimmed());
    return length >= titleMin && length <= titleMaxLength;
}

bool NoticeComposeForm::contentValid(const QString& content)
{
    return characters(content.trimmed()) >= contentMin;
}

void NoticeComposeForm::setTitle(const QString& title)
{
    const QString value = clamped(title, titleMaxLength);
    if (value == title_) {
        // The field still shows the longer text: tell it again.
        if (value != title)
            Q_EMIT changed();
        return;
    }
    title_ = value;
    Q_EMIT changed();
}

void NoticeComposeForm::setContent(const QString& content)
{
    const QString value = clamped(content, contentMaxLength);
    if (value == content_) {
        if (value != content)
            Q_EMIT changed();
        return;
    }
    content_ = value;
    Q_EMIT changed();
}

void NoticeComposeForm::submit()
{
    titleError_ = !titleValid(title_);
    contentError_ = !contentValid(content_);
    Q_EMIT changed();
    if (titleError_ || contentError_ || publishing_)
        return;
    auto run = runPublish(title_.trimmed(), content_.trimmed());
    Q_UNUSED(run);
}

QCoro::Task<> NoticeComposeForm::runPublish(QString title, QString content)
{
    QPointer<NoticeComposeForm> self(this);
    publishing_ = true;
    Q_EMIT changed();
    bool success = false;
    try {
        if (publish_) {
            auto publication = publish_(std::move(title), std::move(content));
            success = co_await std::move(publication);
        }
    } catch (...) {
        success = false;
    }
    if (!self)
        co_return;
    publishing_ = false;
    Q_EMIT changed();
    Q_EMIT published(success);
}

} // namespace quorval
