#pragma once

#include "services/cloud_services.h"
#include "shell/account_services.h"
#include "support/closed_port.h"

#include <QObject>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <memory>

// The screens under test come from the app's QML module, which the test binary links, in the
// app's style. The account screens talk to services that are stopped: nothing listens on their
// ports, so every call fails at once with a network error.
class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable() { QQuickStyle::setStyle(QStringLiteral("Material")); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        auto config = mensurio::CloudConfig::fromResources();
        config.authEmulatorHost = config.firestoreEmulatorHost = mensurio::testing::closedPort();
        m_services.reset();
        m_cloud = mensurio::CloudServices::initialize(std::move(config),
                                                      m_folder.filePath("cache.sqlite"));
        m_services = std::make_unique<mensurio::AccountServices>(m_cloud.get());
        m_services->provideTo(*engine);
    }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<mensurio::CloudServices> m_cloud;
    std::unique_ptr<mensurio::AccountServices> m_services; // of the cloud's, so it goes first
};
