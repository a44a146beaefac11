#pragma once

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QString>
#include <optional>
#include <utility>

// Date-time value: whole days since 1899-12-30 plus the time of day as a fraction, local time.
// 0 stands for "no date".
using DateTimeValue = double;

DateTimeValue ToDateTimeValue(const QDateTime& dateTime);
QDateTime FromDateTimeValue(DateTimeValue value); // local time, rounded to the millisecond

enum class TimeGrid { Milliseconds, TwoSeconds };

// A file-system time (milliseconds since 1970 UTC) as a local date-time value; TwoSeconds cuts
// it down to the even second, as the packed file-system date-time form has it.
DateTimeValue DateTimeValueFromEpochMs(qint64 ms, TimeGrid grid = TimeGrid::Milliseconds);

// The same values for many times: keeps the local date and time of the last whole second it was
// asked for, which files written together share (the local time zone is fixed for a run).
class EpochMsConverter {
public:
    DateTimeValue value(qint64 ms, TimeGrid grid = TimeGrid::Milliseconds);

private:
    bool m_known = false;
    qint64 m_second = 0;
    std::optional<std::pair<double, int>> m_local; // days, second of the day
};

// The locale's short date, then (unless the time is exactly midnight) a blank and its long time.
QString DateTimeText(DateTimeValue value);

// The same text for many values: keeps the locale's formats and the last day's date text.
class DateTimeTextFormatter {
public:
    DateTimeTextFormatter();
    QString text(DateTimeValue value);

private:
    QString timeText(DateTimeValue value);

    QLocale m_locale;
    QString m_timeFormat;
    bool m_showsMilliseconds;
    QDate m_lastDate;
    QString m_lastDateText;
    // The time texts of the seconds met so far, at most one per second of the day (unless the
    // format shows milliseconds: then only of whole seconds).
    QHash<int, QString> m_timeTexts;
    DateTimeValue m_lastValue = 0; // the value of the last text made, and that text
    QString m_lastValueText;
};

// The locale's long time format without the time-zone part Qt appends to it.
QString LongTimeFormatWithoutZone(const QLocale& locale);
