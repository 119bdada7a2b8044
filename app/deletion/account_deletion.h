#pragma once

#include "pending_deletion.h"
#include "services/cloud_services.h"

#include <QObject>
#include <functional>

namespace mensurio {

// Deletes an account in an order that running it again always finishes: sign in again with the
// password (the service deletes an account only after a recent sign-in, and only a password that
// proves the person's may start a deletion), note the deletion on this device, delete the user's
// document, delete the account, then remove what the device keeps of it, and the note last. Never
// the account first: its document would be left to nobody who may delete it. A document or an
// account that is gone already counts as deleted, so a step whose answer was lost, or a deletion
// cut short, is finished by running it again: the next start does, from the note.
class AccountDeletion : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        deleted, // the account is gone, and the device keeps nothing of it
        passwordNeeded, // the service wants a recent sign-in: run it again with the password
        stopped, // a step failed; the note stays, and running it again goes on from there
    };
    // The outcome, and what to tell the user.
    using Finished = std::function<void(Outcome, const QString &message)>;

    explicit AccountDeletion(CloudServices &cloud, QObject *parent = nullptr);

    // The account a deletion would delete: the one whose deletion is under way, or else the
    // signed-in one.
    static std::optional<PendingDeletion> target(const AuthClient &auth);

    // Signs in again with the password, notes the deletion unless it is under way, and deletes:
    // the target's account, or the chosen one (which no session may show, such as one whose
    // document cannot be shown) when no other deletion is under way.
    void runWithPassword(const QString &password, Finished finished,
                         const std::optional<PendingDeletion> &chosen = std::nullopt);
    // Goes on with the deletion under way with the session there is, without the password.
    void runWithSession(Finished finished);

    // Forgets what this device keeps of an account that is gone: the local profile when it is
    // that account's, the copy of its document, then the note of its deletion if there is one.
    // The session in the keychain goes with the session itself.
    static void forgetAccount(CloudServices &cloud, const QString &uid, QObject *context,
                              Completion<Done> done);

private:
    void signedInAgain(const PendingDeletion &deletion, const Result<UserCredential> &signedIn);
    void deleteDocumentAndAccount(const PendingDeletion &deletion);
    void documentDeleted(const PendingDeletion &deletion, const Result<Done> &removed);
    void accountDeleted(const PendingDeletion &deletion, const Result<Done> &result);
    // The account is gone: the device forgets it, and the deletion is over.
    void gone(const PendingDeletion &deletion);
    void finish(Outcome outcome, const QString &message);

    CloudServices &m_cloud;
    Finished m_finished;
};

} // namespace mensurio
