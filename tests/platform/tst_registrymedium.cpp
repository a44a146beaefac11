// The registry medium of the Windows edition, on a key of the test's own below
// HKEY_CURRENT_USER (under Wine, the registry of the build's own Wine prefix).
#include "platform/SettingsMedium.h"

#include <QTest>
#include <QUuid>
#include <windows.h>

namespace {
// A key of its own for each test, deleted with everything below it when the test ends.
class TestKey {
public:
    TestKey()
        : m_under(QStringLiteral("\\Software\\QuendalTests\\") +
                  QUuid::createUuid().toString(QUuid::WithoutBraces)) {}
    ~TestKey() { ::RegDeleteTreeW(HKEY_CURRENT_USER, native(m_under).c_str()); }
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;
    const QString& under() const { return m_under; }
    static std::wstring native(const QString& path) { return path.mid(1).toStdWString(); }

private:
    QString m_under;
};
} // namespace

class TestRegistryMedium : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void askingNeverCreates();
    void writtenTextsReadBack();
    void valueOfAnotherTypeCountsAsMissing();
};

// Asking whether a key exists, or reading from a missing one, leaves the registry as it was:
// the companion's key must not appear because the program looked for it.
void TestRegistryMedium::askingNeverCreates() {
    TestKey key;
    const auto medium = CreateRegistrySettingsMedium(key.under());
    QVERIFY2(!medium->keyExists(QStringLiteral("\\Software\\Torvex")), "exists before");
    QString value = QStringLiteral("left over");
    QVERIFY(!medium->readText(QStringLiteral("\\Software\\Torvex"), QStringLiteral("X"), value));
    QCOMPARE(value, QString());
    QVERIFY2(!medium->keyExists(QStringLiteral("\\Software\\Torvex")), "made by looking");
    medium->createKey(QStringLiteral("\\Software\\Torvex"));
    QVERIFY2(medium->keyExists(QStringLiteral("\\Software\\Torvex")), "not made by createKey");
}

void TestRegistryMedium::writtenTextsReadBack() {
    TestKey key;
    const auto medium = CreateRegistrySettingsMedium(key.under());
    const QString path = QStringLiteral("\\Software\\Torvex-Quendal\\FindFiles");
    const QString text = QStringLiteral("C:\\Users\\Ånna\\Stammbaum \u00e9\u0301 \U0001F333\\");
    QVERIFY2(medium->writeText(path, QStringLiteral("LookIn1"), text),
             qPrintable(medium->writeProblem()));
    QVERIFY2(medium->writeText(path, QStringLiteral("Empty"), QString()),
             qPrintable(medium->writeProblem()));
    QVERIFY(medium->keyExists(path));
    QString value;
    QVERIFY(medium->readText(path, QStringLiteral("LookIn1"), value));
    QCOMPARE(value, text);
    QVERIFY(medium->readText(path, QStringLiteral("Empty"), value));
    QCOMPARE(value, QString());
    QVERIFY(!medium->readText(path, QStringLiteral("Missing"), value));
}

void TestRegistryMedium::valueOfAnotherTypeCountsAsMissing() {
    TestKey key;
    const auto medium = CreateRegistrySettingsMedium(key.under());
    const QString path = QStringLiteral("\\Software\\Torvex-Quendal\\Location");
    medium->createKey(path);
    const DWORD number = 7;
    QCOMPARE(::RegSetKeyValueW(HKEY_CURRENT_USER, TestKey::native(key.under() + path).c_str(),
                               L"Path", REG_DWORD, &number, sizeof number),
             LSTATUS(ERROR_SUCCESS));
    QString value = QStringLiteral("left over");
    QVERIFY2(!medium->readText(path, QStringLiteral("Path"), value), "a DWORD read as text");
    QCOMPARE(value, QString());
}

QTEST_GUILESS_MAIN(TestRegistryMedium)
#include "tst_registrymedium.moc"
