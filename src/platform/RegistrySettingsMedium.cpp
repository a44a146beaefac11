/*
 * Keeps settings below `HKEY_CURRENT_USER` on Windows. Each key path is appended to a prefix fixed
 * at creation, and leading backslashes are dropped. Reading and existence checks open keys
 * read-only, while `createKey` and `writeText` create a missing key. Values are plain text of type
 * `REG_SZ`, and the system message of the last failed write is kept for `writeProblem`.
 */
#include "SettingsMedium.h"

#ifdef Q_OS_WIN
#include <string>
#include <windows.h>

namespace {
// The current user's registry hive through the registry's own calls: asking whether a key
// exists, or reading a value, opens keys for reading only and so never creates one (QSettings
// creates the key it is made for, which made HKEY_CURRENT_USER\Software\Torvex appear).
class RegistrySettingsMedium : public SettingsMedium {
public:
    explicit RegistrySettingsMedium(const QString& under) : m_under(under) {}

    bool keyExists(const QString& keyPath) const override {
        HKEY key = nullptr;
        // Opening with `KEY_READ` succeeds only for an existing key, and the handle is closed at
        // once because only success matters.
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, path(keyPath).c_str(), 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            return false;
        ::RegCloseKey(key);
        return true;
    }
    void createKey(const QString& keyPath) override {
        HKEY key = nullptr;
        // A failure here is ignored, so a later write reports any problem itself.
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, path(keyPath).c_str(), 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr) == ERROR_SUCCESS)
            ::RegCloseKey(key);
    }
    bool readText(const QString& keyPath, const QString& name, QString& value) const override {
        // value is cleared first, so a missing value leaves it empty.
        value.clear();
        const std::wstring subKey = path(keyPath);
        const std::wstring valueName = name.toStdWString();
        DWORD bytes = 0;
        // REG_SZ only, as the program writes them; a value of another type counts as missing.
        if (::RegGetValueW(HKEY_CURRENT_USER, subKey.c_str(), valueName.c_str(), RRF_RT_REG_SZ,
                           nullptr, nullptr, &bytes) != ERROR_SUCCESS)
            return false;
        // The first call only reports the size in bytes, terminator included. For "abc" that is 8
        // bytes, giving room for 5 wide characters, one more than reported.
        std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
        bytes = DWORD(text.size() * sizeof(wchar_t));
        if (::RegGetValueW(HKEY_CURRENT_USER, subKey.c_str(), valueName.c_str(), RRF_RT_REG_SZ,
                           nullptr, text.data(), &bytes) != ERROR_SUCCESS)
            return false;
        // The second call reports the bytes actually written, so 8 bytes become 4 characters, and
        // the trailing nulls are then stripped to leave "abc".
        text.resize(bytes / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0')
            text.pop_back();
        value = QString::fromStdWString(text);
        return true;
    }
    bool writeText(const QString& keyPath, const QString& name, const QString& value) override {
        HKEY key = nullptr;
        LSTATUS status = ::RegCreateKeyExW(HKEY_CURRENT_USER, path(keyPath).c_str(), 0, nullptr, 0,
                                           KEY_SET_VALUE, nullptr, &key, nullptr);
        if (status == ERROR_SUCCESS) {
            const std::wstring text = value.toStdWString();
            status = ::RegSetValueExW(key, reinterpret_cast<const wchar_t*>(name.utf16()), 0,
                                      REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                      DWORD((text.size() + 1) * sizeof(wchar_t)));
            ::RegCloseKey(key);
        }
        // A success leaves the message of an earlier failure in place.
        if (status != ERROR_SUCCESS)
            m_writeProblem = SystemMessage(status);
        return status == ERROR_SUCCESS;
    }
    QString writeProblem() const override { return m_writeProblem; }

private:
    // The key path below HKEY_CURRENT_USER, without the leading backslash the medium's paths
    // have.
    std::wstring path(const QString& keyPath) const {
        // Registry subkey names may not begin with a backslash, so any leading ones are removed.
        QString full = m_under + keyPath;
        while (full.startsWith(QLatin1Char('\\')))
            full.remove(0, 1);
        return full.toStdWString();
    }
    // `FORMAT_MESSAGE_ALLOCATE_BUFFER` makes the system allocate text, which `LocalFree` releases;
    // without a message the status number is shown.
    static QString SystemMessage(LSTATUS status) {
        wchar_t* text = nullptr;
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                             FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, DWORD(status), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        QString message =
            text ? QString::fromWCharArray(text).trimmed() : QStringLiteral("error %1").arg(status);
        ::LocalFree(text);
        return message;
    }

    QString m_under;
    QString m_writeProblem;
};
} // namespace

std::unique_ptr<SettingsMedium> CreateUserSettingsMedium() {
    // An empty prefix makes each key path name its key directly below `HKEY_CURRENT_USER`.
    return std::make_unique<RegistrySettingsMedium>(QString());
}

std::unique_ptr<SettingsMedium> CreateRegistrySettingsMedium(const QString& under) {
    return std::make_unique<RegistrySettingsMedium>(under);
}
#endif
