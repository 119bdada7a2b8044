#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace mensurio {

// The keypad's labels and key sizes. The keys grow with the window: a fifth of its width less
// 20, at most 80, and 0.7 of that high; the reset key is as high as the four grid rows.
class KeypadLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY sizeChanged FINAL)
    Q_PROPERTY(qreal keyWidth READ keyWidth NOTIFY sizeChanged FINAL)
    Q_PROPERTY(qreal keyHeight READ keyHeight NOTIFY sizeChanged FINAL)
    Q_PROPERTY(qreal resetKeyHeight READ resetKeyHeight NOTIFY sizeChanged FINAL)
    Q_PROPERTY(qreal gap READ gap CONSTANT FINAL)
    Q_PROPERTY(QVariantList keyRows READ keyRows CONSTANT FINAL)
    Q_PROPERTY(QString resetLabel READ resetLabel CONSTANT FINAL)

public:
    using QObject::QObject;

    qreal windowWidth() const { return m_windowWidth; }
    void setWindowWidth(qreal width);
    qreal keyWidth() const;
    qreal keyHeight() const { return 0.7 * keyWidth(); }
    qreal resetKeyHeight() const;
    static qreal gap() { return 12; }
    // "1" "2" "3" / "4" "5" "6" / "7" "8" "9" / "." "0" "⌫"
    static QVariantList keyRows();
    static QString resetLabel() { return QStringLiteral("\u21BA"); }
    // What a screen reader says for a key: what "⌫" and "↺" do, the label for the others.
    Q_INVOKABLE static QString spokenName(const QString &label);
    // The key an arrow moves the focus to from the key with that label: across (columns) and
    // down (rows) one step each way, kept inside the keypad. Right of the grid's last column is
    // the reset key, and left of the reset key the grid's first row.
    Q_INVOKABLE static QString neighbour(const QString &label, int across, int down);

signals:
    void sizeChanged();

private:
    qreal m_windowWidth = 0;
};

} // namespace mensurio
