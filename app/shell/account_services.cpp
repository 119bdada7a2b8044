#include "account_services.h"

#include <QPointer>
#include <QQmlEngine>

namespace mensurio {
namespace {

// Each engine keeps its own, so that two windows (or two tests) never share services.
constexpr const char *engineProperty = "mensurioAccountServices";

} // namespace

AccountServices::AccountServices(CloudServices *cloud, AccountRecovery *recovery, QObject *parent)
    : QObject(parent), m_cloud(cloud), m_recovery(recovery)
{ }

void AccountServices::provideTo(QQmlEngine &engine)
{
    engine.setProperty(engineProperty, QVariant::fromValue(QPointer<AccountServices>(this)));
}

AccountServices *AccountServices::create(QQmlEngine *engine, QJSEngine * /*scriptEngine*/)
{
    if (const auto provided = engine->property(engineProperty).value<QPointer<AccountServices>>()) {
        // Start-up owns them; the engine must not delete them with itself.
        QJSEngine::setObjectOwnership(provided, QJSEngine::CppOwnership);
        return provided;
    }
    // The engine's own, and it goes with the engine.
    return new AccountServices(nullptr);
}

} // namespace mensurio
