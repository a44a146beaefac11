#pragma once

#include "DesktopDialogs.h"
#include "FileActionLauncher.h"
#include "FileNameListView.h"
#include "SearchAnimation.h"
#include "SearchRunWindow.h"
#include "SearchWorkerControl.h"
#include "SettingsStore.h"
#include "TableCommands.h"
#include "platform/DesktopShell.h"
#include "platform/SettingsMedium.h"
#include "results/ResultTable.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <functional>
#include <memory>

class TFindFileFormProbe;
class FileDetailsPane;
class QSplitter;

// What the window needs of the desktop; tests put their own in.
struct FormServices {
    SettingsMedium* settings = nullptr;
    WarningBox* warnings = nullptr;
    FolderPicker* folderPicker = nullptr;
    TableFilePicker* tableFilePicker = nullptr; // the save dialog of Export Table
    FileCalls* fileCalls = nullptr;             // the system's when not set
    DesktopShell* shell = nullptr;
    std::function<QString()> documentsFolder;
    QString programFolder; // the folder of the executable, with its final separator
};

// The main window.
class TFindFileForm : public QWidget, public FileActionsTarget, public SearchRunWindow {
    Q_OBJECT
public:
    explicit TFindFileForm(const FormServices& services, QWidget* parent = nullptr);
    ~TFindFileForm() override;

    // Handlers.
    void FormCreate();
    void FormClose();
    void FindButtonClick();
    void StopButtonClick();
    void ClearButtonClick();
    void BrowseButtonClick();
    void TypeDropdownChange() {}
    void OpenButtonClick();
    void ViewButtonClick();
    void LogFileButtonClick();
    void HelpButtonClick();
    void HelpRightMenuClick() { HelpButtonClick(); }
    void OpenRightMenuClick() { OpenButtonClick(); }
    void ViewRightMenuClick() { ViewButtonClick(); }
    void LogFileRightMenuClick() { LogFileButtonClick(); }
    // Shows or hides the details pane (also Alt+Enter).
    void DetailsRightMenuClick();
    void FileNameListDblClick() { OpenButtonClick(); }
    void TrialURLLabelClick();
    void TrialURLLabelMouseEnter();
    void TrialURLLabelMouseLeave();

    // FileActionsTarget: the table's focus notice and double-click.
    void setFileActionsEnabled(bool open, bool view, bool logFile) override;
    void runOpen() override { FileNameListDblClick(); }

    QObject* receiver() override { return this; }
    // SearchRunWindow: what a search run posts, carried out on the UI thread in posting order.
    void searchBegun() override; // the table is cleared and enters bulk-update mode
    void rowsFound(std::vector<FoundFile>&& rows) override;
    // The line is shown and the rows added since the last one become visible.
    void progressShown(const QString& line) override;
    // Leaves bulk-update mode, shows the final line, updates the recent-entry lists, focuses the
    // first row and moves the focus on.
    void searchFinished(const QString& finalLine) override;

    void updateRecentLists();
    void focusFirstRowAndTabOn();

    // The size and, where the platform allows it and it lies on a present screen, the position
    // kept from the last run were given to the window.
    bool positionRestored() const { return m_positionRestored; }

    bool searchRunning() const { return m_search.running(); }
    // Waits for a running search's worker to end, handling no events meanwhile (what it posted
    // is handled later, by the event loop). True when no worker runs any more.
    bool waitForSearchWorker(QDeadlineTimer deadline);

    // The maker's site and product page.
    static QString makerSite() { return QStringLiteral("www.torvex.example"); }
    static QString productPage() {
        return QStringLiteral("https://www.torvex.example/torvex_qnd.php?prog");
    }
    // The help file beside the executable.
    static QString helpFileName() {
#ifdef Q_OS_WIN
        return QStringLiteral("quendal.chm");
#else
        return QStringLiteral("quendal.html");
#endif
    }

    // The viewers of View and Log File, looked up anew at every use (on the file actions'
    // thread: a lookup may read many desktop entries).
    static std::optional<DesktopApplication> AssociatedProgram(DesktopShell& shell,
                                                               const QString& document);
    static DesktopApplication ReadmeViewerProgram(DesktopShell& shell, const QString& folder);
    static DesktopApplication TextViewerProgram(DesktopShell& shell, const QString& folder);

Q_SIGNALS:
    // A file action's answer from the desktop has been handled (a warning shown, a log date
    // refreshed, or nothing to do).
    void fileActionAnswered();

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TFindFileFormProbe; // the tests' view of the controls

