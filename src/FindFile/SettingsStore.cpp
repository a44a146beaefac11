#include "SettingsStore.h"

#include "SearchRun.h"

namespace {
const QString kFindFiles = QStringLiteral("\\FindFiles");
const QString kLocation = QStringLiteral("\\Location");
const QString kDecodeAsDetected = QStringLiteral("DecodeAsDetected");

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

bool SettingsStore::saveLists(const RecentLists& lists,
                              const std::optional<bool>& decodeAsDetected) {
    // One write: a close cut short leaves either the old lists or the new ones, never a mix.
    m_medium.beginBatch();
    SaveList(*this, QStringLiteral("LookIn"), lists.lookIn);
    SaveList(*this, QStringLiteral("ContainingText"), lists.containingText);
    SaveList(*this, QStringLiteral("NameContains"), lists.nameContains);
    // Off is the default: a store that never held the choice is left without it.
    QString stored;
    if (decodeAsDetected && (*decodeAsDetected || readText(kFindFiles, kDecodeAsDetected, stored)))
        writeText(kFindFiles, kDecodeAsDetected,
                  *decodeAsDetected ? QStringLiteral("1") : QStringLiteral("0"));
    return m_medium.endBatch();
}

bool SettingsStore::loadDecodeAsDetected() const {
    QString text;
    return readText(kFindFiles, kDecodeAsDetected, text) && text == QLatin1String("1");
}

bool SettingsStore::recordProgramFolder(const QString& folderWithSeparator) {
    QString existing;
    if (readText(kLocation, QStringLiteral("Path"), existing))
        return true;
    return writeText(kLocation, QStringLiteral("Path"), folderWithSeparator);
}

QString SettingsNotSavedText(const QString& problem) {
    return QStringLiteral("Settings are not saved: ") + problem + QLatin1Char('.');
}
