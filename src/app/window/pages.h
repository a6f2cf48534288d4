#pragma once
// The widgets of the window, one struct per part that owns them (a page, or the controls of one
// part wherever the page layout puts them). The layout code (layout.cpp) builds them; each part
// is handed its own struct and asks the other parts for the rest. A widget's objectName keeps
// the name it has always had, which the tests, the benches and the screenshots find it by.

#include <array>

#include "app/parts/librarypagewidgets.h"
#include "app/parts/midimonitor.h"
#include "app/parts/patchtree.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTreeView;
class QTreeWidget;
class QWidget;

class TCheckGroup;
class TDBNavigator;
class TEnvelopePicture;
class TEventTimer;
class TFileListBox;
class TImageList;
class TPanel;
class TPicture;
class TRomGrid;
class TShellTreeView;

// The menu bar and the window's own actions (TMainForm's).
struct TMenuBar {
    QMenu *Menu_File = nullptr;
    QAction *Menu_File_Close = nullptr;
    // The editing and undo commands; hidden while it holds none.
    QMenu *Menu_Edit = nullptr;
    QMenu *Menu_Help = nullptr;
    QAction *Menu_Help_About = nullptr;
    QAction *ActionMainForm_Close = nullptr;
    QAction *ActionHelp = nullptr;
    // The commands on the patch and the module, the view (the keyboard strip, the pages).
    QMenu *Menu_Patch = nullptr;
    QMenu *Menu_View = nullptr;
};

// The commands of menus File, Edit, View and Help that belong to one part each: the sheet of the
// patch in the editor and the list of the RAM patches (patch sheets), the newest backup back into
// its preset and the history folder (the write guard), the keyboard strip (the keyboard), the
// self-test (the module self-test).
struct TPatchSheetsActions {
    QAction *Menu_File_PrintPatchSheet = nullptr;
    QAction *Menu_File_ExportPatchSheet = nullptr;
    QAction *Menu_File_ExportBankList = nullptr;
};
struct TWriteGuardActions {
    QAction *Menu_Edit_UndoLastWrite = nullptr;
    QAction *Menu_Edit_OpenHistoryFolder = nullptr;
};
struct TKeyboardActions {
    QAction *Menu_View_Keyboard = nullptr;
};
struct TModuleSelfTestActions {
    QAction *Menu_Help_SelfTest = nullptr;
};

// The strip above the pages and its device box (the shell's); the channel box, the patch number
// and the preset controls on it are their parts'.
struct TTopStrip {
    TPanel *Panel_Top = nullptr;
    QComboBox *ComboBoxDevice = nullptr;
    QLabel *LabelMidiChannel = nullptr;     // objectName "Label1"
    QLabel *LabelRamPresetNumber = nullptr; // objectName "Label2"
};

// The strip below the pages and its Close button (TMainForm's); the test playback, the monitor
// lines and a transfer's progress on it are their parts'.
struct TBottomStrip {
    TPanel *Panel_Bottom = nullptr;
    QPushButton *ButtonClose = nullptr;
    // The input and output monitor lines between them are the MIDI monitor's
    // (TMidiMonitorWidgets).
};

// The main notebook and its pages (the page tabs', TPageTabs).
struct TNotebook {
    QTabWidget *ExtendedNotebookMain = nullptr;
    QWidget *TabSheetInfo = nullptr;
    QWidget *TabSheet_FileManagement = nullptr;
    QWidget *TabSheet_Library = nullptr;
    QWidget *TabSheet_Banks = nullptr; // built by TBanksPage
    QWidget *TabSheet_CopyFromROM = nullptr;
    QWidget *TabSheet_General = nullptr;
    QWidget *TabSheetOSC12 = nullptr;
    QWidget *TabSheetOSC34 = nullptr;
    QWidget *TabSheet_Reserved = nullptr;
    QWidget *TabSheetSettings = nullptr;
    QWidget *TabSheet_DEBUG = nullptr;
    QWidget *TabSheetAbout = nullptr; // objectName "TabSheet1"
};

