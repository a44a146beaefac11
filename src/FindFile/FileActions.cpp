#include "TFindFileForm.h"

#include "common/NumberText.h"
#include "common/TextHelpers.h"
#include "platform/AbsolutePath.h"
#include "platform/NativeFile.h"
#include "platform/PathSeparators.h"
#include "search/CompanionLog.h"

// The commands that hand a found file to other programs. None of them changes a file, and
// none waits for the desktop on the window's thread: the desktop is asked on the file
// actions' thread, and its answer (a failure warning, Open's log date) is handled when it
// arrives. Every program gets the absolute path of the file.

namespace {
// Starts the viewer chosen by lookup with the file; the answer names the viewer for a warning.
FileActionAnswer StartViewer(DesktopShell& shell, const DesktopApplication& viewer,
                             const QString& file) {
    FileActionAnswer answer;
    answer.programName = viewer.name;
    answer.started = shell.startApplication(viewer, file);
    return answer;
}
} // namespace

QString TFindFileForm::programFolder() const {
    return WithFinalSeparator(m_services.programFolder);
}

QString TFindFileForm::focusedFullName() const {
    const std::optional<int> row = Results->focusedRow();
    if (!row)
        return {};
    return Results->cellText(*row, ResultColumn::Path) +
           Results->cellText(*row, ResultColumn::Name);
}

std::optional<int> TFindFileForm::rowWithFullName(const QString& fullName) const {
    for (int row = 0; row < Results->rowCount(); ++row) {
        if (Results->cellText(row, ResultColumn::Path) +
                Results->cellText(row, ResultColumn::Name) ==
            fullName)
            return row;
    }
    return std::nullopt;
}

std::optional<DesktopApplication> TFindFileForm::AssociatedProgram(DesktopShell& shell,
                                                                   const QString& document) {
    return shell.associatedApplication(document);
}

DesktopApplication TFindFileForm::ReadmeViewerProgram(DesktopShell& shell, const QString& folder) {
    const std::optional<DesktopApplication> viewer = AssociatedProgram(
        shell, QLatin1Char('"') + folder + QStringLiteral("Quendal Readme.txt") + QLatin1Char('"'));
    return viewer ? *viewer : shell.fallbackTextViewer();
}

DesktopApplication TFindFileForm::TextViewerProgram(DesktopShell& shell, const QString& folder) {
    const std::optional<DesktopApplication> viewer =
        AssociatedProgram(shell, folder + QStringLiteral("Readme.txt"));
    return viewer ? *viewer : shell.fallbackTextViewer();
}

void TFindFileForm::showViewerFailure(const QString& viewer) {
    m_services.warnings->showWarning(this, QStringLiteral("The program \"") + viewer +
                                               QStringLiteral("\" could not open the file(s)."));
}

FileActionLauncher& TFindFileForm::launcher() {
    if (!m_launcher)
        m_launcher = std::make_unique<FileActionLauncher>(*m_services.shell);
    return *m_launcher;
}

void TFindFileForm::askDesktop(FileActionLauncher::Job job, FileActionLauncher::OnAnswer onAnswer) {
    launcher().request(std::move(job), this,
                       [this, onAnswer = std::move(onAnswer)](const FileActionAnswer& answer) {
                           if (onAnswer)
                               onAnswer(answer);
                           Q_EMIT fileActionAnswered();
                       });
}

void TFindFileForm::OpenButtonClick() {
    const QString full = focusedFullName();
    if (full.isEmpty())
        return;
    askDesktop(
        [target = AbsolutePath(full)](DesktopShell& shell) {
            FileActionAnswer answer;
            answer.started = shell.openDocument(target);
            // The program just started may have written the companion log file by now.
            const QString log = CompanionLogName(target);
            if (answer.started && StatPath(log).isFile)
                answer.logDate = FileModifiedOrZero(log);
            return answer;
        },
        [this, full](const FileActionAnswer& answer) { openAnswered(full, answer); });
}

void TFindFileForm::openAnswered(const QString& fullName, const FileActionAnswer& answer) {
    if (!answer.started) {
        m_services.warnings->showWarning(
            this, QStringLiteral("Could not find your default program for reading GEDCOM files."));
        return;
    }
    if (!answer.logDate)
        return;
    // The table may have been sorted, cleared or refilled since Open was asked: the opened
    // file's row is found again by its full name, and left alone when it is gone.
    const std::optional<int> row = rowWithFullName(fullName);
    if (!row)
        return;
    const bool focused = Results->focusedRow() == row;
    const bool hasLogDate =
        focused ? LogFileButton->isEnabled()
                : Results->cellText(*row, ResultColumn::LogFileDateRaw) != QLatin1String("0");
    if (hasLogDate)
        return;
    const DateTimeValue value = *answer.logDate;
    Results->setCellText(*row, ResultColumn::LogFileDateRaw, GeneralNumberText(value));
    Results->setCellText(*row, ResultColumn::LogFileDate,
                         value == 0 ? QString() : DateTimeText(value));
    if (!focused)
        return; // the buttons speak for another row now
    LogFileButton->setEnabled(true);
    LogFileRightMenu->setEnabled(LogFileButton->isEnabled());
}

void TFindFileForm::ViewButtonClick() {
    QString file = focusedFullName();
    if (file.isEmpty())
        return;
    if (IsLogFileName(file))
        file = DataFileOfLog(file); // a found log file shows the data file it belongs to
    askDesktop(
        [folder = programFolder(), file = AbsolutePath(file)](DesktopShell& shell) {
            return StartViewer(shell, ReadmeViewerProgram(shell, folder), file);
        },
        [this](const FileActionAnswer& answer) {
            if (!answer.started)
                showViewerFailure(answer.programName);
        });
}

void TFindFileForm::LogFileButtonClick() {
    QString file = focusedFullName();
    if (file.isEmpty())
        return;
    // Not tested for existence: a missing log is the viewer's to say.
    if (!IsLogFileName(file))
        file = CompanionLogName(file);
    askDesktop(
        [folder = programFolder(), file = AbsolutePath(file)](DesktopShell& shell) {
            return StartViewer(shell, TextViewerProgram(shell, folder), file);
        },
        [this](const FileActionAnswer& answer) {
            if (!answer.started)
                showViewerFailure(answer.programName);
        });
}

void TFindFileForm::HelpButtonClick() {
    // A failure shows nothing.
    askDesktop([help = AbsolutePath(programFolder() + helpFileName())](DesktopShell& shell) {
        return FileActionAnswer{shell.openDocument(help), {}, {}};
    });
}

void TFindFileForm::TrialURLLabelClick() {
    askDesktop([](DesktopShell& shell) {
        return FileActionAnswer{shell.openWebAddress(productPage()), {}, {}};
    });
}

void TFindFileForm::TrialURLLabelMouseEnter() {
    showLinkIn(QPalette::LinkVisited); // while pointed at
}

void TFindFileForm::TrialURLLabelMouseLeave() {
    showLinkIn(QPalette::Link);
}

void TFindFileForm::showLinkIn(QPalette::ColorRole role) {
    // The theme's link colours, dark themes included: taken from the window's palette, which
    // the label's own colour does not change.
    QPalette palette = TrialURLLabel->palette();
    palette.setColor(QPalette::WindowText, this->palette().color(role));
    TrialURLLabel->setPalette(palette);
}
