#include "account_refresh.h"

#include "accounts/connectivity.h"
#include "services/debug_log.h"
#include "services/error_codes.h"
#include "shared/after_next_frame.h"

#include <QDebug>
#include <QGuiApplication>

namespace mensurio {
namespace {

// The debug log's line for an account that the service has disabled or no longer has, or null
// for any other error.
const char *accountFailureLine(const ServiceError &error)
{
    if (!error.isAuthError())
        return nullptr;
    if (error.code == authCode::userDisabled)
        return "The user account has been disabled by an administrator.";
    if (error.code == authCode::userNotFound)
        return "The user account no longer exists.";
    return nullptr;
}

} // namespace

AccountRefresh::AccountRefresh(ConvertPageState &state, CloudServices &cloud, QObject *parent)
    : QObject(parent), m_state(state), m_cloud(cloud)
{
    if (qGuiApp != nullptr)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                &AccountRefresh::applicationStateChanged);
    // However the session ends (here, on another screen, or refused by the service), no drawer
    // goes on offering a session that is not there.
    connect(&m_cloud.auth(), &AuthClient::sessionEnded, this, [this] { m_state.clearLogin(); });
}

void AccountRefresh::applicationStateChanged(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationActive)
        return;
    qCDebug(debugLog, "app resumed!");
    if (!m_window) {
        refresh();
        return;
    }
    afterNextFrame(*m_window, this, [this] { refresh(); });
}

void AccountRefresh::refresh()
{
    if (!m_cloud.auth().currentUser()) {
        subscribe();
        return;
    }
    isOnline(this, [this](const Result<bool> &online) {
        if (!online.ok()) { // no probe: this refresh ends here
            qCDebug(debugLog).noquote() << online.error().toString();
            return;
        }
        if (online.value()) {
            // The client has ended a session the service refused; the line says why, as a read
            // of the document that meets the refusal first says it.
            m_cloud.auth().reload(this, [](const Result<AccountDetails> &reloaded) {
                if (reloaded.ok())
                    qCDebug(debugLog, "User reloaded successfully.");
                else if (const char *line = accountFailureLine(reloaded.error()))
                    qCDebug(debugLog, "%s", line);
                else
                    qCDebug(debugLog).noquote() << reloaded.error().toString();
            });
        }
        subscribe();
    });
}

void AccountRefresh::subscribe()
{
    m_cloud.auth().userChanges(this,
                               [this](const std::optional<User> &user) { userChanged(user); });
}

void AccountRefresh::userChanged(const std::optional<User> &user)
{
    if (!user)
        return;
    m_cloud.store()
        .collection(QStringLiteral("users"))
        .doc(user->uid)
        .get(this, [this, uid = user->uid](const auto &result) { documentRead(uid, result); });
}

void AccountRefresh::documentRead(const QString &uid, const Result<DocumentSnapshot> &result)
{
    if (!result.ok()) {
        const ServiceError &error = result.error();
        if (!error.isAuthError()) {
            qCDebug(debugLog).noquote() << "A non-Firebase exception occurred:" << error.toString();
        } else if (const char *line = accountFailureLine(error)) {
            qCDebug(debugLog, "%s", line);
            m_cloud.auth().signOut();
            m_state.clearLogin();
        } else {
            qCDebug(debugLog).noquote() << "An unexpected error occurred:" << error.code;
        }
        return;
    }
    const DocumentSnapshot &document = result.value();
    if (!document.exists)
        return;
    const QVariant email = document.data.value(QStringLiteral("email"));
    if (email.typeId() != QMetaType::QString) {
        qCDebug(debugLog).noquote() << "A non-Firebase exception occurred: the field \"email\" is"
                                    << (email.isValid() ? "not a text" : "missing");
        return;
    }
    // A read that ends after its user signed out, or another user signed in, must not show
    // that user signed in.
    const auto current = m_cloud.auth().currentUser();
    if (!current || current->uid != uid)
        return;
    m_state.setSignedIn(email.toString().toStdString());
    qCDebug(debugLog).noquote() << "isLogin: true, userEmail:" << email.toString();
}

void AccountRefresh::signOut()
{
    m_cloud.auth().signOut();
    m_state.clearLogin();
}

} // namespace mensurio