// Page 0, Info: the front panel, the architecture and the device's technical data (the shell's).
struct TInfoPage {
    TPicture *ImageSynthFrontpanel = nullptr;
    QPlainTextEdit *InfoText = nullptr;    // objectName "Memo1"
    TPanel *ArchitecturePanel = nullptr;   // objectName "Panel1"
    QLabel *ArchitectureCaption = nullptr; // objectName "StaticText1"
    TPicture *ImageBlockDiagram = nullptr; // objectName "Image2"
    QLabel *SpecsCaption = nullptr;        // objectName "StaticText5"
    TPanel *SpecsPanel = nullptr;          // objectName "Panel2"
    std::array<QLabel *, 8> SpecLabels{};
};

// Page 1, File Management: folders, .syx files and the warning (the file management's).
struct TFilePage {
    QLabel *FileHelpText = nullptr; // objectName "Label3"
    TPanel *Panel_FileManagement = nullptr;
    TShellTreeView *FolderTree = nullptr; // objectName "ShellTreeView1"
    QSplitter *FileSplitter = nullptr;    // objectName "Splitter1"
    TFileListBox *SyxFileList = nullptr;  // objectName "FileListBox1"
    QPlainTextEdit *MemoSYSEXDataBlock = nullptr;
    // The patch tree between them is the patch tree part's (TPatchTreeWidgets).
    TPanel *PanelWarning = nullptr;
    QLabel *WarningTitle = nullptr; // objectName "Label6"
    QLabel *WarningLine1 = nullptr; // objectName "Label7"
    QLabel *WarningLine2 = nullptr; // objectName "Label8"
};

// Page 2, Copy ROM Patch to RAM (the ROM list's; the copy button and target are preset
// writing's).
struct TRomPage {
    QLabel *LabelCopyFromRom = nullptr; // objectName "Label10"
    QLineEdit *EditROMpatchName = nullptr;
    QLineEdit *Edit_CopyFromROM = nullptr;
    TRomGrid *DBGridROMpatches = nullptr;
    TDBNavigator *RomNavigator = nullptr; // objectName "DBNavigator1"
    QLabel *StaticTextPatchNumber = nullptr;
    QLabel *LabelRamMemory = nullptr;      // objectName "Label19"
    QPlainTextEdit *RomHelpText = nullptr; // objectName "Memo2"
    // Polls the grid's current record.
    TEventTimer *TimerDBF = nullptr;
};

// Pages 3 to 6, the parameter pages: the containers the parameter rows are placed on, the
// header strips, the pictures of a row's value and the image lists they are drawn from (live
// editing's).
struct TParameterPages {
    TPanel *Panel_General = nullptr;
    TPanel *HeaderGlobal = nullptr;     // objectName "Panel8"
    TPanel *HeaderPortamento = nullptr; // objectName "Panel9"
    TPanel *HeaderXFade = nullptr;      // objectName "Panel10"
    TPanel *HeaderSampleHold = nullptr; // objectName "Panel11"

    QTabWidget *ExtendedNotebookSub1 = nullptr;
    QWidget *TabSheet_OSC12_Main = nullptr;
    QWidget *TabSheet_OSC12 = nullptr;
    QWidget *Filter1 = nullptr;
    QWidget *TabSheet_Filter1ADSR = nullptr;
    QWidget *TabSheet_Amp1Env = nullptr;
    QWidget *TabSheet_AuxEnv1Blk = nullptr;
    QWidget *TabSheet_LFO12 = nullptr;
    TPanel *HeaderVolumePan12 = nullptr; // objectName "Panel12"
    TPanel *Panel_OSC12 = nullptr;
    TPanel *HeaderDca1 = nullptr;    // objectName "Panel4"
    TPanel *HeaderDca2 = nullptr;    // objectName "Panel5"
    TPanel *HeaderFilter1 = nullptr; // objectName "Panel14"
    TPicture *ImageFilterType = nullptr;
    TPanel *Panel_Filter1ADSR = nullptr;
    TPanel *HeaderFilter1Adsr = nullptr;       // objectName "Panel17"
    TPanel *HeaderFilter1ModSources = nullptr; // objectName "Panel19"
    TPicture *ImageDAHDSR = nullptr;
    TPanel *Panel_Amp1Env = nullptr;
    TPanel *HeaderAmp1Adsr = nullptr;       // objectName "Panel20"
    TPanel *HeaderAmp1ModSources = nullptr; // objectName "Panel25"
    TPanel *Panel_AuxEnv1Blk = nullptr;
    TPanel *HeaderAux1Adsr = nullptr;       // objectName "Panel26"
    TPanel *HeaderAux1ModSources = nullptr; // objectName "Panel28"
    TPanel *HeaderLfo12 = nullptr;          // objectName "Panel22"
    TPicture *ImageWaveshapeType = nullptr;
    QLabel *LfoNote12 = nullptr; // objectName "Label22"

