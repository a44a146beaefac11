#pragma once

#include <QString>
#include <memory>

class FileCalls;

// A per-user hierarchical store of keys holding named text values. Key paths are written from
// the root of the user's store with backslashes: "\Software\Torvex-Quendal\FindFiles".
class SettingsMedium {
public:
    virtual ~SettingsMedium() = default;
    virtual bool keyExists(const QString& keyPath) const = 0;
    // Creates the key, empty, when it does not exist yet.
    virtual void createKey(const QString& keyPath) = 0;
    // False, with an empty value, when the key or the value is missing. Never creates anything.
    virtual bool readText(const QString& keyPath, const QString& name, QString& value) const = 0;
    // Creates the key when missing and stores the text at once (inside a batch: when the batch
    // ends). False when that failed; writeProblem() then says why.
    virtual bool writeText(const QString& keyPath, const QString& name, const QString& value) = 0;

    // Writes between beginBatch and endBatch reach the store together, each settings file
    // being replaced once. False when any of them failed.
    virtual void beginBatch() {}
    virtual bool endBatch() { return true; }

    // Why this run keeps its settings in memory only: the store was there but could not be
    // read whole, so it is never written over. Empty while the store is used as usual.
    virtual QString readProblem() const { return {}; }
    // Why the last write or batch that failed did not reach the store.
    virtual QString writeProblem() const { return {}; }
};

// The user's own store: the registry's current-user hive on Windows; elsewhere one INI file per
// key below the configuration folder ($XDG_CONFIG_HOME, else ~/.config), the key
// "\Software\Torvex-Quendal" being Software/Torvex-Quendal.ini with one [group] per subkey.
std::unique_ptr<SettingsMedium> CreateUserSettingsMedium();

#ifdef _WIN32
// The registry medium with every key path below HKEY_CURRENT_USER + under ("\Software\X"), for
// tests; the user's own store has none.
std::unique_ptr<SettingsMedium> CreateRegistrySettingsMedium(const QString& under);
#endif

// The INI medium rooted at any folder, for tests and for the Linux store. Its files are read and
// written through `calls`, which must outlive it.
std::unique_ptr<SettingsMedium> CreateIniSettingsMedium(const QString& configRoot);
std::unique_ptr<SettingsMedium> CreateIniSettingsMedium(const QString& configRoot,
                                                        FileCalls& calls);

// $XDG_CONFIG_HOME, else ~/.config.
QString DefaultConfigRoot();
