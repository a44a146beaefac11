// File-type icons: judged by the name only, from the icon theme, looked up once per kind.

#include "FindFile/FileTypeIcons.h"
#include "PrivateIconTheme.h"

#include <QApplication>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QTest>

class TestFileTypeIcons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void iconOfTheNamesType_data();
    void iconOfTheNamesType();
    void neverReadsTheFile();
    void looksUpOncePerKind();

private:
    PrivateIconTheme m_theme;
};

// A theme of our own with a few icons, so that no icon of the machine's themes is used.
void TestFileTypeIcons::initTestCase() {
    QString problem;
    QVERIFY2(m_theme.install({QStringLiteral("text-plain"), QStringLiteral("text-x-generic"),
                              QStringLiteral("image-png")},
                             problem),
             qPrintable(problem));
}

void TestFileTypeIcons::iconOfTheNamesType_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("icon"); // empty: none
    QTest::newRow("its own icon") << "notes.txt"
                                  << "text-plain";
    QTest::newRow("picture") << "photo.png"
                             << "image-png";
    QTest::newRow("the generic icon of its kind") << "readme.md"
                                                  << "text-x-generic";
    QTest::newRow("no icon in the theme") << "archive.zip"
                                          << "";
}

void TestFileTypeIcons::iconOfTheNamesType() {
    QFETCH(QString, name);
    QFETCH(QString, icon);
    FileTypeIcons icons;
    const QIcon got = icons.iconForName(name);
    QCOMPARE(got.isNull(), icon.isEmpty());
    if (!icon.isEmpty())
        QCOMPARE(got.name(), icon);
}

void TestFileTypeIcons::neverReadsTheFile() {
    // A PNG by its content, nothing by its name: the name alone decides, so no picture icon.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\x89PNG\r\n\x1a\n", 8));
    file.close();
    QCOMPARE(QMimeDatabase().mimeTypeForFile(path).name(), QStringLiteral("image/png"));
    FileTypeIcons icons;
    const QIcon icon = icons.iconForName(path);
    QVERIFY2(icon.isNull(), qPrintable(QStringLiteral("the content gave icon ") + icon.name()));
}

void TestFileTypeIcons::looksUpOncePerKind() {
    FileTypeIcons icons;
    for (int i = 0; i < 2000; ++i)
        icons.iconForName(QStringLiteral("file%1.txt").arg(i));
    QCOMPARE(icons.typeLookups(), 1);
    QCOMPARE(icons.iconLookups(), 1);
    icons.iconForName(QStringLiteral("LIST.TXT")); // another suffix of the same type
    QCOMPARE(icons.typeLookups(), 2);
    QCOMPARE(icons.iconLookups(), 1);
    icons.iconForName(QStringLiteral("x.tar.gz"));
    icons.iconForName(QStringLiteral("x.gz"));
    QCOMPARE(icons.typeLookups(), 4);
    QCOMPARE(icons.iconLookups(), 3);
}

QTEST_MAIN(TestFileTypeIcons)
#include "tst_filetypeicons.moc"
