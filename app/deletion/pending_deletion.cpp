#include "pending_deletion.h"

#include "services/error_codes.h"
#include "services/preferences.h"

#include <QSettings>

namespace mensurio {
namespace {

const QString uidKey = QStringLiteral("accountDeletion/uid");
const QString emailKey = QStringLiteral("accountDeletion/email");
const QString goneKey = QStringLiteral("accountDeletion/accountGone");

} // namespace

std::optional<PendingDeletion> PendingDeletion::read()
{
    const auto settings = openPreferences();
    const QString uid = settings->value(uidKey).toString();
    if (uid.isEmpty())
        return std::nullopt;
    return PendingDeletion { uid, settings->value(emailKey).toString(),
                             settings->value(goneKey).toBool() };
}

Result<Done> PendingDeletion::write(const PendingDeletion &deletion)
{
    const auto settings = openPreferences();
    settings->setValue(uidKey, deletion.uid);
    settings->setValue(emailKey, deletion.email);
    settings->setValue(goneKey, deletion.accountGone);
    settings->sync();
    if (settings->status() == QSettings::NoError)
        return Done {};
    clear(); // Qt would otherwise make the write with the next one that it can make
    return ServiceError { QStringLiteral("preferences"), preferencesCode::writeFailed,
                          QStringLiteral("The preferences store could not note the deletion.") };
}

void PendingDeletion::clear()
{
    const auto settings = openPreferences();
    settings->remove(QStringLiteral("accountDeletion"));
    settings->sync(); // or, on a full disk, with the next write that can be made
}

} // namespace mensurio
