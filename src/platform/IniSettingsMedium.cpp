#include "FileCalls.h"
#include "IniDocument.h"
#include "SettingsFile.h"
#include "SettingsMedium.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace {
// "\Software\Torvex-Quendal\FindFiles" -> file "Software/Torvex-Quendal.ini", group "FindFiles".
struct IniLocation {
    QString file;   // empty when the path names less than a whole key file
    QString folder; // the key path as a folder below the root
    QString group;  // empty for the key file's own level
};

class IniSettingsMedium : public SettingsMedium {
public:
    IniSettingsMedium(QString root, FileCalls& calls) : m_root(std::move(root)), m_calls(calls) {}

    bool keyExists(const QString& keyPath) const override {
        const IniLocation at = locate(keyPath);
        if (at.file.isEmpty())
            return QFileInfo(at.folder).isDir();
        if (at.group.isEmpty())
            return QFileInfo(at.file).isFile() || QFileInfo(at.folder).isDir();
        return document(at.file).hasGroup(at.group);
    }

    void createKey(const QString& keyPath) override {
        const IniLocation at = locate(keyPath);
        if (at.file.isEmpty())
            return;
        stateOf(at.file); // opening the store at start clears what interrupted saves left
        if (keyExists(keyPath))
            return;
        change(at.file, [&at](IniDocument& doc) {
            if (!at.group.isEmpty())
                doc.ensureGroup(at.group);
        });
    }

    bool readText(const QString& keyPath, const QString& name, QString& value) const override {
        value.clear();
        const IniLocation at = locate(keyPath);
        if (at.file.isEmpty())
            return false;
        return document(at.file).read(at.group, name, value);
    }

    bool writeText(const QString& keyPath, const QString& name, const QString& value) override {
        const IniLocation at = locate(keyPath);
        if (at.file.isEmpty()) {
            m_writeProblem = QStringLiteral("cannot write \"%1\": not a settings key").arg(keyPath);
            return false;
        }
        if (m_batch) {
            m_batch->push_back({at.file, at.group, name, value});
            return true;
        }
        return change(at.file, [&](IniDocument& doc) { doc.write(at.group, name, value); });
    }

    void beginBatch() override {
        if (!m_batch)
            m_batch.emplace();
    }

    bool endBatch() override {
        if (!m_batch)
            return true;
        const std::vector<PendingWrite> writes = std::move(*m_batch);
        m_batch.reset();
        // Each file once, with its writes in the order they were made.
        std::vector<QString> files;
        for (const PendingWrite& w : writes)
            if (std::find(files.begin(), files.end(), w.file) == files.end())
                files.push_back(w.file);
        bool allWritten = true;
        for (const QString& file : files) {
            allWritten &= change(file, [&](IniDocument& doc) {
                for (const PendingWrite& w : writes)
                    if (w.file == file)
                        doc.write(w.group, w.name, w.value);
            });
        }
        return allWritten;
    }

    QString readProblem() const override { return m_readProblem; }
    QString writeProblem() const override { return m_writeProblem; }

private:
    struct PendingWrite {
        QString file, group, name, value;
    };
    struct FileState {
        bool leftoversRemoved = false;
        // Set once the file could not be read whole: from then on it lives here only.
        std::optional<IniDocument> inMemory;
        QString problem;
    };

    IniLocation locate(const QString& keyPath) const {
        const QStringList parts = keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
        IniLocation at;
        at.folder = m_root + QLatin1Char('/') + parts.join(QLatin1Char('/'));
        if (parts.size() < 2)
            return at;
        at.file = m_root + QLatin1Char('/') + parts[0] + QLatin1Char('/') + parts[1] +
                  QLatin1String(".ini");
        at.group = parts.mid(2).join(QLatin1Char('\\'));
        return at;
    }

    // The first time a file is used, what interrupted saves left beside it goes.
    FileState& stateOf(const QString& file) const {
        FileState& state = m_files[file];
        if (!state.leftoversRemoved) {
            state.leftoversRemoved = true;
            QStringList problems;
            RemoveLeftoverTempFiles(m_calls, file, problems);
            for (const QString& problem : problems)
                qWarning("Settings: %s.", qUtf8Printable(problem));
        }
        return state;
    }

    // The file as it is now, read whole each time so that what others wrote meanwhile is kept;
    // or the memory copy of a file that could not be read.
    IniDocument document(const QString& file) const {
        FileState& state = stateOf(file);
        if (state.inMemory)
            return *state.inMemory;
        SettingsFileRead read = ReadSettingsFile(m_calls, file);
        switch (read.outcome) {
        case SettingsFileRead::Outcome::Read:
            return IniDocument::parse(read.bytes);
        case SettingsFileRead::Outcome::Missing:
            return {};
        case SettingsFileRead::Outcome::Unreadable:
            break;
        }
        // Whatever it holds is not ours to overwrite: run on defaults, in memory.
        state.inMemory.emplace();
        state.problem = read.problem;
        if (m_readProblem.isEmpty())
            m_readProblem = read.problem;
        return *state.inMemory;
    }

    // Reads the file, applies the edit and replaces the file in one write.
    bool change(const QString& file, const std::function<void(IniDocument&)>& edit) {
        IniDocument doc = document(file);
        FileState& state = stateOf(file);
        if (state.inMemory) {
            edit(*state.inMemory);
            m_writeProblem = state.problem;
            return false;
        }
        edit(doc);
        QString problem;
        if (!ReplaceSettingsFile(m_calls, file, doc.serialize(), problem)) {
            m_writeProblem = problem;
            return false;
        }
        return true;
    }

    QString m_root;
    FileCalls& m_calls;
    mutable std::map<QString, FileState> m_files;
    mutable QString m_readProblem;
    QString m_writeProblem;
    std::optional<std::vector<PendingWrite>> m_batch;
};
} // namespace

std::unique_ptr<SettingsMedium> CreateIniSettingsMedium(const QString& configRoot) {
    return CreateIniSettingsMedium(configRoot, SystemFileCalls());
}

std::unique_ptr<SettingsMedium> CreateIniSettingsMedium(const QString& configRoot,
                                                        FileCalls& calls) {
    return std::make_unique<IniSettingsMedium>(configRoot, calls);
}

QString DefaultConfigRoot() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QLatin1String("/.config");
}

#ifndef Q_OS_WIN
std::unique_ptr<SettingsMedium> CreateUserSettingsMedium() {
    return CreateIniSettingsMedium(DefaultConfigRoot());
}
#endif
