#pragma once

#include <QLocale>
#include <QString>
#include <QtGlobal>

// The numbers behind the raw cells. A raw cell's text is the number in general form with at
// most 15 significant digits, so the table keeps the value that text reads back as, not the
// finer value it was made from: sorting compares exactly what the cells say.
double ReadBackValue(double value);

// ReadBackValue, remembering the last two values it was asked for (a row's date and its log's
// date): a search's rows come in runs with the same dates, and the read-back costs a number's
// formatting and parsing.
class ReadBackMemo {
public:
    double operator()(double value);

private:
    struct Held {
        bool held = false;
        double value = 0;
        double readBack = 0;
    };
    Held m_held[2];
    int m_older = 0; // the one replaced next
};

// The number a raw cell's text stands for: the locale's form, else the plain C form; 0 when the
// text is no number at all.
double RawCellNumber(const QString& text, const QLocale& locale = QLocale());

// A byte count's raw text read back; a text in another form counts as the number it stands
// for, cut to the nearest whole count.
qint64 RawCellCount(const QString& text, const QLocale& locale = QLocale());

// An unsigned key whose order is the numeric order of the value: equal keys for equal values,
// 0 and -0 alike, and one key below every number for NaN, so that every sort stays consistent.
quint64 OrderKey(double value);
quint64 OrderKey(qint64 value);
