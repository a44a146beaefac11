/*
 * Sets the application name and desktop-file name that Qt reports to the desktop.
 */
#include "ApplicationTitle.h"

#include <QGuiApplication>

void SetApplicationTitle() {
    QGuiApplication::setApplicationName(QStringLiteral("Quendal"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quendal"));
}