    void buildControls();
    void buildCriteriaBand();
    void buildCommandColumn();
    void buildFileBand();
    void buildContextMenu();
    void buildTableCommands();
    void connectHandlers();
    void setTabOrderByReading();
    void layOut();
    QSize initialSize() const;

    // The steps of FormCreate.
    void detectCompanion();
    void showCompanionParts();
    void removeCompanionOnlyEntries();
    void setTitleWithVersion();
    void loadRecentLists();
    void recordProgramFolder();
    void setStartLookIn();
    void disableFileActions();

    void restoreWindowPlacement();
    WindowPlacement currentPlacement() const;
    void enterChoicesAtCheckedOne();
    void tabOnWhenReady();
    void showLinkIn(QPalette::ColorRole role);

    void setFileActionStates(bool open, bool view, bool logFile);
    // The details pane, while shown, asks about the focused row's file.
    void showFocusedRowDetails();
    void completionNoticeHandled();
    void searchBulkReentered();
    QString programFolder() const;
    QString focusedFullName() const;
    void showViewerFailure(const QString& viewer);
    void reportSettingsProblem(bool lastWriteSucceeded);
    FileActionLauncher& launcher();
    void askDesktop(FileActionLauncher::Job job, FileActionLauncher::OnAnswer onAnswer = {});
    void openAnswered(const QString& fullName, const FileActionAnswer& answer);
    std::optional<int> rowWithFullName(const QString& fullName) const;

    // Controls, named after their role and kind.
    QWidget* Panel1;
    QWidget* Panel2;
    QWidget* Panel3;
    QWidget* Panel4;
    QLabel* Label1;
    QComboBox* TypeDropdown;
    QLabel* Label5;
    QComboBox* NameContainsDropdown;
    QLabel* Label3;
    QComboBox* LookInEdit;
    QCheckBox* IncludeSubfoldersCheck;
    QPushButton* BrowseButton;
    SearchAnimation* Animate1;
    QLabel* Label2;
    QComboBox* ContainingTextBox;
    QCheckBox* MatchCaseCheck;
    QCheckBox* WholeWordCheck;
    // Off: a file is read by its byte-order mark alone. On: as its bytes are detected, compared
    // in normalization form C. Remembered in the settings store.
    QCheckBox* DecodeAsDetectedCheck;
    QGroupBox* InWhatGroup;
    QRadioButton* InWhatChoices[3];
    QPushButton* FindButton;
    QPushButton* StopButton;
    QPushButton* ClearButton;
    QPushButton* HelpButton;
    ResultTable* Results;
    FileNameListView* FileNameList;
    QSplitter* ResultsSplitter; // the table, and the details pane beside it
    FileDetailsPane* DetailsPane;
    QPushButton* OpenButton;
    QPushButton* ViewButton;
    QPushButton* LogFileButton;
    QLabel* TryTorvexLabel;
    QLabel* TrialURLLabel;
    QLabel* StatusBar1;
    QMenu* MouseRightMenu;
    QAction* OpenRightMenu;
    QAction* ViewRightMenu;
    QAction* LogFileRightMenu;
    QAction* DetailsRightMenu;
    QAction* N1;
    QAction* HelpRightMenu;
    TableCommands* FileNameListCommands; // Copy Path, Open Containing Folder, Export Table

    bool CompanionInstalled = false;

    FormServices m_services;
    std::unique_ptr<SettingsStore> m_settings;
    // The table is in bulk-update mode for the run (outside the moments after a progress line).
    bool m_searchBulk = false;
    bool m_searchLive = false; // between the begin and the finished notice of a run
    // A search has ended and the focus is to move on from the table (tabOnWhenReady).
    bool m_tabOnPending = false;
    bool m_rowNoticePending = false; // the first row's focus notice has not come yet

    bool m_positionRestored = false;
    // Near the end, so that a running search is stopped and waited for before anything else
    // of the window goes.
    SearchWorkerControl m_search;
    // Last, so that it goes first: its thread ends before anything it answers to is destroyed.
    std::unique_ptr<FileActionLauncher> m_launcher;
};

// Appends the path separator unless the text ends with one (or, on Windows, with a drive colon).
QString CompleteLookIn(const QString& text);
