#include "TFindFileForm.h"

#include "FileDetailsPane.h"
#include "RecentList.h"
#include "StatusLine.h"
#include "TThread1.h"
#include "common/TextHelpers.h"
#include "platform/AbsolutePath.h"
#include "platform/PathSeparators.h"
#include "platform/ProgramVersion.h"
#include "search/FolderWalk.h"
#include "search/LookInCheck.h"
#include "search/SearchRun.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
// The first size of the window, in average characters and text lines of its font.
constexpr int kInitialWidthInChars = 128;
constexpr int kInitialHeightInLines = 38;
// The least an editable box shows, in characters: its width comes from these and the layout,
// never from the entries it holds (a long recent folder would widen the whole window).
constexpr int kBoxChars = 12;
constexpr int kTypeChars = 22; // "GEDCOM Files (*.ged)" whole
constexpr int kNameContainsChars = 14;
// What takes the room a layout gains when the window grows.
constexpr int kStretch = 1;

const char* const kTypeEntries[] = {
    "GEDCOM Files (*.ged)",
    "All Files (*.*)",
    "All Files except *.ged",
    "Torvex Organize Files (*.tvx)",
    "Torvex & GEDCOM Files (*.tvx,*.ged)",
    "All Files except *.tvx and *.ged",
    "GEDZIP Files (*.gdz)",
};

QComboBox* EditableDropdown(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert); // the recent-entry lists are kept by the search
    box->setDuplicatesEnabled(true);
    box->setMaxVisibleItems(10);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(kBoxChars);
    // No completion: Enter searches exactly what was typed, and the recent entries are one
    // drop-down away.
    box->setCompleter(nullptr);
    return box;
}

QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

void SetItems(QComboBox* box, const QStringList& items, const QString& text) {
    box->clear();
    box->addItems(items);
    box->setEditText(text);
}

// A caption whose accelerator letter takes the focus to its box.
QLabel* CaptionFor(const QString& caption, QWidget* box, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(box);
    return label;
}

// Alt with a letter that no accelerator took: on some desktops a line edit would type it.
bool IsUnboundAltText(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers();
    return (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) && !key->text().isEmpty() &&
           key->text().at(0).isPrint();
}

// Whether the platform lets a program place its own windows.
bool PlatformPlacesWindows() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Whether a window at this place would show its title bar on one of the present screens.
bool OnAPresentScreen(const QPoint& topLeft, const QSize& size, int titleHeight) {
    const QRect titleBand(topLeft, QSize(size.width(), titleHeight));
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(titleBand))
            return true;
    return false;
}

QString ProgramFolderOf(const QString& folder) {
    return WithFinalSeparator(folder);
}
} // namespace

QString CompleteLookIn(const QString& text) {
    return WithFinalSeparator(text);
}

TFindFileForm::TFindFileForm(const FormServices& services, QWidget* parent)
    : QWidget(parent), m_services(services) {
    setObjectName(QStringLiteral("FindFileForm"));
    setWindowTitle(QStringLiteral("Quendal"));
    // While the window is built its settings component opens the program's root key.
    m_settings = std::make_unique<SettingsStore>(*m_services.settings);
    m_settings->openRoot();
    buildControls();
    FormCreate();
    restoreWindowPlacement();
}

// A search still running is stopped and waited for by m_search, the last member, so before
// anything else of the window goes.
TFindFileForm::~TFindFileForm() = default;

