#include "app_startup.h"

#include "accounts/shared_preferences_helper.h"
#include "environment_file.h"
#include "services/profile_id.h"
#include "shared/accessible_elements.h"
#include "shared/after_next_frame.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocale>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickView>
#include <exception>
#include <optional>

// The controls' templates' module, in a static library of its own: the app's library keeps its
// registration only where it is named.
void qml_register_types_Mensurio_Templates();

namespace mensurio {
namespace {

// Start-up runs nothing in the background; the object exists for the parts that may one day,
// and starting it does nothing yet.
class BackgroundTaskManager
{
public:
    void start() { }

private:
    [[maybe_unused]] bool m_running = false;
};

// Which project and hosts this build's accounts talk to, compiled in as they are: one line at
// start, with no key.
void logCloudProject(const CloudConfig &config)
{
    const auto origin = [](const QUrl &url) {
        return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery).toString();
    };
    qInfo().noquote() << QStringLiteral(
                             "Accounts: project %1, authentication at %2, documents at %3")
                             .arg(config.projectId, origin(config.identityToolkitUrl({})),
                                  origin(QUrl(config.firestoreDocumentsUrl())));
}

// The configuration is read inside start-up, whose failures it logs.
std::unique_ptr<AppSession> startServices(const std::optional<CloudConfig> &cloudConfig,
                                          const QString &environmentFile)
{
    auto session = std::make_unique<AppSession>();
    session->cloud = CloudServices::initialize(
        cloudConfig ? *cloudConfig
                    : CloudConfig::fromResources().withEmulatorHostsFromEnvironment());
    session->keeper = std::make_unique<SessionKeeper>(
        session->cloud->auth(), QCoreApplication::applicationName(),
        session->cloud->config().projectId, preferencesProfileId());
    session->recovery = std::make_unique<AccountRecovery>(*session->cloud, *session->keeper);
    session->services
        = std::make_unique<AccountServices>(session->cloud.get(), session->recovery.get());
    session->cloud->store().setSettings(
        { .persistenceEnabled = true, .ignoreUndefinedProperties = false });
    BackgroundTaskManager().start();
    session->environment = loadEnvironmentFile(environmentFile);
    logCloudProject(session->cloud->config());
    return session;
}

std::unique_ptr<AppSession> startSession(QQuickView &view,
                                         const std::optional<CloudConfig> &cloudConfig,
                                         const QString &environmentFile)
{
    std::unique_ptr<AppSession> session;
    try {
        session = startServices(cloudConfig, environmentFile);
    } catch (const std::exception &error) {
        qWarning().noquote() << "Unhandled exception during start-up:" << error.what();
        return nullptr;
    }
    // Number texts never follow the user's locale; everything else speaks US English.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    installAccessibleElements();
    [[maybe_unused]] volatile auto registerTemplates = &qml_register_types_Mensurio_Templates;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    session->services->provideTo(*view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Mensurio/MensurioApp.qml")));
    if (view.status() != QQuickView::Ready) {
        qWarning().noquote() << "The root item could not be created:" << view.errors();
        return nullptr;
    }
    // Not before: the first frame waits for nothing of the keychain's.
    SessionKeeper *keeper = session->keeper.get();
    afterNextFrame(view, keeper, [keeper] {
        keeper->restore(
            SharedPreferencesHelper::profileSnapshot().value(QStringLiteral("id")).toString());
    });
    return session;
}

} // namespace

std::unique_ptr<AppSession> startApp(QQuickView &view, const QString &environmentFile)
{
    return startSession(view, std::nullopt, environmentFile);
}

std::unique_ptr<AppSession> startApp(QQuickView &view, CloudConfig cloudConfig,
                                     const QString &environmentFile)
{
    return startSession(view, std::move(cloudConfig), environmentFile);
}

} // namespace mensurio
