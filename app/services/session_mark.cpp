#include "session_mark.h"

#include "error_codes.h"
#include "preferences.h"

#include <QRandomGenerator>
#include <QSettings>

namespace mensurio {
namespace {

const QString uidKey = QStringLiteral("session/uid");
const QString numberKey = QStringLiteral("session/number");

// Drawn, not counted: a profile whose preferences were reset and then signed in again never
// meets the number of an entry kept before the reset.
QString newNumber()
{
    return QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
}

} // namespace

std::optional<SessionMark> SessionMark::read()
{
    const auto settings = openPreferences();
    if (!settings->contains(numberKey))
        return std::nullopt;
    return SessionMark { settings->value(uidKey).toString(),
                         settings->value(numberKey).toString() };
}

Result<SessionMark> SessionMark::note(const QString &uid)
{
    const SessionMark mark { uid, newNumber() };
    const auto settings = openPreferences();
    settings->setValue(uidKey, mark.uid);
    settings->setValue(numberKey, mark.number);
    settings->sync();
    if (settings->status() != QSettings::NoError)
        return ServiceError { QStringLiteral("preferences"), preferencesCode::writeFailed,
                              QStringLiteral("The preferences store could not note the session.") };
    return mark;
}

} // namespace mensurio
