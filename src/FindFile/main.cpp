#include "ApplicationTitle.h"
#include "TFindFileForm.h"
#include "platform/DesktopShell.h"
#include "platform/DocumentsFolder.h"
#include "platform/FailureReport.h"
#include "platform/LocalTimeZone.h"
#include "platform/ProcessSpawn.h"
#include "platform/ProgramVersion.h"
#include "platform/SettingsMedium.h"
#include "search/SearchRun.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    PinLocalTimeZone();
    RaiseOpenFileLimit();
    QApplication app(argc, argv);
    SetApplicationTitle();
    InstallFailureReporter(ProgramVersion(), [](const QString& message) {
        QMessageBox::critical(nullptr, QStringLiteral("Quendal"), message);
    });

    const std::unique_ptr<SettingsMedium> settings = CreateUserSettingsMedium();
    DesktopWarningBox warnings;
    DesktopFolderPicker folderPicker;
    DesktopTableFilePicker tableFilePicker;
    const std::unique_ptr<DesktopShell> shell = CreateDesktopShell();
    FormServices services;
    services.settings = settings.get();
    services.warnings = &warnings;
    services.folderPicker = &folderPicker;
    services.tableFilePicker = &tableFilePicker;
    services.shell = shell.get();
    services.documentsFolder = UserDocumentsFolder;
    // Qt gives it with forward slashes on Windows too; it is recorded and shown with the
    // system's own.
    services.programFolder = QDir::toNativeSeparators(QApplication::applicationDirPath());

    TFindFileForm form(services);
    // Where it was last time, else centred on the screen.
    if (!form.positionRestored())
        form.move(form.screen()->availableGeometry().center() - form.rect().center());
    form.show();
    try {
        const int status = app.exec();
        if (RunningWalksLetGo().load() > 0) {
            // A search let go of, stuck in the kernel, still runs: the window is saved and gone,
            // and the static data that search may still use must not be destroyed under it.
            std::fflush(nullptr);
            std::_Exit(status);
        }
        return status;
    } catch (...) {
        std::terminate(); // reported by the failure reporter, with what was thrown
    }
}
