#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace mensurio {

// Scrolls a Flickable so that the control with the keyboard's focus is in view whenever the focus
// moves to a control inside it: on a window lower than its screen, Tab would otherwise go on to
// controls below the window's edge.
class FocusInView : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(
        QQuickItem *flickable READ flickable WRITE setFlickable NOTIFY flickableChanged FINAL)

public:
    using QObject::QObject;

    QQuickItem *flickable() const { return m_flickable; }
    void setFlickable(QQuickItem *flickable);

signals:
    void flickableChanged();

private:
    void followWindow();
    void bringFocusIntoView();

    QPointer<QQuickItem> m_flickable;
    QMetaObject::Connection m_windowConnection;
    QMetaObject::Connection m_focusConnection;
};

} // namespace mensurio
