#include "document_store.h"

#include "error_codes.h"
#include "firestore_values.h"

#include <QJsonDocument>
#include <QPointer>

namespace mensurio {
namespace {

QJsonObject jsonOf(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

// A document as the API answers it: an object with its "name", and "fields" in Firestore's typed
// form unless the document has none. Anything else (a page cut short, a proxy's HTML, plain
// JSON values) is no document, and must never be taken for an empty one.
struct AnsweredDocument
{
    QJsonObject fields; // as sent, for the device's copy
    QVariantMap data;
};

std::optional<AnsweredDocument> documentOf(const QByteArray &body)
{
    const QJsonObject document = jsonOf(body);
    const QJsonValue fields = document.value(QLatin1String("fields"));
    if (!document.value(QLatin1String("name")).isString()
        || !(fields.isObject() || fields.isUndefined()))
        return std::nullopt;
    auto data = fieldsFromFirestore(fields.toObject());
    if (!data)
        return std::nullopt;
    return AnsweredDocument { fields.toObject(), std::move(*data) };
}

// Whether a 404 is Firestore's answer for a document that does not exist, not some other
// server's page.
bool isMissingDocument(const HttpResponse &response)
{
    return response.status == 404
        && jsonOf(response.body)
               .value(QLatin1String("error"))
               .toObject()
               .value(QLatin1String("status"))
               .toString()
        == QLatin1String("NOT_FOUND");
}

// A 2xx answer whose body is not what the API defines.
ServiceError unreadableAnswer()
{
    return { ServiceError::storeService, storeCode::internal,
             QStringLiteral("The server's answer could not be read.") };
}

QByteArray compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

ServiceError storeErrorWithCode(const QString &code, const QString &message)
{
    return { ServiceError::storeService, code, message };
}

// Firestore has no document or collection named "", "." or "..", and none whose id holds a
// "/": the service splits an id at "/" even when it arrives percent-encoded, so such an id would
// name another document, or a collection. Any other id is sent as one percent-encoded path
// segment, whatever it holds.
bool isValidId(const QString &id)
{
    return !id.isEmpty() && id != QLatin1String(".") && id != QLatin1String("..")
        && !id.contains(QLatin1Char('/'));
}

QByteArray encodedSegment(const QString &id)
{
    return QUrl::toPercentEncoding(id);
}

bool isValidPath(const DocumentReference &document)
{
    return isValidId(document.collectionId()) && isValidId(document.documentId());
}

ServiceError invalidPath()
{
    return storeErrorWithCode(storeCode::invalidArgument, QStringLiteral("Invalid document path."));
}

// Hands an error of getting a token to the caller, unless it is gone.
template<typename T>
std::function<void(const ServiceError &, bool)> reportTo(const QPointer<QObject> &caller,
                                                         Completion<T> done)
{
    return [caller, done = std::move(done)](const ServiceError &error, bool) {
        if (caller)
            done(error);
    };
}

// Why a read that fell back on the device's copy found none: "unavailable", as the official
// clients say, in the words of what kept the server from answering.
ServiceError unavailableBecause(const HttpResponse &response)
{
    if (response.failure == HttpResponse::Failure::unreachable)
        return storeErrorWithCode(
            storeCode::unavailable,
            QStringLiteral("Failed to get document because the client is offline."));
    return storeErrorWithCode(storeCode::unavailable, storeError(response).message);
}

} // namespace

struct DocumentStore::Request
{
    QByteArray method;
    QUrl url;
    QByteArray body;
    bool retried = false; // with a fresh token, after the server refused the first
    std::function<void(const HttpResponse &)> onAnswer;
    // Not sent, for want of a token; offline when the account service could not be used, which
    // leaves a read to the device's copy.
    std::function<void(const ServiceError &, bool offline)> onNotSent;
};

DocumentReference::DocumentReference(DocumentStore &store, QString collectionId, QString documentId)
    : m_store(store), m_collectionId(std::move(collectionId)), m_documentId(std::move(documentId))
{ }

void DocumentReference::get(QObject *context, Completion<DocumentSnapshot> done) const
{
    m_store.get(*this, context, std::move(done));
}

void DocumentReference::set(const QVariantMap &fields, QObject *context,
                            Completion<Done> done) const
{
    m_store.set(*this, fields, context, std::move(done));
}

void DocumentReference::remove(QObject *context, Completion<Done> done) const
{
    m_store.remove(*this, context, std::move(done));
}

bool DocumentReference::forgetLocalCopy() const
{
    return m_store.forgetLocalCopy(*this);
}

CollectionReference::CollectionReference(DocumentStore &store, QString collectionId)
    : m_store(store), m_collectionId(std::move(collectionId))
{ }

DocumentReference CollectionReference::doc(const QString &documentId) const
{
    return { m_store, m_collectionId, documentId };
}

DocumentStore::DocumentStore(CloudConfig config, Transport &transport, AuthClient &auth,
                             QString cacheFilePath, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_transport(transport), m_auth(auth),
      m_cache(std::move(cacheFilePath))
{ }

DocumentStore::~DocumentStore() = default;

CollectionReference DocumentStore::collection(const QString &collectionId)
{
    return { *this, collectionId };
}

QUrl DocumentStore::urlOf(const DocumentReference &document) const
{
    const QByteArray url = m_config.firestoreDocumentsUrl().toUtf8() + '/'
        + encodedSegment(document.collectionId()) + '/' + encodedSegment(document.documentId());
    return QUrl::fromEncoded(url, QUrl::StrictMode);
}

QString DocumentStore::cacheKeyOf(const DocumentReference &document) const
{
    return m_config.projectId + QLatin1Char('/')
        + QString::fromLatin1(encodedSegment(document.collectionId()) + '/'
                              + encodedSegment(document.documentId()));
}

void DocumentStore::get(const DocumentReference &document, QObject *context,
                        Completion<DocumentSnapshot> done)
{
    if (!isValidPath(document)) {
        completeLater<DocumentSnapshot>(context, std::move(done), invalidPath());
        return;
    }
    const QString cacheKey = cacheKeyOf(document);
    const QString readKey = readKeyOf(cacheKey);
    if (const auto readers = m_readsInFlight.value(readKey)) {
        readers->push_back({ context, std::move(done) });
        return;
    }
    const auto readers = std::make_shared<Readers>(Readers { { context, std::move(done) } });
    m_readsInFlight.insert(readKey, readers);
    const auto answerAll = [this, readKey, readers](const Result<DocumentSnapshot> &result) {
        if (m_readsInFlight.value(readKey) == readers)
            m_readsInFlight.remove(readKey); // a read asked for from here on goes to the server
        for (const Reader &reader : *readers) {
            if (reader.context)
                reader.done(result);
        }
    };
    auto request = std::make_shared<Request>();
    request->method = "GET";
    request->url = urlOf(document);
    request->onNotSent = [this, cacheKey, answerAll](const ServiceError &error, bool offline) {
        answerAll(offline ? deviceCopy(cacheKey, error) : Result<DocumentSnapshot>(error));
    };
    // The device's copy is kept even when every caller has gone, but not from a read that a
    // write of the document has overtaken (it ended the read's sharing): its answer is older
    // than what the write left.
    request->onAnswer
        = [this, cacheKey, readKey, readers, answerAll](const HttpResponse &response) {
              const bool newest = m_readsInFlight.value(readKey) == readers;
              answerAll(snapshotOf(response, cacheKey, newest));
          };
    sendAuthorized(request);
}

QString DocumentStore::readKeyOf(const QString &cacheKey) const
{
    const auto user = m_auth.currentUser();
    return cacheKey + QLatin1Char('\n') + (user ? user->uid : QString());
}

void DocumentStore::stopSharingReadsOf(const QString &cacheKey)
{
    const QString prefix = cacheKey + QLatin1Char('\n');
    m_readsInFlight.removeIf([&prefix](const auto &read) { return read.key().startsWith(prefix); });
}

Result<DocumentSnapshot> DocumentStore::snapshotOf(const HttpResponse &response,
                                                   const QString &cacheKey, bool keepCopy)
{
    const bool persist = m_settings.persistenceEnabled;
    if (const auto document = response.isSuccess() ? documentOf(response.body) : std::nullopt) {
        if (persist && keepCopy)
            m_cache.store(cacheKey, { compactJson(document->fields) });
        return DocumentSnapshot { true, document->data, false };
    }
    if (isMissingDocument(response)) {
        if (persist && keepCopy)
            m_cache.store(cacheKey, { std::nullopt });
        return DocumentSnapshot {};
    }
    if (response.isAnswered() && !response.isSuccess() && response.status != 503)
        return storeError(response); // what the server meant, such as a refusal
    // The server could not be used; the device's copy is left as it was, and answers instead.
    return deviceCopy(cacheKey,
                      response.isSuccess() ? unreadableAnswer() : unavailableBecause(response));
}

Result<DocumentSnapshot> DocumentStore::deviceCopy(const QString &cacheKey,
                                                   const ServiceError &withoutCopy)
{
    if (const auto copy = m_settings.persistenceEnabled ? m_cache.find(cacheKey) : std::nullopt) {
        if (!copy->fields)
            return DocumentSnapshot { false, {}, true };
        // A copy that does not read (kept by an older version) is no copy.
        if (const auto data = fieldsFromFirestore(jsonOf(*copy->fields)))
            return DocumentSnapshot { true, *data, true };
    }
    return withoutCopy;
}

void DocumentStore::set(const DocumentReference &document, const QVariantMap &fields,
                        QObject *context, Completion<Done> done)
{
    QString badField;
    const auto typed = fieldsToFirestore(fields, m_settings.ignoreUndefinedProperties, &badField);
    if (!isValidPath(document) || !typed) {
        completeLater<Done>(
            context, std::move(done),
            typed
                ? invalidPath()
                : storeErrorWithCode(
                    storeCode::invalidArgument,
                    QStringLiteral("Unsupported field value (found in field %1).").arg(badField)));
        return;
    }
    const QString cacheKey = cacheKeyOf(document);
    stopSharingReadsOf(cacheKey);
    const QPointer<QObject> caller(context);
    auto request = std::make_shared<Request>();
    request->method = "PATCH"; // without a field mask: the whole document is replaced
    request->url = urlOf(document);
    request->body = compactJson(QJsonObject { { QStringLiteral("fields"), *typed } });
    request->onNotSent = reportTo(caller, done);
    request->onAnswer
        = [this, cacheKey, typed = *typed, caller, done](const HttpResponse &response) {
              const bool confirmed = response.isSuccess() && documentOf(response.body).has_value();
              if (confirmed && m_settings.persistenceEnabled)
                  m_cache.store(cacheKey, { compactJson(typed) });
              if (!caller)
                  return;
              if (confirmed)
                  done(Done {});
              else
                  done(response.isSuccess() ? unreadableAnswer() : storeError(response));
          };
    sendAuthorized(request);
}

void DocumentStore::remove(const DocumentReference &document, QObject *context,
                           Completion<Done> done)
{
    if (!isValidPath(document)) {
        completeLater<Done>(context, std::move(done), invalidPath());
        return;
    }
    const QString cacheKey = cacheKeyOf(document);
    stopSharingReadsOf(cacheKey);
    const QPointer<QObject> caller(context);
    auto request = std::make_shared<Request>();
    request->method = "DELETE";
    request->url = urlOf(document);
    request->onNotSent = reportTo(caller, done);
    request->onAnswer = [this, cacheKey, caller, done](const HttpResponse &response) {
        const Result<Done> deleted = deletionOf(response, cacheKey);
        if (caller)
            done(deleted);
    };
    sendAuthorized(request);
}

bool DocumentStore::forgetLocalCopy(const DocumentReference &document)
{
    if (!isValidPath(document))
        return true; // there is no such copy
    const QString cacheKey = cacheKeyOf(document);
    stopSharingReadsOf(cacheKey); // a read on its way would put it back
    return m_cache.remove(cacheKey);
}

Result<Done> DocumentStore::deletionOf(const HttpResponse &response, const QString &cacheKey)
{
    if (!response.isSuccess())
        return storeError(response);
    // The service answers an empty object, whether or not the document was there.
    if (!QJsonDocument::fromJson(response.body).isObject())
        return unreadableAnswer();
    if (m_settings.persistenceEnabled && !m_cache.remove(cacheKey))
        return storeErrorWithCode(storeCode::internal,
                                  QStringLiteral("The document was deleted, but its copy on this "
                                                 "device could not be removed."));
    return Done {};
}

void DocumentStore::sendAuthorized(const std::shared_ptr<Request> &request)
{
    m_auth.idToken(request->retried, this, [this, request](const Result<QString> &token) {
        if (token.ok()) {
            sendWithToken(request, token.value());
        } else if (token.error().code == authCode::noCurrentUser) {
            sendWithToken(request, {}); // the server's rules decide what nobody may read
        } else if (token.error().code == authCode::networkRequestFailed) {
            // As if the document service could not be reached, for the same cause.
            request->onNotSent(storeErrorWithCode(storeCode::unavailable, token.error().message),
                               true);
        } else {
            request->onNotSent(token.error(), false);
        }
    });
}

void DocumentStore::sendWithToken(const std::shared_ptr<Request> &request, const QString &idToken)
{
    Transport::Headers headers;
    if (!idToken.isEmpty())
        headers.emplace_back("Authorization", "Bearer " + idToken.toUtf8());
    if (!request->body.isEmpty())
        headers.emplace_back("Content-Type", "application/json");
    m_transport.send(request->method, request->url, headers, request->body, this,
                     [this, request](const HttpResponse &response) {
                         if (response.status == 401 && !request->retried) {
                             request->retried = true;
                             sendAuthorized(request);
                             return;
                         }
                         request->onAnswer(response);
                     });
}

} // namespace mensurio
