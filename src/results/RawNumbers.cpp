#include "RawNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

double ReadBackValue(double value) {
    if (!std::isfinite(value) || value == 0)
        return value == 0 ? 0.0 : value;
    // The shortest correctly rounded form with 15 significant digits, read back correctly
    // rounded: the same digits and the same value as the cell's text, without a locale.
    char text[40];
    const auto written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    double back = value;
    std::from_chars(text, written.ptr, back);
    return back;
}

double ReadBackMemo::operator()(double value) {
    // Compared bit for bit: 0 and -0, and NaNs, are never mistaken for one another.
    for (int i = 0; i < 2; ++i) {
        const Held& h = m_held[i];
        if (h.held && std::memcmp(&value, &h.value, sizeof value) == 0) {
            m_older = 1 - i;
            return h.readBack;
        }
    }
    Held& h = m_held[m_older];
    h = {true, value, ReadBackValue(value)};
    m_older = 1 - m_older;
    return h.readBack;
}

double RawCellNumber(const QString& text, const QLocale& locale) {
    // The raw cells hold plain digits and at most the locale's decimal separator: read them in
    // C form, which is many times quicker than the locale's own parser.
    bool ok = false;
    const QString point = locale.decimalPoint();
    double value = point == QLatin1String(".") || !text.contains(point)
                       ? QStringView(text).toDouble(&ok)
                       : QString(text).replace(point, QStringLiteral(".")).toDouble(&ok);
    if (!ok)
        value = locale.toDouble(text, &ok);
    return ok ? value : 0;
}

qint64 RawCellCount(const QString& text, const QLocale& locale) {
    bool ok = false;
    const qint64 count = QStringView(text).toLongLong(&ok);
    if (ok)
        return count;
    const double value = RawCellNumber(text, locale);
    constexpr double kLimit = 9.2e18; // inside the range of qint64
    if (std::isnan(value))
        return 0;
    return qint64(std::trunc(std::clamp(value, -kLimit, kLimit)));
}

quint64 OrderKey(double value) {
    if (std::isnan(value))
        return 0;
    if (value == 0)
        value = 0.0; // -0 is 0
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // Positive numbers above every negative one, negative ones in reverse magnitude order.
    constexpr quint64 sign = quint64(1) << 63;
    // Every number, -inf too, gets a key above 0, which is NaN's.
    return (bits & sign) ? ~bits : bits | sign;
}

quint64 OrderKey(qint64 value) {
    return quint64(value) ^ (quint64(1) << 63);
}
