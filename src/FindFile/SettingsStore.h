#pragma once

#include "platform/SettingsMedium.h"

#include <QPoint>
#include <QSize>
#include <QStringList>
#include <optional>

// The recent-entry lists of the main window.
struct RecentLists {
    QStringList lookIn;
    QStringList containingText;
    QStringList nameContains;
};

// Where the window was and how large, as it closed. The position is left out where the
// platform does not let a program place its windows.
struct WindowPlacement {
    QSize size;
    std::optional<QPoint> position;
};

// The program's settings: what it keeps between runs and where, on top of a settings medium.
class SettingsStore {
public:
    explicit SettingsStore(SettingsMedium& medium) : m_medium(medium) {}

    static QString rootKey() { return QStringLiteral("\\Software\\Torvex-Quendal"); }
    static QString companionKey() { return QStringLiteral("\\Software\\Torvex"); }

    // Creates the root key, empty, when it is absent.
    void openRoot();
    bool companionInstalled() const { return m_medium.keyExists(companionKey()); }

    // section is "\FindFiles" or "\Location": a subkey of the root key.
    bool readText(const QString& section, const QString& name, QString& text) const;
    bool writeText(const QString& section, const QString& name, const QString& text);

    // Numbers 1 to 10 up to the first gap; an empty LookIn value is skipped.
    RecentLists loadLists() const;
    // The window's last placement; nothing when none was kept or it cannot be read. A size
    // without a position comes back without one.
    std::optional<WindowPlacement> loadWindowPlacement() const;
    // The lists and the window's placement, in one write of the store: every list entry as
    // prefix + (position + 1), higher numbers left as they are. With decodeAsDetected, its
    // value goes in the same write, unless it is off and the store never held it. False when
    // the store was not written.
    bool saveOnClose(const RecentLists& lists, const WindowPlacement& placement,
                     const std::optional<bool>& decodeAsDetected = std::nullopt);
    // The "Decode as detected" choice: "DecodeAsDetected" under "\FindFiles", "1" for on; a
    // missing value, or any other text, is off.
    bool loadDecodeAsDetected() const;
    // Writes "Path" under "\Location" only when it is not there yet. False when that failed.
    bool recordProgramFolder(const QString& folderWithSeparator);

    // Why settings are kept in memory only this run, empty when they are saved as usual; and
    // why the last write failed.
    QString readProblem() const { return m_medium.readProblem(); }
    QString writeProblem() const { return m_medium.writeProblem(); }

private:
    SettingsMedium& m_medium;
};

// The sentence that tells the user why settings are not being saved.
QString SettingsNotSavedText(const QString& problem);
