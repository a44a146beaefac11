#include "ApplicationTitle.h"

#include <QGuiApplication>

void SetApplicationTitle() {
    QGuiApplication::setApplicationName(QStringLiteral("Quendal"));
    // Lets the desktop match the window to its entry (icon, name, the software centre's id).
    QGuiApplication::setDesktopFileName(QStringLiteral("example.torvex.Quendal"));
}
