#include "document_cache.h"

#include "private_files.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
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

bool DocumentCache::openDatabase()
{
    // SQLite gives its journal files the database file's permissions, so a private database file
    // made first keeps all of them private.
    makePrivateFile(m_filePath);
    for (const char *journal : { "-wal", "-shm" }) {
        if (QFile::exists(m_filePath + QLatin1String(journal)))
            makePrivateFile(m_filePath + QLatin1String(journal));
    }
    auto database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    database.setDatabaseName(m_filePath);
    if (!database.open())
        return false;
    QSqlQuery query(database);
    // The schema statement is the first to read the file, so it fails on a file that is not a
    // database; the write-ahead log keeps every write atomic across a crash.
    m_open
        = query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS documents ("
                                    "path TEXT PRIMARY KEY, fields BLOB, stored INTEGER NOT NULL)"))
        && query.exec(QStringLiteral("PRAGMA journal_mode=WAL"))
        && query.exec(QStringLiteral("PRAGMA synchronous=NORMAL"))
        && query.exec(QStringLiteral("PRAGMA quick_check")) && query.next()
        && query.value(0).toString() == QLatin1String("ok");
    return m_open;
}

void DocumentCache::closeDatabase()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    QSqlDatabase::database(m_connectionName, false).close();
    QSqlDatabase::removeDatabase(m_connectionName);
    m_open = false;
}

void DocumentCache::setAsideCorruptFile()
{
    const QString suffix = QStringLiteral(".corrupt-%1").arg(QDateTime::currentMSecsSinceEpoch());
    QFile::rename(m_filePath, m_filePath + suffix);
    QFile::remove(m_filePath + QStringLiteral("-wal"));
    QFile::remove(m_filePath + QStringLiteral("-shm"));
}

bool DocumentCache::ensureOpen()
{
    if (m_open || m_unusable)
        return m_open;
    if (openDatabase())
        return true;
    closeDatabase();
    qDebug().noquote() << "The document cache" << m_filePath << "is unreadable; starting anew.";
    setAsideCorruptFile();
    if (openDatabase())
        return true;
    closeDatabase();
    m_unusable = true;
    qDebug().noquote() << "The document cache cannot be created at" << m_filePath;
    return false;
}

std::optional<DocumentCache::Entry> DocumentCache::find(const QString &path)
{
    if (!ensureOpen())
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
    if (!ensureOpen())
        return;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO documents (path, fields, stored) "
                                 "VALUES (?, ?, ?)"));
    query.addBindValue(path);
    query.addBindValue(entry.fields ? QVariant(*entry.fields)
                                    : QVariant(QMetaType(QMetaType::QByteArray)));
    query.addBindValue(QDateTime::currentMSecsSinceEpoch());
    if (!query.exec())
        qDebug().noquote() << "The document cache could not keep a document:"
                           << query.lastError().text();
}

} // namespace mensurio