void TFindFileForm::buildControls() {
    Panel1 = new QWidget(this);
    Panel3 = new QWidget(Panel1);
    Panel4 = new QWidget(Panel1);
    Panel2 = new QWidget(this);
    buildCriteriaBand();
    buildCommandColumn();

    Results = new ResultTable(this);
    Results->setFileActionsTarget(this);
    FileNameList = new FileNameListView(Results, this);
    FileNameList->setTabKeyNavigation(false); // Tab leaves the table, as in any list
    ResultsSplitter = new QSplitter(Qt::Horizontal, this);
    DetailsPane = new FileDetailsPane(ResultsSplitter);
    DetailsPane->hide(); // until asked for

    buildFileBand();
    StatusBar1 = new StatusLine(this);
    buildContextMenu();
    buildTableCommands();

    for (QPushButton* b : {BrowseButton, FindButton, StopButton, ClearButton, HelpButton,
                           OpenButton, ViewButton, LogFileButton})
        b->setAutoDefault(true); // Enter presses the button that has the focus
    for (QComboBox* box : {TypeDropdown, NameContainsDropdown, LookInEdit, ContainingTextBox}) {
        // The box takes the keys first (its line edit stands in for it in the focus) and hands
        // them on to the line edit directly; either may see a key first.
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
    }
    connectHandlers();
    setTabOrderByReading();
    layOut();
    resize(initialSize());
}

void TFindFileForm::buildCriteriaBand() {
    TypeDropdown = EditableDropdown(Panel3);
    Label1 = CaptionFor(QStringLiteral("&Type:"), TypeDropdown, Panel3);
    for (const char* entry : kTypeEntries)
        TypeDropdown->addItem(QString::fromLatin1(entry));
    TypeDropdown->setEditText(QString::fromLatin1(kTypeEntries[0]));
    TypeDropdown->setMinimumContentsLength(kTypeChars);
    NameContainsDropdown = EditableDropdown(Panel3);
    NameContainsDropdown->setMinimumContentsLength(kNameContainsChars);
    Label5 = CaptionFor(QStringLiteral("&Name Contains:"), NameContainsDropdown, Panel3);
    LookInEdit = EditableDropdown(Panel3);
    Label3 = CaptionFor(QStringLiteral("Loo&k in:"), LookInEdit, Panel3);
    LookInEdit->setEditText(QStringLiteral("c:\\"));
    IncludeSubfoldersCheck = new QCheckBox(QStringLiteral("&Include subfolders"), Panel3);
    IncludeSubfoldersCheck->setChecked(true);
    BrowseButton = new QPushButton(QStringLiteral("&Browse..."), Panel3);
    Animate1 = new SearchAnimation(Panel3);
    ContainingTextBox = EditableDropdown(Panel3);
    Label2 = CaptionFor(QStringLiteral("Files &Contain:"), ContainingTextBox, Panel3);
    MatchCaseCheck = new QCheckBox(QStringLiteral("&Match case"), Panel3);
    WholeWordCheck = new QCheckBox(QStringLiteral("&Whole word"), Panel3);
    DecodeAsDetectedCheck = new QCheckBox(QStringLiteral("D&ecode as detected"), Panel3);
    DecodeAsDetectedCheck->setToolTip(
        QStringLiteral("Read each file as its bytes are (UTF-8 or UTF-16 without a mark, ANSEL, "
                       "Windows-1252) and compare accented letters however they are written"));
    InWhatGroup = new QGroupBox(QStringLiteral("&In What"), Panel3);
    const char* choices[] = {"&Data Files", "&Log Files", "&All Files"};
    for (int i = 0; i < 3; ++i)
        InWhatChoices[i] = new QRadioButton(QString::fromLatin1(choices[i]), InWhatGroup);
    InWhatChoices[0]->setChecked(true);
    enterChoicesAtCheckedOne();
    for (QRadioButton* choice : InWhatChoices)
        connect(choice, &QRadioButton::toggled, this, &TFindFileForm::enterChoicesAtCheckedOne);
}

