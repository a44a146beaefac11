// Files on Windows are reached through their \\?\ form: a name Windows keeps for a device
// (nul.ged, con.ged, aux.ged) is the file on disk, as on disks written by other systems.
#include "FixtureTree.h"
#include "RecordingSink.h"
#include "platform/NativeFile.h"
#include "platform/WindowsFile.h"
#include "search/SearchRun.h"

#include <QTest>
#include <algorithm>
#include <windows.h>

namespace {
// Writes a file whatever its name, through its \\?\ form.
bool WriteRaw(const QString& path, const QByteArray& bytes) {
    HANDLE file = ::CreateFileW(ExtendedPath(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = ::WriteFile(file, bytes.constData(), DWORD(bytes.size()), &written, nullptr) &&
                    written == DWORD(bytes.size());
    ::CloseHandle(file);
    return ok;
}

void DeleteRaw(const QString& path) {
    ::DeleteFileW(ExtendedPath(path).c_str());
}
} // namespace

class TestWindowsFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deviceNamesAreFilesOnDisk();
};

void TestWindowsFiles::deviceNamesAreFilesOnDisk() {
    FixtureTree tree;
    const QStringList names{"aux.ged", "con.ged", "nul.ged", "plain.ged"};
    for (const QString& name : names)
        QVERIFY2(WriteRaw(tree.path(name), Ged55()), qPrintable(name));
    const QString nul = tree.path("nul.ged");
    QVERIFY2(StatPath(nul).isFile, "nul.ged is no file");
    QCOMPARE(StatPath(nul).size, qint64(Ged55().size()));
    char window[64] = {};
    QCOMPARE(QByteArray(window, int(ReadFileStart(nul, window, sizeof window))), Ged55());
    QCOMPARE(ReadFileUpTo(tree.path("con.ged"), 1000), Ged55());

    RecordingSink sink;
    SearchRun run(CriteriaFor(tree.root()), sink);
    run.execute();
    QStringList found = sink.names();
    std::sort(found.begin(), found.end());
    QCOMPARE(found, names);
    QCOMPARE(sink.skippedPaths, QStringList());
    for (const QString& name : names)
        DeleteRaw(tree.path(name)); // QTemporaryDir cannot remove them by their plain names
}

QTEST_GUILESS_MAIN(TestWindowsFiles)
#include "tst_windowsfiles.moc"
