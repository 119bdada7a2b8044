#pragma once

#include "core/convert_page_state.h"
#include "services/auth_client.h"
#include "services/cloud_services.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

namespace mensurio {

// Keeps a converter screen's drawer up to date with the signed-in user. Each time the app comes
// back to the foreground it writes "app resumed!" and, after the next frame, reloads the user
// when signed in and online, and subscribes to the user's changes; each change loads the user's
// document into the state. The subscriptions are children of this object and end with it. When
// the session ends, by whatever way, the state shows it signed out.
class AccountRefresh : public QObject
{
    Q_OBJECT

public:
    AccountRefresh(ConvertPageState &state, CloudServices &cloud, QObject *parent = nullptr);

    // The window whose next frame the refresh waits for.
    void setWindow(QQuickWindow *window) { m_window = window; }

    // What the application's state changes to; only the foreground one matters.
    void applicationStateChanged(Qt::ApplicationState state);
    // Runs the refresh now, as after the frame that follows a resume.
    void refresh();
    // "Sign Out" in the drawer: signs out at the service without waiting, and shows it at once.
    void signOut();

private:
    void subscribe();
    void userChanged(const std::optional<User> &user);
    void documentRead(const QString &uid, const Result<DocumentSnapshot> &result);

    ConvertPageState &m_state;
    CloudServices &m_cloud;
    QPointer<QQuickWindow> m_window;
};

} // namespace mensurio
