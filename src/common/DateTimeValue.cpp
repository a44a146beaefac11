#include "DateTimeValue.h"

#include <QLocale>
#include <QTimeZone>
#include <cmath>
#include <ctime>

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
} // namespace

DateTimeValue ToDateTimeValue(const QDateTime& dateTime) {
    const QDateTime local = dateTime.toLocalTime();
    const double days = static_cast<double>(kEpoch.daysTo(local.date()));
    const double fraction = local.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before the epoch the fraction still counts forward from the day's start.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime FromDateTimeValue(DateTimeValue value) {
    const double wholeDays = std::trunc(value);
    double fraction = std::fabs(value - wholeDays);
    qint64 ms = std::llround(fraction * kMsPerDay);
    qint64 days = static_cast<qint64>(wholeDays);
    if (ms >= qint64(kMsPerDay)) { // rounding reached the next day
        ms -= qint64(kMsPerDay);
        days += value >= 0 ? 1 : -1;
    }
    const QDate date = kEpoch.addDays(days);
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QString LongTimeFormatWithoutZone(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        result += c;
    }
    return result.trimmed();
}

namespace {
// Whether a time format shows fractions of a second (an unquoted z).
bool ShowsMilliseconds(const QString& format) {
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('z'))
            return true;
    }
    return false;
}
} // namespace

DateTimeTextFormatter::DateTimeTextFormatter()
    : m_timeFormat(LongTimeFormatWithoutZone(m_locale)),
      m_showsMilliseconds(ShowsMilliseconds(m_timeFormat)) {}

QString DateTimeTextFormatter::text(DateTimeValue value) {
    // Files of one folder often share their time: the same value gives the same text, without
    // making a local date and time again (the costly part).
    if (!m_lastValueText.isNull() && value == m_lastValue)
        return m_lastValueText;
    m_lastValue = value;
    m_lastValueText = timeText(value);
    return m_lastValueText;
}

QString DateTimeTextFormatter::timeText(DateTimeValue value) {
    const QDateTime dateTime = FromDateTimeValue(value);
    if (dateTime.date() != m_lastDate || m_lastDateText.isNull()) {
        m_lastDate = dateTime.date();
        m_lastDateText = m_locale.toString(m_lastDate, QLocale::ShortFormat);
    }
    const int ms = dateTime.time().msecsSinceStartOfDay();
    if (ms == 0)
        return m_lastDateText;
    // A format without fractions of a second gives the whole second's text.
    if (ms % 1000 != 0 && m_showsMilliseconds)
        return m_lastDateText + QLatin1Char(' ') + m_locale.toString(dateTime.time(), m_timeFormat);
    auto it = m_timeTexts.constFind(ms / 1000);
    if (it == m_timeTexts.constEnd())
        it = m_timeTexts.insert(ms / 1000, m_locale.toString(dateTime.time(), m_timeFormat));
    return m_lastDateText + QLatin1Char(' ') + *it;
}

QString DateTimeText(DateTimeValue value) {
    return DateTimeTextFormatter().text(value);
}

namespace {
// A whole second since 1970 UTC as a local date (days from the epoch) and second of its day;
// none when the system cannot tell.
std::optional<std::pair<double, int>> LocalSecond(qint64 seconds) {
#ifdef Q_OS_WIN
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds).toLocalTime();
    const QTime t = local.time();
    return std::pair(double(kEpoch.daysTo(local.date())),
                     (t.hour() * 60 + t.minute()) * 60 + t.second());
#else
    // localtime_r rather than QDateTime: this runs for every file a search lists.
    const time_t t = time_t(seconds);
    struct tm broken {};
    if (!localtime_r(&t, &broken))
        return std::nullopt;
    const QDate date(broken.tm_year + 1900, broken.tm_mon + 1, broken.tm_mday);
    return std::pair(double(kEpoch.daysTo(date)),
                     (broken.tm_hour * 60 + broken.tm_min) * 60 + broken.tm_sec);
#endif
}

// seconds and millis (0..999) since 1970 UTC split off ms, which may be negative.
std::pair<qint64, int> SplitEpochMs(qint64 ms) {
    qint64 seconds = ms / 1000;
    int millis = int(ms % 1000);
    if (millis < 0) {
        millis += 1000;
        --seconds;
    }
    return {seconds, millis};
}

DateTimeValue ComposeValue(double days, int secondOfDay, int millis, TimeGrid grid) {
    if (grid == TimeGrid::TwoSeconds) {
        secondOfDay &= ~1;
        millis = 0;
    }
    const double fraction = (double(secondOfDay) * 1000 + millis) / kMsPerDay;
    return days >= 0 ? days + fraction : days - fraction;
}
} // namespace

DateTimeValue DateTimeValueFromEpochMs(qint64 ms, TimeGrid grid) {
    return EpochMsConverter().value(ms, grid);
}

DateTimeValue EpochMsConverter::value(qint64 ms, TimeGrid grid) {
    const auto [seconds, millis] = SplitEpochMs(ms);
    if (!m_known || seconds != m_second) {
        m_local = LocalSecond(seconds);
        m_second = seconds;
        m_known = true;
    }
    return m_local ? ComposeValue(m_local->first, m_local->second, millis, grid) : 0;
}
