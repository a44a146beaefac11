/*
 * Reads and writes the program's settings as texts under subkeys of rootKey(), through the
 * settings medium. Recent lists are kept as numbered values under "\FindFiles", and the window's
 * size and position as decimal texts under "\MainWindow". On close, every value goes in a single
 * batch of the medium, whose end result is the only success that saveOnClose reports.
 */
#include "SettingsStore.h"

#include "RecentList.h"

namespace {
// Each section begins with a backslash because it is appended straight to rootKey().
const QString kFindFiles = QStringLiteral("\\FindFiles");
const QString kLocation = QStringLiteral("\\Location");
const QString kDecodeAsDetected = QStringLiteral("DecodeAsDetected");
// The window's placement: the program's own addition, under its own subkey.
const QString kWindow = QStringLiteral("\\MainWindow");

// Nothing when the value is missing or is not a whole number, so a text such as "12px" counts as
// absent.
std::optional<int> ReadNumber(const SettingsStore& store, const QString& name) {
    QString text;
    if (!store.readText(kWindow, name, text))
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Reads prefix1 to prefix10 and stops at the first missing number. With skipEmpty, an empty value
// is dropped but reading goes on, so LookIn1 "x", LookIn2 "" and LookIn3 missing give ["x"].
QStringList LoadList(const SettingsStore& store, const QString& prefix, bool skipEmpty) {
    QStringList list;
    for (int n = 1; n <= kRecentListCapacity; ++n) {
        QString text;
        if (!store.readText(kFindFiles, prefix + QString::number(n), text))
            break;
        if (skipEmpty && text.isEmpty())
            continue;
        list << text;
    }
    return list;
}

// Numbers start at 1. Entries past the list's end are neither written nor removed.
void SaveList(SettingsStore& store, const QString& prefix, const QStringList& list) {
    // Inside a batch: a failure shows when the batch ends.
    for (int i = 0; i < list.size() && i < kRecentListCapacity; ++i)
        store.writeText(kFindFiles, prefix + QString::number(i + 1), list[i]);
}
} // namespace

void SettingsStore::openRoot() {
    m_medium.createKey(rootKey());
}

bool SettingsStore::readText(const QString& section, const QString& name, QString& text) const {
    return m_medium.readText(rootKey() + section, name, text);
}

bool SettingsStore::writeText(const QString& section, const QString& name, const QString& text) {
    return m_medium.writeText(rootKey() + section, name, text);
}

RecentLists SettingsStore::loadLists() const {
    RecentLists lists;
    lists.lookIn = LoadList(*this, QStringLiteral("LookIn"), true);
    lists.containingText = LoadList(*this, QStringLiteral("ContainingText"), false);
    lists.nameContains = LoadList(*this, QStringLiteral("NameContains"), false);
    return lists;
}

std::optional<WindowPlacement> SettingsStore::loadWindowPlacement() const {
    const std::optional<int> width = ReadNumber(*this, QStringLiteral("Width"));
    const std::optional<int> height = ReadNumber(*this, QStringLiteral("Height"));
    // A zero, negative or unreadable width or height drops the whole placement. The position below
    // needs both Left and Top.
    if (!width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    WindowPlacement placement;
    placement.size = QSize(*width, *height);
    const std::optional<int> left = ReadNumber(*this, QStringLiteral("Left"));
    const std::optional<int> top = ReadNumber(*this, QStringLiteral("Top"));
    if (left && top)
        placement.position = QPoint(*left, *top);
    return placement;
}

bool SettingsStore::saveOnClose(const RecentLists& lists, const WindowPlacement& placement,
                                const std::optional<bool>& decodeAsDetected) {
    // One write: a close cut short leaves either the old settings or the new ones, never a mix.
    m_medium.beginBatch();
    SaveList(*this, QStringLiteral("LookIn"), lists.lookIn);
    SaveList(*this, QStringLiteral("ContainingText"), lists.containingText);
    SaveList(*this, QStringLiteral("NameContains"), lists.nameContains);
    writeText(kWindow, QStringLiteral("Width"), QString::number(placement.size.width()));
    writeText(kWindow, QStringLiteral("Height"), QString::number(placement.size.height()));
    if (placement.position) {
        writeText(kWindow, QStringLiteral("Left"), QString::number(placement.position->x()));
        writeText(kWindow, QStringLiteral("Top"), QString::number(placement.position->y()));
    }
    // Off is the default: a store that never held the choice is left without it.
    QString stored;
    // Not given: nothing is written. On: "1" is written. Off: "0" is written only when the store
    // already holds the value, found by the read on the right.
    if (decodeAsDetected && (*decodeAsDetected || readText(kFindFiles, kDecodeAsDetected, stored)))
        writeText(kFindFiles, kDecodeAsDetected,
                  *decodeAsDetected ? QStringLiteral("1") : QStringLiteral("0"));
    // The individual writes' results are ignored here; only the batch's end decides the answer.
    return m_medium.endBatch();
}

bool SettingsStore::loadDecodeAsDetected() const {
    QString text;
    return readText(kFindFiles, kDecodeAsDetected, text) && text == QLatin1String("1");
}

// Any value already present is kept, whatever its text, and counts as success without a write.
bool SettingsStore::recordProgramFolder(const QString& folderWithSeparator) {
    QString existing;
    if (readText(kLocation, QStringLiteral("Path"), existing))
        return true;
    return writeText(kLocation, QStringLiteral("Path"), folderWithSeparator);
}

QString SettingsNotSavedText(const QString& problem) {
    return QStringLiteral("Settings are not saved: ") + problem + QLatin1Char('.');
}
