#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace mensurio {

// The document store's copy on this device: one SQLite file holding, for each document path,
// the fields last read from or written to the server, or the fact that the server had no such
// document. The file is opened on first use. A file SQLite calls corrupt is set aside with its
// journal files (renamed with a ".corrupt-<ms>" suffix) and the cache starts empty; when that
// fails, the cache keeps nothing rather than stopping the app. Any other failure (a full disk, a
// lock, a read-only file) leaves the file as it is: a write that cannot be made is skipped, and
// a file that cannot be opened now is tried again at the next call. A file that cannot be opened
// for writing (a full disk) is read as it is, and opened for writing again at the next write.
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
    // Forgets the document, as if it had never been read; false when the file could not be
    // changed, and then the copy may still be there.
    bool remove(const QString &path);

private:
    enum class OpenOutcome { open, corrupt, failed };
    enum class Access { readOnly, readWrite }; // what the call needs

    bool ensureOpen(Access access);
    OpenOutcome openDatabase(Access access);
    void closeDatabase();
    bool setAsideCorruptFile();

    QString m_filePath;
    QString m_connectionName;
    bool m_open = false;
    bool m_readOnly = false; // open for reading only, while it cannot be written
    bool m_unusable = false;
};

} // namespace mensurio
