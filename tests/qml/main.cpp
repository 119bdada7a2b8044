#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

// The screens under test come from the app's QML module, which the test binary links.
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

QUICK_TEST_MAIN_WITH_SETUP(mensurio, Setup)

#include "main.moc"
