/*
 * Splits a UTC moment into a calendar date and a time of day, then pads each part with zeros to a
 * fixed width.
 */
#include "time_stamp.h"

namespace mensurio {

QString timeStampText(Microseconds moment)
{
    using namespace std::chrono;
    // Rounds toward the past, so the time of day is never negative: one microsecond before 1970
    // gives 1969-12-31 and 23:59:59.999999.
    const auto day = floor<days>(moment);
    const year_month_day date(day);
    const hh_mm_ss time(moment - day);
    const auto fraction = time.subseconds().count(); // microseconds
    const auto digits = [](long long value, int width) {
        return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
    };
    QString text = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                       .arg(digits(static_cast<int>(date.year()), 4),
                            digits(static_cast<unsigned>(date.month()), 2),
                            digits(static_cast<unsigned>(date.day()), 2),
                            digits(time.hours().count(), 2), digits(time.minutes().count(), 2),
                            digits(time.seconds().count(), 2), digits(fraction / 1000, 3));
    // A fraction of 123456 has put .123 in the text and adds 456 here; 123000 adds nothing.
    if (fraction % 1000 != 0)
        text += digits(fraction % 1000, 3);
    return text + QLatin1Char('Z');
}

QString currentTimeStampText()
{
    return timeStampText(
        std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now()));
}

} // namespace mensurio