    QTabWidget *ExtendedNotebookSub2 = nullptr;
    QWidget *TabSheet_OSC34_Main = nullptr;
    QWidget *TabSheet_OSC34 = nullptr;
    QWidget *Filter2 = nullptr;
    QWidget *TabSheet_Filter2ADSR = nullptr;
    QWidget *TabSheet_Amp2Env = nullptr;
    QWidget *TabSheet_AuxEnv2Blk = nullptr;
    QWidget *TabSheet_LFO34 = nullptr;
    TPanel *HeaderVolumePan34 = nullptr; // objectName "Panel13"
    TPanel *Panel_OSC34 = nullptr;
    TPanel *HeaderDca3 = nullptr;    // objectName "Panel6"
    TPanel *HeaderDca4 = nullptr;    // objectName "Panel7"
    TPanel *HeaderFilter2 = nullptr; // objectName "Panel15"
    TPanel *Panel_Filter2ADSR = nullptr;
    TPanel *HeaderFilter2Adsr = nullptr;       // objectName "Panel16"
    TPanel *HeaderFilter2ModSources = nullptr; // objectName "Panel18"
    TPicture *ImageDAHDSRFilter2 = nullptr;    // objectName "ImageDAHDSR1"
    TPanel *Panel_Amp2Env = nullptr;
    TPanel *HeaderAmp2Adsr = nullptr;       // objectName "Panel21"
    TPanel *HeaderAmp2ModSources = nullptr; // objectName "Panel24"
    TPanel *Panel_AuxEnv2Blk = nullptr;
    TPanel *HeaderAux2Adsr = nullptr;       // objectName "Panel27"
    TPanel *HeaderAux2ModSources = nullptr; // objectName "Panel29"
    TPanel *HeaderLfo34 = nullptr;          // objectName "Panel23"
    QLabel *LfoNote34 = nullptr;            // objectName "Label23"

    TPanel *Panel_Reserved = nullptr;
    TPanel *HeaderReserved = nullptr;      // objectName "Panel30"
    TPanel *HeaderReservedRight = nullptr; // objectName "Panel31"

    TImageList *ImageListFilter = nullptr;
    TImageList *ImageListWaveshapes = nullptr;

    // The picture of each envelope beside its rows, in the order of tw::Envelopes() (objectName
    // "EnvelopePicture0" and on).
    std::array<TEnvelopePicture *, 6> EnvelopePictures{};
};

// The connection's controls: page 7, MIDI Settings (the port lists and the detection), and the
// channel box of the top strip.
struct TConnectionWidgets {
    QSpinBox *SpinEdit_MIDIchannel = nullptr;
    QPushButton *ButtonDetectMIDIconnection = nullptr;
    QLabel *DetectHelpText = nullptr; // objectName "Label11"
    TCheckGroup *CheckGroupInputMIDI = nullptr;
    TCheckGroup *CheckGroupOutputMIDI = nullptr;
    QPushButton *ButtonRescanPorts = nullptr;
};

// Page 8, the debug page (its tab is hidden): the logs' clear buttons and the test error (the
// auxiliary commands'); the logs, the requests and the name-write test on it are their parts'.
struct TDebugPage {
    QLabel *LabelInputLog = nullptr;             // objectName "Label5"
    QPushButton *ButtonClearInputLog = nullptr;  // objectName "ButtonClearMemo2"
    QLabel *LabelOutputLog = nullptr;            // objectName "Label4"
    QPushButton *ButtonClearOutputLog = nullptr; // objectName "ButtonClearMemo1"
    QPushButton *ButtonRaiseTestException = nullptr;
};

