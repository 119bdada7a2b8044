#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace mensurio {

// The document store's copy on this device: one SQLite file holding, for each document path,
// the fields last read from or written to the server, or the fact that the server had no such
// document. The file is opened on first use; a file that cannot be read as a database is set
// aside (renamed with a ".corrupt" suffix) and the cache starts empty, and when even that
// fails the cache keeps nothing rather than stopping the app.
class DocumentCache
{
public:
    struct Entry
    {
        std::optional<QByteArray> fields; // Firestore-typed fields as JSON; none: no document
    };

    explicit DocumentCache(QString filePath);
    ~DocumentCache();
    DocumentCache(const DocumentCache &) = delete;
    DocumentCache &operator=(const DocumentCache &) = delete;

    std::optional<Entry> find(const QString &path);
    void store(const QString &path, const Entry &entry);

private:
    bool ensureOpen();
    bool openDatabase();
    void closeDatabase();
    void setAsideCorruptFile();

    QString m_filePath;
    QString m_connectionName;
    bool m_open = false;
    bool m_unusable = false;
};

} // namespace mensurio
