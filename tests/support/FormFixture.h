/*
 * Builds TFindFileForm instances whose settings go to an ini medium in a temporary folder, and
 * whose warnings, pickers and shell are fixture members a test can script or inspect. The services
 * handed to each form point at these members, so the fixture has to outlive every form it makes.
 */
#pragma once

// A main window with everything it touches of the desktop replaced: settings in a temporary
// folder, warnings and the folder dialog recorded instead of shown.

#include "FindFile/TFindFileForm.h"
#include "RecordingShell.h"
#include "TFindFileFormProbe.h"
#include "platform/SettingsMedium.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

class RecordingWarningBox : public WarningBox {
public:
    QStringList shown;
    void showWarning(QWidget*, const QString& text) override { shown << text; }
};

class ScriptedFolderPicker : public FolderPicker {
public:
    std::optional<QString> answer;
    QString startedAt;
    bool browseButtonEnabledWhileOpen = true;
    QWidget* form = nullptr;
    // Records where the dialog started. When the parent is the form, it also records whether the
    // browse button was still enabled at that moment; any other parent leaves the flag as it was.
    std::optional<QString> pickFolder(QWidget* parent, const QString& start) override {
        startedAt = start;
        if (auto* f = qobject_cast<TFindFileForm*>(parent))
            browseButtonEnabledWhileOpen = Controls(*f).BrowseButton->isEnabled();
        return answer;
    }
};

// The save dialog of Export Table: answers as told, and notes where it started.
class ScriptedTableFilePicker : public TableFilePicker {
public:
    std::optional<TableFileAnswer> answer;
    QString startedAt;
    int asked = 0;
    std::optional<TableFileAnswer> pickTableFile(QWidget*, const QString& start) override {
        ++asked;
        startedAt = start;
        return answer;
    }
};

class FormFixture {
public:
    QTemporaryDir config;
    // Declared after config because members are built in declaration order and this one reads
    // config.path().
    std::unique_ptr<SettingsMedium> medium = CreateIniSettingsMedium(config.path());
    RecordingWarningBox warnings;
    ScriptedFolderPicker picker;
    ScriptedTableFilePicker tablePicker;
    RecordingShell shell;
    QString documents = QStringLiteral("/home/anna/Documents");

    void installCompanion() { QDir(config.path()).mkpath(QStringLiteral("Software/Torvex")); }

    std::unique_ptr<TFindFileForm> makeForm() {
        FormServices services;
        services.settings = medium.get();
        services.warnings = &warnings;
        services.folderPicker = &picker;
        services.tableFilePicker = &tablePicker;
        services.shell = &shell;
        // The lambda reads documents each time it is called, so a test may change documents after
        // makeForm.
        services.documentsFolder = [this] { return documents; };
        services.programFolder = QStringLiteral("/opt/quendal");
        return std::make_unique<TFindFileForm>(services);
    }

    // section is appended straight to the fixed key, so it must begin with a backslash:
    // "\\FindFiles" reads what store writes. has tells an absent value apart from an empty one.
    QString stored(const QString& section, const QString& name) {
        QString v;
        medium->readText(QStringLiteral("\\Software\\Torvex-Quendal") + section, name, v);
        return v;
    }
    bool has(const QString& section, const QString& name) {
        QString v;
        return medium->readText(QStringLiteral("\\Software\\Torvex-Quendal") + section, name, v);
    }
    void store(const QString& name, const QString& value) {
        medium->writeText(QStringLiteral("\\Software\\Torvex-Quendal\\FindFiles"), name, value);
    }
};
