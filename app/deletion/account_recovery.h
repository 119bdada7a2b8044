#pragma once

#include "account_deletion.h"
#include "services/cloud_services.h"
#include "services/session_keeper.h"

#include <QObject>

namespace mensurio {

// Brings the accounts back to a state their owner can use from the window after the app was
// cut short or the service changed them: a deletion under way when the app stopped is finished
// once the kept session is back (or the password is asked for); a kept session whose account has
// no document the converter can show is ended, since nobody could see or end it (signing in
// again makes a missing document, and offers to delete an account whose document cannot be
// shown); and an account that the service says is gone is forgotten by the device. Start-up makes
// one, for the life of the process.
class AccountRecovery : public QObject
{
    Q_OBJECT

public:
    AccountRecovery(CloudServices &cloud, SessionKeeper &keeper, QObject *parent = nullptr);

signals:
    // The deletion under way has ended with the account gone, and the device keeps nothing of it.
    void accountDeleted(const QString &message);
    // The deletion under way can go on only with the password; nobody is signed in now.
    void deletionNeedsPassword();

private:
    void restoreFinished();
    void resumeDeletion(const PendingDeletion &deletion);
    void endSessionIfNotShown(const User &user);
    void sessionRefused(const User &user, const ServiceError &error);

    CloudServices &m_cloud;
    AccountDeletion m_deletion;
    bool m_resuming = false; // the deletion under way at start goes on; it answers refusals itself
};

} // namespace mensurio
