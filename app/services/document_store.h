#pragma once

#include "auth_client.h"
#include "cloud_config.h"
#include "document_cache.h"
#include "result.h"
#include "transport.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <memory>
#include <vector>

namespace mensurio {

class DocumentStore;

struct DocumentSnapshot
{
    bool exists = false;
    QVariantMap data; // the fields, typed: see fieldsFromFirestore
    bool fromCache = false;
};

// One document's address: collection("users").doc(uid).
class DocumentReference
{
public:
    DocumentReference(DocumentStore &store, QString collectionId, QString documentId);

    const QString &collectionId() const { return m_collectionId; }
    const QString &documentId() const { return m_documentId; }

    // Reads the document from the server, or from the device's copy when the server cannot be
    // reached; "unavailable" when there is no copy either.
    void get(QObject *context, Completion<DocumentSnapshot> done) const;
    // Writes the whole document, creating it or replacing all it held.
    void set(const QVariantMap &fields, QObject *context, Completion<Done> done) const;
    // Deletes the document ("delete" in other clients) and the device's copy of it. A document
    // that is not there counts as deleted.
    void remove(QObject *context, Completion<Done> done) const;
    // Forgets the device's copy of the document, leaving the server's alone: for an account
    // that is gone. False when the copy could not be removed.
    bool forgetLocalCopy() const;

private:
    DocumentStore &m_store;
    QString m_collectionId;
    QString m_documentId;
};

class CollectionReference
{
public:
    CollectionReference(DocumentStore &store, QString collectionId);
    DocumentReference doc(const QString &documentId) const;

private:
    DocumentStore &m_store;
    QString m_collectionId;
};

// Documents of Cloud Firestore over its REST API, as the signed-in user (the requests carry the
// user's ID token). With persistence on, every document read or written is kept on the device.
// A read asked for while the same read (same document, same user) is on its way shares its
// answer, so the server sees one read however many callers ask at once; a write of the document
// makes later reads ask the server again, and leaves the device's copy to the write.
class DocumentStore : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        bool persistenceEnabled = false;
        bool ignoreUndefinedProperties = false;
    };

    // cacheFilePath is where the device's copy lives once persistence is on.
    DocumentStore(CloudConfig config, Transport &transport, AuthClient &auth, QString cacheFilePath,
                  QObject *parent = nullptr);
    ~DocumentStore() override;

    const Settings &settings() const { return m_settings; }
    void setSettings(const Settings &settings) { m_settings = settings; }

    CollectionReference collection(const QString &collectionId);

private:
    friend class DocumentReference;

    struct Request;
    struct Reader
    {
        QPointer<QObject> context;
        Completion<DocumentSnapshot> done;
    };
    using Readers = std::vector<Reader>;

    void get(const DocumentReference &document, QObject *context,
             Completion<DocumentSnapshot> done);
    void set(const DocumentReference &document, const QVariantMap &fields, QObject *context,
             Completion<Done> done);
    void remove(const DocumentReference &document, QObject *context, Completion<Done> done);
    bool forgetLocalCopy(const DocumentReference &document);
    // Reads in flight are known by document and user; a write ends the sharing of a document's.
    QString readKeyOf(const QString &cacheKey) const;
    void stopSharingReadsOf(const QString &cacheKey);
    // Sends a request with the user's ID token; on an expired-token answer, once more with a
    // fresh one. The handler runs with the answer, or with the error of getting a token.
    void sendAuthorized(const std::shared_ptr<Request> &request);
    void sendWithToken(const std::shared_ptr<Request> &request, const QString &idToken);
    // A read's outcome: the server's document, which the device's copy then holds when keepCopy
    // says so, or that copy when the server could not be used.
    Result<DocumentSnapshot> snapshotOf(const HttpResponse &response, const QString &cacheKey,
                                        bool keepCopy);
    // The device's copy of a document the server could not answer for, or withoutCopy.
    Result<DocumentSnapshot> deviceCopy(const QString &cacheKey, const ServiceError &withoutCopy);
    // A deletion's outcome; the device's copy goes once the server has confirmed it.
    Result<Done> deletionOf(const HttpResponse &response, const QString &cacheKey);
    QUrl urlOf(const DocumentReference &document) const;
    // The document's key in the device's copy: project, collection and id.
    QString cacheKeyOf(const DocumentReference &document) const;

    CloudConfig m_config;
    Transport &m_transport;
    AuthClient &m_auth;
    Settings m_settings;
    DocumentCache m_cache;
    QHash<QString, std::shared_ptr<Readers>> m_readsInFlight; // by readKeyOf
};

} // namespace mensurio
