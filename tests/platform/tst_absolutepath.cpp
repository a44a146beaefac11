/*
 * Checks that AbsolutePath puts the current folder in front of a relative path, leaves an absolute
 * path untouched, and keeps ".", leading dashes and bytes that are not UTF-8 exactly as given.
 * Each case switches the current folder to a temporary folder and switches it back before
 * comparing.
 */
#include "platform/AbsolutePath.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

// Programs are handed absolute paths only: a relative name that begins with "-" would read as
// an option to them.
class TestAbsolutePath : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void madeAbsolute_data();
    void madeAbsolute();
    void currentFolderNotUtf8();
};

void TestAbsolutePath::madeAbsolute_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected"); // "@" stands for the current folder
    QTest::newRow("option-like folder") << "-rf/smith.ged"
                                        << "@/-rf/smith.ged";
    QTest::newRow("option-like name") << "--help"
                                      << "@/--help";
    // "./" is kept, not tidied away, so the expected path contains "/./".
    QTest::newRow("dot folder kept") << "./a b/x.ged"
                                     << "@/./a b/x.ged";
    QTest::newRow("absolute untouched") << "/srv/-rf/x.ged"
                                        << "/srv/-rf/x.ged";
    QTest::newRow("not UTF-8 name kept")
        << DecodeNativePath("caf\xe9.ged") << "@/" + DecodeNativePath("caf\xe9.ged");
}

void TestAbsolutePath::madeAbsolute() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "no temporary folder");
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const QString made = AbsolutePath(path);
    QDir::setCurrent(before);
    // The canonical path is used because the current folder is reported with links resolved, while
    // the temporary path may run through a link.
    expected.replace(QLatin1Char('@'), QDir(dir.path()).canonicalPath());
    QCOMPARE(made, expected);
}

void TestAbsolutePath::currentFolderNotUtf8() {
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "no temporary folder");
    // The folder's name is not UTF-8, so it is built and handed to mkdir and chdir as raw bytes.
    const QByteArray folder = QFile::encodeName(QDir(dir.path()).canonicalPath()) + "/d\xff";
    QVERIFY2(::mkdir(folder.constData(), 0700) == 0, "cannot make the folder");
    const QString before = QDir::currentPath();
    QVERIFY(::chdir(folder.constData()) == 0);
    const QString made = AbsolutePath(QStringLiteral("-x.ged"));
    QDir::setCurrent(before);
    ::rmdir(folder.constData()); // QTemporaryDir cannot name it
    // The result is compared as bytes: EncodeNativePath has to give back exactly the folder's
    // bytes followed by "/-x.ged".
    QCOMPARE(EncodeNativePath(made), folder + "/-x.ged");
}

QTEST_GUILESS_MAIN(TestAbsolutePath)
#include "tst_absolutepath.moc"
