/*
 * Gives the platform's path separator and appends it to non-empty look-in text lacking one.
 */
#include "PathSeparators.h"

QChar PathSeparator() {
#ifdef Q_OS_WIN
    return QLatin1Char('\\');
#else
    return QLatin1Char('/');
#endif
}

QString WithFinalSeparator(const QString& lookIn) {
    // Empty text stays empty rather than becoming the root.
    if (lookIn.isEmpty())
        return lookIn;
    const QChar last = lookIn.back();
#ifdef Q_OS_WIN
    if (last == QLatin1Char(':'))
        return lookIn;
#endif
    if (last == PathSeparator())
        return lookIn;
    return lookIn + PathSeparator();
}
