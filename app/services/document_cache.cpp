#include "document_cache.h"

#include "debug_log.h"
#include "private_files.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

namespace mensurio {

DocumentCache::DocumentCache(QString filePath)
    : m_filePath(std::move(filePath)),
      m_connectionName(QStringLiteral("mensurio-cache-")
                       + QUuid::createUuid().toString(QUuid::WithoutBraces))
{ }

DocumentCache::~DocumentCache()
{
    closeDatabase();
}

namespace {

// Whether SQLite said the file is not a sound database: only then is it set aside. A full disk,
// a lock, a read-only or unopenable file says nothing about the data in it.
bool isCorruption(const QSqlError &error)
{
    constexpr int corrupt = 11; // SQLITE_CORRUPT
    constexpr int notADatabase = 26; // SQLITE_NOTADB
    const int primaryCode = error.nativeErrorCode().toInt() & 0xff;
    return primaryCode == corrupt || primaryCode == notADatabase;
}

} // namespace

DocumentCache::OpenOutcome DocumentCache::openDatabase(Access access)
{
    const auto outcomeOf = [](const QSqlError &error) {
        return isCorruption(error) ? OpenOutcome::corrupt : OpenOutcome::failed;
    };
    // SQLite gives its journal files the database file's permissions, so a private database file
    // made first keeps all of them private.
    makePrivateFile(m_filePath);
    for (const char *journal : { "-wal", "-shm" }) {
        if (QFile::exists(m_filePath + QLatin1String(journal)))
            makePrivateFile(m_filePath + QLatin1String(journal));
    }
    // Read only, the file is taken as it is, as an immutable one that SQLite changes nothing
    // for: any other way to open it, read-only ones included, writes the write-ahead log's
    // index first. The log must then hold nothing: what it holds is read only with that index.
    if (access == Access::readOnly && QFileInfo(m_filePath + QLatin1String("-wal")).size() > 0)
        return OpenOutcome::failed;
    auto database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    if (access == Access::readOnly) {
        database.setDatabaseName(QUrl::fromLocalFile(m_filePath).toString(QUrl::FullyEncoded)
                                 + QLatin1String("?immutable=1"));
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    } else {
        database.setDatabaseName(m_filePath);
    }
    if (!database.open())
        return outcomeOf(database.lastError());
    QSqlQuery query(database);
    // The schema statement is the first to read the file, so it fails on a file that is not a
    // database; the write-ahead log keeps every write atomic across a crash.
    const std::initializer_list<const char *> setUp
        = { "CREATE TABLE IF NOT EXISTS documents ("
            "path TEXT PRIMARY KEY, fields BLOB, stored INTEGER NOT NULL)",
            "PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL" };
    for (const char *statement : access == Access::readWrite ? setUp : decltype(setUp) {}) {
        if (!query.exec(QString::fromLatin1(statement)))
            return outcomeOf(query.lastError());
    }
    if (!query.exec(QStringLiteral("PRAGMA quick_check")))
        return outcomeOf(query.lastError());
    if (!query.next() || query.value(0).toString() != QLatin1String("ok"))
        return OpenOutcome::corrupt;
    m_open = true;
    m_readOnly = access == Access::readOnly;
    return OpenOutcome::open;
}

void DocumentCache::closeDatabase()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    QSqlDatabase::database(m_connectionName, false).close();
    QSqlDatabase::removeDatabase(m_connectionName);
    m_open = false;
    m_readOnly = false;
}

// The file goes with its write-ahead log and its index of it, which may hold committed writes:
// together they are what SQLite judged, and what someone may want to look at.
bool DocumentCache::setAsideCorruptFile()
{
    const QString suffix = QStringLiteral(".corrupt-%1").arg(QDateTime::currentMSecsSinceEpoch());
    bool setAside = QFile::rename(m_filePath, m_filePath + suffix);
    for (const char *journal : { "-wal", "-shm" }) {
        const QString file = m_filePath + QLatin1String(journal);
        if (QFile::exists(file))
            setAside
                = QFile::rename(file, m_filePath + suffix + QLatin1String(journal)) && setAside;
    }
    return setAside;
}

bool DocumentCache::ensureOpen(Access access)
{
    if (m_unusable)
        return false;
    if (m_open && (access == Access::readOnly || !m_readOnly))
        return true;
    closeDatabase(); // open for reading only, and now there is a write: try again to write
    OpenOutcome outcome = openDatabase(Access::readWrite);
    if (outcome == OpenOutcome::corrupt) {
        closeDatabase();
        qCDebug(debugLog).noquote()
            << "The document cache" << m_filePath << "is corrupt; starting anew.";
        if (!setAsideCorruptFile()) {
            m_unusable = true; // never a new cache beside the old one's journal
            qCDebug(debugLog).noquote() << "The corrupt document cache could not be set aside.";
            return false;
        }
        outcome = openDatabase(Access::readWrite);
    }
    if (outcome == OpenOutcome::open)
        return true;
    // Not for good: a full disk or a lock may pass, and the next call tries again. Opening for
    // writing writes (the write-ahead log's files), which a full disk refuses; the copy can still
    // be read as it is.
    closeDatabase();
    if (access == Access::readOnly && outcome == OpenOutcome::failed
        && openDatabase(Access::readOnly) == OpenOutcome::open) {
        qCDebug(debugLog).noquote()
            << "The document cache at" << m_filePath << "is open for reading only, for now.";
        return true;
    }
    closeDatabase();
    qCDebug(debugLog).noquote() << "The document cache cannot be opened at" << m_filePath
                                << "for now.";
    return false;
}

std::optional<DocumentCache::Entry> DocumentCache::find(const QString &path)
{
    if (!ensureOpen(Access::readOnly))
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("SELECT fields FROM documents WHERE path = ?"));
    query.addBindValue(path);
    if (!query.exec() || !query.next())
        return std::nullopt;
    const QVariant fields = query.value(0);
    if (fields.isNull())
        return Entry { std::nullopt };
    return Entry { fields.toByteArray() };
}

void DocumentCache::store(const QString &path, const Entry &entry)
{
    if (!ensureOpen(Access::readWrite))
        return;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO documents (path, fields, stored) "
                                 "VALUES (?, ?, ?)"));
    query.addBindValue(path);
    query.addBindValue(entry.fields ? QVariant(*entry.fields)
                                    : QVariant(QMetaType(QMetaType::QByteArray)));
    query.addBindValue(QDateTime::currentMSecsSinceEpoch());
    if (!query.exec())
        qCDebug(debugLog).noquote()
            << "The document cache could not keep a document:" << query.lastError().text();
}

bool DocumentCache::remove(const QString &path)
{
    if (!ensureOpen(Access::readWrite))
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("DELETE FROM documents WHERE path = ?"));
    query.addBindValue(path);
    if (query.exec())
        return true;
    qCDebug(debugLog).noquote() << "The document cache could not forget a document:"
                                << query.lastError().text();
    return false;
}

} // namespace mensurio
