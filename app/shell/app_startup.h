#pragma once

#include "account_services.h"
#include "deletion/account_recovery.h"
#include "services/cloud_services.h"
#include "services/session_keeper.h"

#include <QHash>
#include <QString>
#include <memory>

class QQuickView;

namespace mensurio {

// The environment asset bundled with the app.
inline const QString defaultEnvironmentFile = QStringLiteral(":/qt/qml/Mensurio/assets/.env");

// What start-up leaves running for the life of the process.
struct AppSession
{
    std::unique_ptr<CloudServices> cloud;
    std::unique_ptr<SessionKeeper> keeper; // of the cloud's session, so it goes first
    std::unique_ptr<AccountRecovery> recovery; // of both, so it goes before them
    std::unique_ptr<AccountServices> services; // what the screens see of the three: goes first
    QHash<QString, QString> environment;
};

// The app's start-up in the host's window, in order: the cloud services from the compiled
// configuration, the document store's settings (on-device persistence on), the environment
// asset, then the root item with the converter screen, whose engine is given the services. A
// failing step is written to the log and ends start-up: the window stays empty and nothing is
// returned. After the first frame, the session kept from the last run is read from the system
// keychain and restored, and a deletion of an account that was under way when the app last stopped
// goes on.
std::unique_ptr<AppSession> startApp(QQuickView &view,
                                     const QString &environmentFile = defaultEnvironmentFile);
// The same with the given cloud configuration in place of the compiled one: tests put a fault
// forwarder of their own in front of a service.
std::unique_ptr<AppSession> startApp(QQuickView &view, CloudConfig cloudConfig,
                                     const QString &environmentFile = defaultEnvironmentFile);

} // namespace mensurio
