#pragma once

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

// An icon theme of the test's own, made the application's theme, so that no theme of the
// machine is read: one 16-pixel PNG for each icon name given.
class PrivateIconTheme {
public:
    // False (with the reason in problem) when the theme could not be written.
    bool install(const QStringList& iconNames, QString& problem) {
        if (!m_folder.isValid())
            return fail(problem, QStringLiteral("no temporary folder"));
        const QString theme = m_folder.filePath(QStringLiteral("quendal-test"));
        if (!QDir().mkpath(theme + QStringLiteral("/16")))
            return fail(problem, QStringLiteral("cannot make ") + theme);
        QFile index(theme + QStringLiteral("/index.theme"));
        if (!index.open(QIODevice::WriteOnly) ||
            index.write("[Icon Theme]\nName=quendal-test\nDirectories=16\n\n"
                        "[16]\nSize=16\nType=Fixed\n") < 0)
            return fail(problem, QStringLiteral("cannot write ") + index.fileName());
        index.close();
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        for (const QString& name : iconNames) {
            const QString file = theme + QStringLiteral("/16/") + name + QStringLiteral(".png");
            if (!image.save(file))
                return fail(problem, QStringLiteral("cannot write ") + file);
        }
        QIcon::setThemeSearchPaths({m_folder.path()});
        QIcon::setFallbackSearchPaths({});
        QIcon::setFallbackThemeName(QStringLiteral("quendal-test"));
        QIcon::setThemeName(QStringLiteral("quendal-test"));
        return true;
    }

private:
    static bool fail(QString& problem, const QString& why) {
        problem = why;
        return false;
    }
    QTemporaryDir m_folder;
};