void TFindFileForm::enterChoicesAtCheckedOne() {
    // Tab reaches the choices only at the checked one; the arrow keys move among them.
    for (QRadioButton* choice : InWhatChoices)
        choice->setFocusPolicy(choice->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

void TFindFileForm::buildCommandColumn() {
    FindButton = new QPushButton(QStringLiteral("&Find"), Panel4);
    StopButton = new QPushButton(QStringLiteral("&Stop"), Panel4);
    ClearButton = new QPushButton(QStringLiteral("Clea&r"), Panel4);
    HelpButton = new QPushButton(QStringLiteral("&Help"), Panel4);
    FindButton->setDefault(true);
    StopButton->setEnabled(false);
    ClearButton->setEnabled(false);
}

void TFindFileForm::buildFileBand() {
    OpenButton = new QPushButton(QStringLiteral("&Open"), Panel2);
    ViewButton = new QPushButton(QStringLiteral("&View"), Panel2);
    LogFileButton = new QPushButton(QStringLiteral("&Log File"), Panel2);
    TryTorvexLabel =
        new QLabel(QStringLiteral("For a flexible GEDCOM viewer, try Torvex:"), Panel2);
    TrialURLLabel = new QLabel(makerSite(), Panel2);
    QFont linkFont = TrialURLLabel->font();
    linkFont.setUnderline(true);
    TrialURLLabel->setFont(linkFont);
    TrialURLLabel->setCursor(Qt::PointingHandCursor);
    TrialURLLabelMouseLeave(); // the unvisited colour from the start
    TrialURLLabel->installEventFilter(this);
}

void TFindFileForm::buildContextMenu() {
    MouseRightMenu = new QMenu(this);
    OpenRightMenu = MouseRightMenu->addAction(QStringLiteral("&Open"));
    ViewRightMenu = MouseRightMenu->addAction(QStringLiteral("&View"));
    LogFileRightMenu = MouseRightMenu->addAction(QStringLiteral("&Log File"));
    DetailsRightMenu = MouseRightMenu->addAction(QStringLiteral("&Details"));
    DetailsRightMenu->setCheckable(true);
    // Alt+Enter, the desktop's Properties key, from anywhere in the window.
    DetailsRightMenu->setShortcuts(
        {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)});
    DetailsRightMenu->setShortcutContext(Qt::WindowShortcut);
    addAction(DetailsRightMenu);
    N1 = MouseRightMenu->addSeparator();
    HelpRightMenu = MouseRightMenu->addAction(QStringLiteral("&Help"));
    HelpRightMenu->setShortcut(QKeySequence(Qt::Key_F1));
    HelpRightMenu->setShortcutContext(Qt::WindowShortcut);
    addAction(HelpRightMenu); // the menu's F1 is a shortcut of the whole window
}

void TFindFileForm::buildTableCommands() {
    TableCommandServices services;
    services.warnings = m_services.warnings;
    services.filePicker = m_services.tableFilePicker;
    services.fileCalls = m_services.fileCalls ? m_services.fileCalls : &SystemFileCalls();
    services.askDesktop = [this](FileActionLauncher::Job job,
                                 FileActionLauncher::OnAnswer onAnswer) {
        askDesktop(std::move(job), std::move(onAnswer));
    };
    services.exportFolder = m_services.documentsFolder;
    FileNameListCommands = new TableCommands(FileNameList, Results->model(), services, this);
    // After the file actions: what takes the found files elsewhere.
    MouseRightMenu->insertSeparator(N1);
    for (QAction* action :
         {FileNameListCommands->copyPathAction(), FileNameListCommands->showInFolderAction(),
          FileNameListCommands->exportAction()})
        MouseRightMenu->insertAction(N1, action);
}

void TFindFileForm::connectHandlers() {
    connect(TypeDropdown, &QComboBox::editTextChanged, this, [this] { TypeDropdownChange(); });
    connect(FindButton, &QPushButton::clicked, this, &TFindFileForm::FindButtonClick);
    connect(StopButton, &QPushButton::clicked, this, &TFindFileForm::StopButtonClick);
    connect(ClearButton, &QPushButton::clicked, this, &TFindFileForm::ClearButtonClick);
    connect(BrowseButton, &QPushButton::clicked, this, &TFindFileForm::BrowseButtonClick);
    connect(HelpButton, &QPushButton::clicked, this, &TFindFileForm::HelpButtonClick);
    connect(OpenButton, &QPushButton::clicked, this, &TFindFileForm::OpenButtonClick);
    connect(ViewButton, &QPushButton::clicked, this, &TFindFileForm::ViewButtonClick);
    connect(LogFileButton, &QPushButton::clicked, this, &TFindFileForm::LogFileButtonClick);
    connect(OpenRightMenu, &QAction::triggered, this, &TFindFileForm::OpenRightMenuClick);
    connect(ViewRightMenu, &QAction::triggered, this, &TFindFileForm::ViewRightMenuClick);
    connect(LogFileRightMenu, &QAction::triggered, this, &TFindFileForm::LogFileRightMenuClick);
    connect(DetailsRightMenu, &QAction::triggered, this, &TFindFileForm::DetailsRightMenuClick);
    connect(HelpRightMenu, &QAction::triggered, this, &TFindFileForm::HelpRightMenuClick);
}

void TFindFileForm::setTabOrderByReading() {
    // Left to right, top to bottom: the criteria, the table and its buttons, then the commands.
    QWidget* const order[] = {TypeDropdown,
                              NameContainsDropdown,
                              LookInEdit,
                              IncludeSubfoldersCheck,
                              BrowseButton,
                              ContainingTextBox,
                              MatchCaseCheck,
                              WholeWordCheck,
                              DecodeAsDetectedCheck,
                              InWhatChoices[0],
                              InWhatChoices[1],
                              InWhatChoices[2],
                              FileNameList,
                              OpenButton,
                              ViewButton,
                              LogFileButton,
                              FindButton,
                              StopButton,
                              ClearButton,
                              HelpButton};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TFindFileForm::layOut() {
    // The criteria: captions in one column, their boxes stretching beside them; the
    // animation keeps to the right edge of the band, beside the folder and content rows.
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(TypeDropdown);
    typeRow->addWidget(Label5);
    typeRow->addWidget(NameContainsDropdown, kStretch);
    auto* folderOptions = new QHBoxLayout;
    folderOptions->addWidget(IncludeSubfoldersCheck);
    folderOptions->addWidget(BrowseButton);
    folderOptions->addStretch(kStretch);
    auto* caseChecks = new QVBoxLayout;
    caseChecks->addWidget(MatchCaseCheck);
    caseChecks->addWidget(WholeWordCheck);
    caseChecks->addWidget(DecodeAsDetectedCheck);
    auto* contentOptions = new QHBoxLayout;
    contentOptions->addLayout(caseChecks);
    contentOptions->addWidget(InWhatGroup);
    contentOptions->addStretch(kStretch);
    auto* inWhat = new QHBoxLayout(InWhatGroup);
    for (QRadioButton* choice : InWhatChoices)
        inWhat->addWidget(choice);

    enum CriteriaColumn { CaptionColumn, BoxColumn, AnimationColumn };
    enum CriteriaRow { TypeRow, FolderRow, FolderOptionsRow, ContentRow, ContentOptionsRow };
    auto* criteria = new QGridLayout(Panel3);
    criteria->addWidget(Label1, TypeRow, CaptionColumn);
    criteria->addLayout(typeRow, TypeRow, BoxColumn, 1, 2);
    criteria->addWidget(Label3, FolderRow, CaptionColumn);
    criteria->addWidget(LookInEdit, FolderRow, BoxColumn, 1, 2);
    criteria->addLayout(folderOptions, FolderOptionsRow, CaptionColumn, 1, 2);
    criteria->addWidget(Label2, ContentRow, CaptionColumn);
    criteria->addWidget(ContainingTextBox, ContentRow, BoxColumn);
    criteria->addWidget(Animate1, FolderOptionsRow, AnimationColumn, 2, 1, Qt::AlignCenter);
    criteria->addLayout(contentOptions, ContentOptionsRow, BoxColumn, 1, 2);
    criteria->setColumnStretch(BoxColumn, kStretch);

    // The commands in a column at the right edge, Help set apart from the search commands.
    auto* commands = new QVBoxLayout(Panel4);
    commands->addWidget(FindButton);
    commands->addWidget(StopButton);
    commands->addWidget(ClearButton);
    commands->addSpacing(fontMetrics().height());
    commands->addWidget(HelpButton);
    commands->addStretch(kStretch);

    auto* band = new QHBoxLayout(Panel1);
    band->setContentsMargins(QMargins());
    band->addWidget(Panel3, kStretch);
    band->addWidget(Panel4);

    // The file buttons; the lead-in text and link stand where the Log File button stands.
    auto* files = new QHBoxLayout(Panel2);
    files->addWidget(OpenButton);
    files->addWidget(ViewButton);
    files->addWidget(LogFileButton);
    files->addWidget(TryTorvexLabel);
    files->addWidget(TrialURLLabel);
    files->addStretch(kStretch);

    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(QMargins());
    window->setSpacing(0);
    window->addWidget(Panel1);
    ResultsSplitter->addWidget(FileNameList);
    ResultsSplitter->addWidget(DetailsPane);
    ResultsSplitter->setStretchFactor(0, kStretch);
    ResultsSplitter->setChildrenCollapsible(false);
    window->addWidget(ResultsSplitter, kStretch);
    window->addWidget(Panel2);
    window->addWidget(StatusBar1);
    // The status line holds one line of text even while it is empty.
    StatusBar1->setMinimumHeight(StatusBar1->fontMetrics().height() + 2 * StatusBar1->frameWidth());
}

QSize TFindFileForm::initialSize() const {
    // Room for the criteria at one glance and a dozen rows of results, in the window's font,
    // as far as the screen allows.
    const QFontMetrics metrics = fontMetrics();
    const QSize designed(metrics.averageCharWidth() * kInitialWidthInChars,
                         metrics.height() * kInitialHeightInLines);
    return designed.boundedTo(screen()->availableGeometry().size()).expandedTo(minimumSizeHint());
}

void TFindFileForm::FormCreate() {
    detectCompanion();
    showCompanionParts();
    if (!CompanionInstalled)
        removeCompanionOnlyEntries();
    setTitleWithVersion();
    loadRecentLists();
    recordProgramFolder();
    setStartLookIn();
    disableFileActions();
}

void TFindFileForm::detectCompanion() {
    // The companion viewer decides what is offered.
    CompanionInstalled = m_settings->companionInstalled();
}

void TFindFileForm::showCompanionParts() {
    InWhatGroup->setVisible(CompanionInstalled);
    TryTorvexLabel->setVisible(!CompanionInstalled);
    TrialURLLabel->setVisible(!CompanionInstalled);
    LogFileButton->setVisible(CompanionInstalled);
    LogFileRightMenu->setVisible(LogFileButton->isVisibleTo(this));
    FileNameList->setLogFileDateShown(CompanionInstalled);
}

void TFindFileForm::removeCompanionOnlyEntries() {
    for (int position : {5, 4, 3})
        TypeDropdown->removeItem(position);
    TypeDropdown->setEditText(QString::fromLatin1(kTypeEntries[0]));
    MouseRightMenu->removeAction(LogFileRightMenu);
}

void TFindFileForm::setTitleWithVersion() {
    setWindowTitle(QStringLiteral("Quendal ") + ProgramVersion());
}

void TFindFileForm::loadRecentLists() {
    const RecentLists lists = m_settings->loadLists();
    SetItems(LookInEdit, lists.lookIn, LookInEdit->currentText());
    SetItems(ContainingTextBox, lists.containingText, QString());
    SetItems(NameContainsDropdown, lists.nameContains, QString());
    DecodeAsDetectedCheck->setChecked(m_settings->loadDecodeAsDetected());
}

void TFindFileForm::recordProgramFolder() {
    const bool folderRecorded =
        m_settings->recordProgramFolder(ProgramFolderOf(m_services.programFolder));
    reportSettingsProblem(folderRecorded);
}

void TFindFileForm::setStartLookIn() {
    // The most recent folder, else the documents folder.
    QString lookIn;
    if (LookInEdit->count() > 0)
        lookIn = LookInEdit->itemText(0);
    else if (m_services.documentsFolder)
        lookIn = m_services.documentsFolder();
    if (lookIn.isEmpty())
        lookIn = QDir::rootPath(); // where the desktop has no documents folder
    LookInEdit->setEditText(lookIn);
}

void TFindFileForm::disableFileActions() {
    setFileActionStates(false, false, false); // nothing to act on yet
}

void TFindFileForm::restoreWindowPlacement() {
    const std::optional<WindowPlacement> kept = m_settings->loadWindowPlacement();
    if (!kept)
        return;
    const int titleHeight = 2 * fontMetrics().height();
    const bool placeKept = kept->position && PlatformPlacesWindows() &&
                           OnAPresentScreen(*kept->position, kept->size, titleHeight);
    // A size kept under another screen or scale factor may not fit this one: it is cut down to
    // the screen the window opens on, and the window is moved in until it lies whole on it.
    const QPoint topLeft = placeKept ? *kept->position : pos();
    const QScreen* screen = QGuiApplication::screenAt(topLeft + QPoint(titleHeight, titleHeight));
    if (!screen)
        screen = this->screen();
    const QRect room = screen->availableGeometry();
    resize(kept->size.boundedTo(room.size()).expandedTo(minimumSizeHint()));
    if (!placeKept)
        return;
    move(qBound(room.left(), topLeft.x(), qMax(room.left(), room.right() + 1 - width())),
         qBound(room.top(), topLeft.y(), qMax(room.top(), room.bottom() + 1 - height())));
    m_positionRestored = true;
}

WindowPlacement TFindFileForm::currentPlacement() const {
    WindowPlacement placement;
    if (isMaximized() || isFullScreen()) {
        placement.size = normalGeometry().size(); // where it goes back to; no position
        return placement;
    }
    placement.size = size();
    if (PlatformPlacesWindows())
        placement.position = pos();
    return placement;
}

void TFindFileForm::setFileActionStates(bool open, bool view, bool logFile) {
    OpenButton->setEnabled(open);
    ViewButton->setEnabled(view);
    LogFileButton->setEnabled(logFile);
    OpenRightMenu->setEnabled(OpenButton->isEnabled());
    ViewRightMenu->setEnabled(ViewButton->isEnabled());
    LogFileRightMenu->setEnabled(LogFileButton->isEnabled());
}

void TFindFileForm::setFileActionsEnabled(bool open, bool view, bool logFile) {
    setFileActionStates(open, view, logFile);
    m_rowNoticePending = false;
    tabOnWhenReady();
    showFocusedRowDetails(); // the focus notice: another row, or none
}

void TFindFileForm::DetailsRightMenuClick() {
    const bool show = !DetailsPane->isVisible();
    DetailsPane->setVisible(show);
    DetailsRightMenu->setChecked(show);
    if (show)
        showFocusedRowDetails();
    else
        DetailsPane->showNothing();
}

void TFindFileForm::showFocusedRowDetails() {
    if (!DetailsPane->isVisibleTo(this))
        return;
    const QString full = focusedFullName();
    if (full.isEmpty())
        DetailsPane->showNothing();
    else if (AbsolutePath(full) != DetailsPane->path())
        DetailsPane->showDetailsFor(AbsolutePath(full));
}

void TFindFileForm::FindButtonClick() {
    if (searchRunning())
        return; // one run at a time
    setFileActionStates(false, false, false);
    if (TypeDropdown->currentText().isEmpty()) {
        m_services.warnings->showWarning(this, QStringLiteral("Enter file type"));
        TypeDropdown->setFocus();
        return;
    }
    if (LookInEdit->currentText().isEmpty()) {
        m_services.warnings->showWarning(this, QStringLiteral("Enter folder to look in"));
        LookInEdit->setFocus();
        return;
    }
    // A folder that cannot be listed would end "normally" with nothing found: say so instead,
    // and change nothing else.
    if (const auto reason = CannotSearchReason(LookInEdit->currentText())) {
        m_services.warnings->showWarning(this,
                                         CannotSearchMessage(LookInEdit->currentText(), *reason));
        LookInEdit->setFocus();
        return;
    }
    const QString completed = CompleteLookIn(LookInEdit->currentText());
    if (completed != LookInEdit->currentText())
        LookInEdit->setEditText(completed);
    FindButton->setEnabled(false);
    StopButton->setEnabled(true);
    ClearButton->setEnabled(false);
    BrowseButton->setEnabled(false);

    SearchCriteria criteria;
    criteria.TypeText = TypeDropdown->currentText();
    criteria.LookIn = LookInEdit->currentText();
    criteria.IncludeSubfolders = IncludeSubfoldersCheck->isChecked();
    criteria.NameContains = NameContainsDropdown->currentText();
    criteria.ContainingText = ContainingTextBox->currentText();
    criteria.MatchCase = MatchCaseCheck->isChecked();
    criteria.WholeWord = WholeWordCheck->isChecked();
    criteria.DecodeAsDetected = DecodeAsDetectedCheck->isChecked();
    criteria.InWhat = InWhatChoices[2]->isChecked()   ? InWhatChoice::AllFiles
                      : InWhatChoices[1]->isChecked() ? InWhatChoice::LogFiles
                                                      : InWhatChoice::DataFiles;

    m_search.start(criteria, this);
    Animate1->start();
}

bool TFindFileForm::waitForSearchWorker(QDeadlineTimer deadline) {
    return m_search.wait(deadline);
}

void TFindFileForm::StopButtonClick() {
    m_search.requestStop();
}

namespace {
// Posted after a progress refresh with the low priority of the table's repaint request, so the
// table goes back into bulk-update mode only once the new rows have been drawn.
QEvent::Type BulkReentryEvent() {
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}
} // namespace

void TFindFileForm::searchBegun() {
    m_tabOnPending = false; // a focus move still awaited from an earlier run is void
    Results->clearRows();
    Results->enterBulkUpdate();
    m_searchBulk = true;
    m_searchLive = true;
}

void TFindFileForm::rowsFound(std::vector<FoundFile>&& rows) {
    Results->AddResultRows(std::move(rows));
}

void TFindFileForm::progressShown(const QString& line) {
    StatusBar1->setText(line);
    if (!m_searchBulk)
        return;                 // still out of bulk-update mode since the last line
    Results->leaveBulkUpdate(); // shows the new rows and asks for a repaint
    m_searchBulk = false;
    QCoreApplication::postEvent(this, new QEvent(BulkReentryEvent()), Qt::LowEventPriority);
}

void TFindFileForm::searchBulkReentered() {
    if (!m_searchLive || m_searchBulk)
        return;
    Results->enterBulkUpdate();
    m_searchBulk = true;
}

void TFindFileForm::searchFinished(const QString& finalLine) {
    if (m_searchBulk)
        Results->leaveBulkUpdate();
    m_searchBulk = false;
    m_searchLive = false;
    StatusBar1->setText(finalLine);
    updateRecentLists();
    focusFirstRowAndTabOn();
}

bool TFindFileForm::event(QEvent* event) {
    if (event->type() == CompletionNotice::eventType()) {
        completionNoticeHandled();
        return true;
    }
    if (event->type() == BulkReentryEvent()) {
        searchBulkReentered();
        return true;
    }
    return QWidget::event(event);
}

void TFindFileForm::completionNoticeHandled() {
    m_search.completed();
    Animate1->stop();
    FindButton->setEnabled(true);
    StopButton->setEnabled(false);
    ClearButton->setEnabled(true);
    BrowseButton->setEnabled(true);
    tabOnWhenReady();
}

void TFindFileForm::tabOnWhenReady() {
    // On from the table as Tab would move it, once the commands are enabled again and the
    // focused row's actions are known: the focus lands where the user's own Tab would.
    if (!m_tabOnPending || searchRunning() || m_rowNoticePending)
        return;
    m_tabOnPending = false;
    if (focusWidget() == FileNameList)
        focusNextChild();
}

void TFindFileForm::updateRecentLists() {
    for (QComboBox* box : {LookInEdit, ContainingTextBox, NameContainsDropdown}) {
        QStringList items = Items(box);
        const QString text = box->currentText();
        if (TrimBlanksAndControls(text).isEmpty())
            continue;
        UpdateRecentList(items, text);
        SetItems(box, items, text);
    }
}

void TFindFileForm::focusFirstRowAndTabOn() {
    Results->focusRow(Results->rowCount() > 0 ? std::optional<int>(0) : std::nullopt);
    FileNameList->setFocus(Qt::OtherFocusReason);
    m_tabOnPending = true;
    m_rowNoticePending = Results->rowCount() > 0;
}

void TFindFileForm::ClearButtonClick() {
    m_tabOnPending = false; // the row it waited for is gone
    ContainingTextBox->setEditText(QString());
    NameContainsDropdown->setEditText(QString());
    Results->clearRows();
    ClearButton->setEnabled(false);
    setFileActionStates(false, false, false);
}

void TFindFileForm::BrowseButtonClick() {
    BrowseButton->setEnabled(false);
    if (const std::optional<QString> folder =
            m_services.folderPicker->pickFolder(this, LookInEdit->currentText()))
        LookInEdit->setEditText(*folder);
    BrowseButton->setEnabled(true);
}

void TFindFileForm::FormClose() {
    if (StopButton->isEnabled())
        StopButtonClick(); // the close does not wait for the worker
    RecentLists lists;
    lists.lookIn = Items(LookInEdit);
    lists.containingText = Items(ContainingTextBox);
    lists.nameContains = Items(NameContainsDropdown);
    // The user was told at start-up when the store could not be read; a failed write is new.
    if (!m_settings->saveOnClose(lists, currentPlacement(), DecodeAsDetectedCheck->isChecked()) &&
        m_settings->readProblem().isEmpty())
        qWarning("%s", qUtf8Printable(SettingsNotSavedText(m_settings->writeProblem())));
}

void TFindFileForm::reportSettingsProblem(bool lastWriteSucceeded) {
    // Said once, where the user looks at start-up, and for a terminal.
    QString problem = m_settings->readProblem();
    if (problem.isEmpty() && !lastWriteSucceeded)
        problem = m_settings->writeProblem();
    if (problem.isEmpty())
        return;
    const QString text = SettingsNotSavedText(problem);
    qWarning("%s", qUtf8Printable(text));
    StatusBar1->setText(text);
}

void TFindFileForm::closeEvent(QCloseEvent* event) {
    // A running search only gets its stop request here; the window object waits for the worker
    // when it is destroyed, so no hand-over ever reaches a window that no longer exists.
    FormClose();
    event->accept();
}

void TFindFileForm::contextMenuEvent(QContextMenuEvent* event) {
    MouseRightMenu->popup(event->globalPos());
}

bool TFindFileForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TrialURLLabel) {
        if (event->type() == QEvent::Enter)
            TrialURLLabelMouseEnter();
        else if (event->type() == QEvent::Leave)
            TrialURLLabelMouseLeave();
        else if (event->type() == QEvent::MouseButtonRelease)
            TrialURLLabelClick();
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        // The editable boxes keep Enter and Esc for themselves; the window's buttons get them.
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsUnboundAltText(key))
            return true; // an accelerator nothing answers to types nothing
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
            key->key() == Qt::Key_Escape) {
            keyPressEvent(key);
            return key->isAccepted();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFindFileForm::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        FindButton->isEnabled()) {
        FindButton->click(); // the default button
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && StopButton->isEnabled()) {
        StopButton->click(); // the cancel button
        event->accept();
        return;
    }
    event->ignore();
}
