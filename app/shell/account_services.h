#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace mensurio {

class AccountRecovery;
class CloudServices;

// The accounts' services as the screens see them: the cloud services and the account recovery
// that start-up made and owns. Start-up hands them to its QML engine once, as the singleton
// AccountServices, and each screen hands that to its model. A model without them (made by no
// start-up) is the app without accounts: its account actions say so.
class AccountServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Not made without arguments: QML would make the singleton so, in place of create().
    explicit AccountServices(CloudServices *cloud, AccountRecovery *recovery = nullptr,
                             QObject *parent = nullptr);

    // Null in the app without accounts.
    CloudServices *cloud() const { return m_cloud; }
    AccountRecovery *recovery() const { return m_recovery; }

    // Makes these the engine's AccountServices, before it loads a screen.
    void provideTo(QQmlEngine &engine);
    // QML's factory of the singleton: the services provided to the engine, or none.
    static AccountServices *create(QQmlEngine *engine, QJSEngine *scriptEngine);

private:
    CloudServices *m_cloud;
    AccountRecovery *m_recovery;
};

} // namespace mensurio
