#pragma once

#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace quorval {

// A payment address as a QR code: black square modules on white with a
// quiet margin, error correction L, the version chosen from the text.
class PaymentQrCode : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // The white margin around the modules, in pixels.
    Q_PROPERTY(qreal margin READ margin WRITE setMargin NOTIFY marginChanged)
    Q_PROPERTY(int moduleCount READ moduleCount NOTIFY textChanged)

public:
    explicit PaymentQrCode(QQuickItem* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    qreal margin() const { return margin_; }
    void setMargin(qreal margin);
    int moduleCount() const { return size_; }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void textChanged();
    void marginChanged();

private:
    void encode();

    QString text_;
    qreal margin_ = 10;
    int size_ = 0;
    std::vector<bool> modules_;
};

} // namespace quorval
