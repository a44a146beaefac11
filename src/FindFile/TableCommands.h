#pragma once

#include "DesktopDialogs.h"
#include "FileActionLauncher.h"
#include "TableFileDialog.h"
#include "platform/FileCalls.h"
#include "results/FileNameListModel.h"

#include <QAction>
#include <QObject>
#include <QTableView>
#include <functional>

// What the table's commands need of the window and the desktop; tests put their own in.
struct TableCommandServices {
    WarningBox* warnings = nullptr;
    TableFilePicker* filePicker = nullptr;
    FileCalls* fileCalls = nullptr;
    // Hands a job to the desktop off the UI thread (the window's file actions' thread).
    std::function<void(FileActionLauncher::Job, FileActionLauncher::OnAnswer)> askDesktop;
    // The folder the save dialog starts in.
    std::function<QString()> exportFolder;
};

// The commands that take found files elsewhere without opening them: the selected rows' paths
// to the clipboard (Ctrl+C while the table has the focus; text boxes keep their own Ctrl+C),
// the focused file shown in the file manager, and the whole table, in its current order,
// written to a file. Each command is an action, enabled only when it has something to act on.
class TableCommands : public QObject {
    Q_OBJECT
public:
    TableCommands(QTableView* view, FileNameListModel* model, TableCommandServices services,
                  QWidget* dialogParent);

    QAction* copyPathAction() const { return m_copyPath; }
    QAction* showInFolderAction() const { return m_showInFolder; }
    QAction* exportAction() const { return m_export; }

    void copyPaths();
    void showFocusedInFolder();
    void exportTable();

    // The selected rows in table order.
    std::vector<int> selectedRows() const;

private:
    void updateStates();

    QTableView* m_view;
    FileNameListModel* m_model;
    TableCommandServices m_services;
    QWidget* m_dialogParent;
    QAction* m_copyPath;
    QAction* m_showInFolder;
    QAction* m_export;
};