// Page 9, About (the auxiliary commands').
struct TAboutPage {
    TPanel *CreditsPanel = nullptr;   // objectName "Panel3"
    QLabel *LabelWrittenBy = nullptr; // objectName "Label9"
    TPicture *ImageLogo = nullptr;    // objectName "Image1"
    QLabel *DonateText = nullptr;     // objectName "StaticText2"
    QLabel *SupportCaption = nullptr; // objectName "StaticText3"
    QLabel *SupportAddress = nullptr; // objectName "StaticText4"
    TPicture *ImageDonate = nullptr;  // objectName "Image3"
    QLabel *StaticTextProgramName = nullptr;
};

// .syx loading's controls on the file page: loading the chosen file, saving the store as .syx
// files and as a MIDI file.
struct TSyxLoadingWidgets {
    QPushButton *Button_Load_SYX_file = nullptr;
    QPushButton *ButtonSaveAsMIDIfile = nullptr;
    QPushButton *ButtonSaveAsSYXfiles = nullptr;
};

// Patch naming's controls: the patch tree's rename menu and the debug page's test of a name
// write.
struct TPatchNamingWidgets {
    QMenu *PopupMenuTreeView = nullptr;
    QAction *MenuItemRenamePatch = nullptr;
    QPushButton *ButtonTestWritePatchName = nullptr;
};

// The test playback: the note, the melody and the chords in the bottom strip, and the timers of
// the melody and chord sequences.
struct TPlaybackWidgets {
    QPushButton *ButtonSendMIDINote = nullptr;
    QPushButton *ButtonPlayMIDImelody = nullptr;
    QPushButton *ButtonPlayMIDIchords = nullptr;
    TEventTimer *TimerMIDImelody = nullptr;
    TEventTimer *TimerMIDIchords = nullptr;
};

// Preset writing's controls: storing the edited sound and sending the current patch to a preset
// in the top strip, the ROM copy's button and target on the ROM page.
struct TPresetWritingWidgets {
    QPushButton *ButtonSendRAMpatchToPresetNr = nullptr;
    QSpinBox *SpinEdit_TargetPatchNumber = nullptr;
    QPushButton *ButtonSaveSoundToPresetNr = nullptr;
    QSpinBox *SpinEdit_EditBuffer = nullptr;
    QPushButton *ButtonCopyFromROMtoRAM = nullptr;
    QSpinBox *SpinEdit_CopyToRAM = nullptr;
};

// The transfer's own controls, wherever they are shown: the current patch's number in the top
// strip, the download buttons of the file page, the requests of the debug page, the progress of
// a transfer and its Cancel button over the input monitor line, and the timeout of its waits
// (the detection's as well).
struct TTransferWidgets {
    QLineEdit *EditRAMnumber = nullptr;
    QPushButton *ButtonLoadAllPatches = nullptr;
    // Fetches the slots a download left empty, one by one.
    QPushButton *ButtonLoadMissingPatches = nullptr;
    QPushButton *ButtonTestSysExDumpRequestEditBuffer = nullptr;
    QPushButton *ButtonSysExDumpRequestSinglePatch = nullptr;
    QProgressBar *ProgressTransfer = nullptr;
    QPushButton *ButtonCancelTransfer = nullptr;
    TEventTimer *TimerTimeout = nullptr;
};

// The sound design controls: undo and redo in menu Edit, the Compare toggle at the right end of
// the bottom strip and Mutate with its amount on the General page.
struct TSoundDesignControls {
    QAction *ActionUndo = nullptr;
    QAction *ActionRedo = nullptr;
    QPushButton *ButtonCompare = nullptr;
    TPanel *HeaderMutate = nullptr; // objectName "PanelMutate"
    QLabel *LabelMutateAmount = nullptr;
    QSpinBox *SpinEdit_MutateAmount = nullptr;
    QPushButton *ButtonMutate = nullptr;
};
