#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QQuickStyle>

// The screens under test come from the app's QML module, which the test binary links, in the
// app's style.
class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable() { QQuickStyle::setStyle(QStringLiteral("Material")); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }
};
