#pragma once

#include "FindFile/FileDetailsPane.h"
#include "FindFile/TFindFileForm.h"
#include "FindFile/TThread1.h"

// The tests' view of the window's controls, which the window keeps to itself. A probe is a
// handful of pointers, made where it is used: Controls(form).FindButton->click().
class TFindFileFormProbe {
public:
    explicit TFindFileFormProbe(TFindFileForm& form)
        : TypeDropdown(form.TypeDropdown), NameContainsDropdown(form.NameContainsDropdown),
          LookInEdit(form.LookInEdit), IncludeSubfoldersCheck(form.IncludeSubfoldersCheck),
          BrowseButton(form.BrowseButton), Animate1(form.Animate1),
          ContainingTextBox(form.ContainingTextBox), MatchCaseCheck(form.MatchCaseCheck),
          WholeWordCheck(form.WholeWordCheck), DecodeAsDetectedCheck(form.DecodeAsDetectedCheck),
          InWhatGroup(form.InWhatGroup), InWhatChoices{form.InWhatChoices[0], form.InWhatChoices[1],
                                                       form.InWhatChoices[2]},
          Label1(form.Label1), Label5(form.Label5), Label3(form.Label3), Label2(form.Label2),
          FindButton(form.FindButton), StopButton(form.StopButton), ClearButton(form.ClearButton),
          HelpButton(form.HelpButton), Results(form.Results), FileNameList(form.FileNameList),
          OpenButton(form.OpenButton), ViewButton(form.ViewButton),
          LogFileButton(form.LogFileButton), TryTorvexLabel(form.TryTorvexLabel),
          TrialURLLabel(form.TrialURLLabel), StatusBar1(form.StatusBar1),
          MouseRightMenu(form.MouseRightMenu), OpenRightMenu(form.OpenRightMenu),
          ViewRightMenu(form.ViewRightMenu), LogFileRightMenu(form.LogFileRightMenu),
          DetailsRightMenu(form.DetailsRightMenu), DetailsPane(form.DetailsPane),
          FileNameListCommands(form.FileNameListCommands),
          CompanionInstalled(form.CompanionInstalled), Worker(form.m_search.thread()) {}

    QComboBox* const TypeDropdown;
    QComboBox* const NameContainsDropdown;
    QComboBox* const LookInEdit;
    QCheckBox* const IncludeSubfoldersCheck;
    QPushButton* const BrowseButton;
    SearchAnimation* const Animate1;
    QComboBox* const ContainingTextBox;
    QCheckBox* const MatchCaseCheck;
    QCheckBox* const WholeWordCheck;
    QCheckBox* const DecodeAsDetectedCheck;
    QGroupBox* const InWhatGroup;
    QRadioButton* const InWhatChoices[3];
    QLabel* const Label1;
    QLabel* const Label5;
    QLabel* const Label3;
    QLabel* const Label2;
    QPushButton* const FindButton;
    QPushButton* const StopButton;
    QPushButton* const ClearButton;
    QPushButton* const HelpButton;
    ResultTable* const Results;
    FileNameListView* const FileNameList;
    QPushButton* const OpenButton;
    QPushButton* const ViewButton;
    QPushButton* const LogFileButton;
    QLabel* const TryTorvexLabel;
    QLabel* const TrialURLLabel;
    QLabel* const StatusBar1;
    QMenu* const MouseRightMenu;
    QAction* const OpenRightMenu;
    QAction* const ViewRightMenu;
    QAction* const LogFileRightMenu;
    QAction* const DetailsRightMenu;
    FileDetailsPane* const DetailsPane;
    TableCommands* const FileNameListCommands;
    const bool CompanionInstalled;
    QThread* const Worker; // the running search's worker, null when no search runs
};

inline TFindFileFormProbe Controls(TFindFileForm& form) {
    return TFindFileFormProbe(form);
}
