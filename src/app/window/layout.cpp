// The window's content: frame, menu, both strips, the main notebook with its pages and the
// two sub-notebooks, and the non-visual components. Places and sizes are pixels at 96 dpi.

#include <QAbstractButton>
#include <QAction>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>

#include "app/window/mainform.h"

#include "app/parts/liveediting.h"
#include "app/widgets/checkgroup.h"
#include "app/widgets/envelopepicture.h"
#include "app/widgets/eventtimer.h"
#include "app/widgets/imagelist.h"
#include "app/widgets/panel.h"
#include "app/widgets/picture.h"
#include "app/widgets/romgrid.h"
#include "app/widgets/shellviews.h"
#include "params/envelopes.h"
#include "params/parameterlayout.h"
#include "synth/sounddesign.h"

#ifndef TONEWRIGHT_SUPPORT_EMAIL
// Used only when the build defines no support address. The About page shows it after "please write
// to ".
#define TONEWRIGHT_SUPPORT_EMAIL "support@tonewright.example"
#endif

namespace {

// The client area's fixed size. BuildLayout adds the menu bar's height to get the window's size,
// and the bottom strip is placed from kClientHeight (792 - 36 = 756).
constexpr int kClientWidth = 1024;
constexpr int kClientHeight = 792;
// Navy is the text colour of the OSC 3 + 4 headers, the LFO notes and the ROM patch number.
// 3D-light fills the header strips. Cream and silver fill the specs and architecture panels on the
// Info page.
const QColor kNavy(0, 0, 128);
const QColor k3DLight(227, 227, 227);
const QColor kCream(255, 251, 240);
const QColor kSilver(192, 192, 192);

// Sizes are in pixels, as designed. The common Linux faces run wider than the face the
// layout was drawn for, so the text is set slightly condensed to fit its controls.
QFont Px(int px, bool bold = false, const QString &family = QString()) {
    QFont font;
    // An empty family leaves the default face of a fresh QFont.
    if (!family.isEmpty())
        font.setFamily(family);
    // 88 is a percentage of the face's normal width; FitText narrows further from here in steps of
    // 4.
    font.setStretch(88);
    // Pixel sizes do not scale with the screen's dpi as point sizes do, so text keeps the size its
    // fixed-pixel control was drawn for.
    font.setPixelSize(px);
    font.setBold(bold);
    return font;
}

// Narrows, then shrinks, a label's font until its text fits the label's size: the designed
// sizes were drawn for a narrower face than most systems have.
void FitText(QLabel *label) {
    QFont font = label->font();
    // The measuring flags match how the label draws: its alignment, plus word wrap when the label
    // wraps, so wrapped text is measured as lines.
    const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
    for (;;) {
        // The box is measured within the label's width and a very tall height, so for wrapped text
        // the height shows how many lines are needed.
        const QRect need = QFontMetrics(font).boundingRect(QRect(0, 0, label->width(), 10000),
                                                           flags, label->text());
        if (need.width() <= label->width() && need.height() <= label->height())
            break;
        // Narrowing comes first, 4 at a time down to 76: from 88 that is 84, 80 and 76. After
        // that, the pixel size drops by 1 per pass down to 9. Text that still does not fit at
        // stretch 76 and 9 px is left as it is.
        if (font.stretch() > 76)
            font.setStretch(font.stretch() - 4);
        else if (font.pixelSize() > 9)
            font.setPixelSize(font.pixelSize() - 1);
        else
            break;
    }
    // Only the font changes, never the geometry, so callers must set the label's size and text
    // before calling this.
    label->setFont(font);
}

template <class W> W *Make(QWidget *parent, const char *name, int x, int y, int w, int h) {
    // The parent owns the widget through Qt's object tree and deletes it with itself.
    auto *widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

// A label sized to its text (auto size).
QLabel *MakeLabel(QWidget *parent, const char *name, int x, int y, const QString &text,
                  const QFont &font) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->move(x, y);
    // adjustSize sizes the label from its current text and font, so the font must be set first. A
    // later change of text does not resize the label.
    label->adjustSize();
    return label;
}

QPushButton *MakeButton(QWidget *parent, const char *name, int x, int y, int w, int h,
                        const QString &caption) {
    auto *button = Make<QPushButton>(parent, name, x, y, w, h);
    button->setText(caption);
    // Keeps the button from becoming a default button that Enter would press.
    button->setAutoDefault(false);
    return button;
}

QLineEdit *MakeReadOnlyEdit(QWidget *parent, const char *name, int x, int y, int w, int h) {
    auto *edit = Make<QLineEdit>(parent, name, x, y, w, h);
    edit->setReadOnly(true);
    return edit;
}

QSpinBox *MakeSpinEdit(QWidget *parent, const char *name, int x, int y, int w, int h, int min,
                       int max, int value) {
    auto *spin = Make<QSpinBox>(parent, name, x, y, w, h);
    spin->setFont(Px(12));
    // The range is set before the value, because setValue clamps to whatever range is in force.
    spin->setRange(min, max);
    spin->setValue(value);
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    return spin;
}

// The picture of a row's value, beside the row's slider (at 96 dpi the LFO shape's is at
// 371,53, 38 x 19).
TPicture *MakeRowPicture(QWidget *page, const char *name, int row, int dpi) {
    const tw::RowRect r = tw::RowPictureGeometry(row, dpi);
    return Make<TPicture>(page, name, r.left, r.top, r.width, r.height);
}

QPlainTextEdit *MakeMemo(QWidget *parent, const char *name, int x, int y, int w, int h) {
    auto *memo = Make<QPlainTextEdit>(parent, name, x, y, w, h);
    // The scroll bar is always shown, so the text area's width stays the same as lines are added.
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return memo;
}

// A header strip of a parameter page: 484 x 18, 3D-light, bold 12 px.
TPanel *MakeHeader(QWidget *parent, const char *name, int x, int y, const QString &caption,
                   bool navy) {
    // Every header strip is 484 x 18 whatever its parent; only its place varies.
    auto *strip = Make<TPanel>(parent, name, x, y, 484, 18);
    strip->SetCaption(caption);
    strip->SetColor(k3DLight);
    strip->SetBevel(TPanel::Bevel::Raised);
    strip->setFont(Px(12, true));
    // TPanel::paintEvent draws the caption with the WindowText colour, so this turns the caption
    // navy.
    if (navy) {
        QPalette p = strip->palette();
        p.setColor(QPalette::WindowText, kNavy);
        strip->setPalette(p);
    }
    return strip;
}

// The white right-hand panel of a parameter page.
TPanel *MakeRightPanel(QWidget *page, const char *name, int width) {
    // No geometry is set here. AlignRight places the panel from the page's size, and again on
    // every resize of the page. For example, a 1000-wide page and a width of 498 give x 502.
    auto *panel = new TPanel(page);
    panel->setObjectName(QString::fromLatin1(name));
    panel->SetColor(Qt::white);
    panel->AlignRight(width);
    return panel;
}

QWidget *AddPage(QTabWidget *notebook, const char *name, const QString &caption) {
    // The page is made without a parent; addTab reparents it into the notebook, which then owns
    // it.
    auto *page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    notebook->addTab(page, caption);
    return page;
}

void SetTextColor(QWidget *widget, const QColor &color) {
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    // WindowText colours labels; Text colours editable and list widgets.
    p.setColor(QPalette::Text, color);
    widget->setPalette(p);
}

} // namespace

void TMainForm::BuildLayout() {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Tonewright"));
    // Fixed single border: the system menu and the minimize box only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    move(550, 110);

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("MainFormClient"));
    // The client is fixed at 1024 x 792; all the absolute positions below are measured inside it.
    client->setFixedSize(kClientWidth, kClientHeight);
    // Children that set no font of their own inherit this 12 px condensed font.
    client->setFont(Px(12));
    setCentralWidget(client);

    // The menu must come first: BuildSoundDesignControls below adds Undo and Redo to its Edit
    // menu, and BuildComponents later puts the menu's undo-write action in the patch tree's popup.
    BuildMenu();
    // The strips must exist before BuildSoundDesignControls, which puts Compare on the bottom
    // strip.
    BuildStrips();

    // The notebook sits between the strips. The top strip ends at 8 + 42 = 50, the notebook runs
    // from 56 to 56 + 696 = 752, and the bottom strip starts at 756.
    notebook_.ExtendedNotebookMain =
        Make<QTabWidget>(client, "ExtendedNotebookMain", 8, 56, 1010, 696);
    notebook_.ExtendedNotebookMain->setFont(Px(12));
    // Tabs appear in the order they are added here.
    notebook_.TabSheetInfo =
        AddPage(notebook_.ExtendedNotebookMain, "TabSheetInfo", QStringLiteral("Info"));
    notebook_.TabSheet_FileManagement =
        AddPage(notebook_.ExtendedNotebookMain, "TabSheet_FileManagement",
                QStringLiteral("File Management"));
    notebook_.TabSheet_Library =
        AddPage(notebook_.ExtendedNotebookMain, "TabSheet_Library", QStringLiteral("Library"));
    notebook_.TabSheet_Banks =
        AddPage(notebook_.ExtendedNotebookMain, "TabSheet_Banks", QStringLiteral("Banks"));
    notebook_.TabSheet_CopyFromROM = AddPage(notebook_.ExtendedNotebookMain, "TabSheet_CopyFromROM",
                                             QStringLiteral("Copy ROM Patch to RAM"));
    notebook_.TabSheet_General = AddPage(notebook_.ExtendedNotebookMain, "TabSheet_General",
                                         QStringLiteral("General Settings"));
    notebook_.TabSheetOSC12 =
        AddPage(notebook_.ExtendedNotebookMain, "TabSheetOSC12", QStringLiteral("OSC 1 + OSC 2"));
    notebook_.TabSheetOSC34 =
        AddPage(notebook_.ExtendedNotebookMain, "TabSheetOSC34", QStringLiteral("OSC 3 + OSC 4"));
    notebook_.TabSheet_Reserved =
        AddPage(notebook_.ExtendedNotebookMain, "TabSheet_Reserved", QStringLiteral("Reserved"));
    notebook_.TabSheetSettings = AddPage(notebook_.ExtendedNotebookMain, "TabSheetSettings",
                                         QStringLiteral("MIDI Settings"));
    notebook_.TabSheet_DEBUG =
        AddPage(notebook_.ExtendedNotebookMain, "TabSheet_DEBUG", QStringLiteral("TabSheet_DEBUG"));
    // This page's object name is TabSheet1, not its field's name.
    notebook_.TabSheetAbout =
        AddPage(notebook_.ExtendedNotebookMain, "TabSheet1", QStringLiteral("About"));

    // Only the Info page and the sound design controls are built here. BuildOtherPages fills the
    // remaining pages and must run after this, since it places controls on pages made here.
    BuildInfoPage();
    BuildSoundDesignControls();

    // The window is fixed at the client's height plus the menu bar's hint; a bar 22 high, for
    // instance, gives 814.
    setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
}

void TMainForm::BuildOtherPages() {
    // Order matters here. BuildMutateControls places its controls on the General page's right
    // panel, which BuildParameterPages makes. BuildComponents reuses the undo-write action from
    // BuildMenu.
    BuildFileManagementPage();
    BuildLibraryPage();
    BuildCopyFromRomPage();
    // BuildParameterPages reads the control density and the row containers of liveEditing_, which
    // must exist by then.
    BuildParameterPages();
    BuildMidiSettingsPage();
    BuildDebugPage();
    BuildAboutPage();
    BuildComponents();
    BuildMutateControls();
}

void TMainForm::BuildMenu() {
    // Neither action is put in a menu. The Close and About menu items trigger them, so whatever is
    // connected to these actions runs for either route.
    menu_.ActionMainForm_Close = new QAction(QStringLiteral("ActionMainForm_Close"), this);
    menu_.ActionMainForm_Close->setObjectName(QStringLiteral("ActionMainForm_Close"));
    menu_.ActionHelp = new QAction(QStringLiteral("ActionHelp"), this);
    menu_.ActionHelp->setObjectName(QStringLiteral("ActionHelp"));

    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    menu_.Menu_File = bar->addMenu(QStringLiteral("File"));
    menu_.Menu_File->setObjectName(QStringLiteral("Menu_File"));
    // The action is taken by reference to a pointer, so each call fills the sheetActions_ field it
    // is given.
    auto fileCommand = [this](QAction *&action, const char *text, const char *name) {
        action = menu_.Menu_File->addAction(QString::fromLatin1(text));
        action->setObjectName(QString::fromLatin1(name));
    };
    fileCommand(sheetActions_.Menu_File_PrintPatchSheet, "Print patch sheet ...",
                "Menu_File_PrintPatchSheet");
    fileCommand(sheetActions_.Menu_File_ExportPatchSheet, "Export patch sheet ...",
                "Menu_File_ExportPatchSheet");
    fileCommand(sheetActions_.Menu_File_ExportBankList, "Export bank list ...",
                "Menu_File_ExportBankList");
    menu_.Menu_File->addSeparator();
    menu_.Menu_File_Close = menu_.Menu_File->addAction(QStringLiteral("Close"));
    menu_.Menu_File_Close->setObjectName(QStringLiteral("Menu_File_Close"));
    menu_.Menu_File_Close->setToolTip(QStringLiteral("Close Application"));
    menu_.Menu_File_Close->setStatusTip(QStringLiteral("Close Application"));
    connect(menu_.Menu_File_Close, &QAction::triggered, menu_.ActionMainForm_Close,
            &QAction::trigger);

    menu_.Menu_Edit = bar->addMenu(QStringLiteral("Edit"));
    menu_.Menu_Edit->setObjectName(QStringLiteral("Menu_Edit"));
    // Hidden until BuildSoundDesignControls adds Undo and Redo and shows it. The undo-write and
    // history items already sit in it.
    menu_.Menu_Edit->menuAction()->setVisible(false);
    guardActions_.Menu_Edit_UndoLastWrite =
        menu_.Menu_Edit->addAction(QStringLiteral("Undo last write to the module"));
    guardActions_.Menu_Edit_UndoLastWrite->setObjectName(QStringLiteral("Menu_Edit_UndoLastWrite"));
    guardActions_.Menu_Edit_OpenHistoryFolder =
        menu_.Menu_Edit->addAction(QStringLiteral("Open history folder"));
    guardActions_.Menu_Edit_OpenHistoryFolder->setObjectName(
        QStringLiteral("Menu_Edit_OpenHistoryFolder"));

    // The commands that have shortcuts, and the view: filled as the window completes.
    menu_.Menu_Patch = bar->addMenu(QStringLiteral("Patch"));
    menu_.Menu_Patch->setObjectName(QStringLiteral("Menu_Patch"));
    menu_.Menu_Patch->menuAction()->setVisible(false);
    menu_.Menu_View = bar->addMenu(QStringLiteral("View"));
    menu_.Menu_View->setObjectName(QStringLiteral("Menu_View"));
    keyboardActions_.Menu_View_Keyboard = menu_.Menu_View->addAction(QStringLiteral("Keyboard"));
    keyboardActions_.Menu_View_Keyboard->setObjectName(QStringLiteral("Menu_View_Keyboard"));
    // Checkable, so the item keeps an on/off state.
    keyboardActions_.Menu_View_Keyboard->setCheckable(true);

    menu_.Menu_Help = bar->addMenu(QStringLiteral("Help"));
    menu_.Menu_Help->setObjectName(QStringLiteral("Menu_Help"));
    selfTestActions_.Menu_Help_SelfTest =
        menu_.Menu_Help->addAction(QStringLiteral("Test the connection to the module ..."));
    selfTestActions_.Menu_Help_SelfTest->setObjectName(QStringLiteral("Menu_Help_SelfTest"));
    // The item copies ActionHelp's text as it is at this moment; a later change of that text is
    // not followed.
    menu_.Menu_Help_About = menu_.Menu_Help->addAction(menu_.ActionHelp->text());
    menu_.Menu_Help_About->setObjectName(QStringLiteral("Menu_Help_About"));
    connect(menu_.Menu_Help_About, &QAction::triggered, menu_.ActionHelp, &QAction::trigger);
}

void TMainForm::BuildStrips() {
    QWidget *client = centralWidget();

    // Full width along the bottom of the client, at y = 792 - 36 = 756.
    bottom_.Panel_Bottom =
        Make<TPanel>(client, "Panel_Bottom", 0, kClientHeight - 36, kClientWidth, 36);
    // Filled with the form's Window colour as it is read at this point.
    bottom_.Panel_Bottom->SetColor(palette().color(QPalette::Window));
    bottom_.Panel_Bottom->setFont(Px(12));
    bottom_.ButtonClose =
        MakeButton(bottom_.Panel_Bottom, "ButtonClose", 6, 6, 90, 25, QStringLiteral("Close"));
    playbackWidgets_.ButtonSendMIDINote =
        MakeButton(bottom_.Panel_Bottom, "ButtonSendMIDINote", 104, 6, 112, 25,
                   QStringLiteral("send MIDI Note"));
    playbackWidgets_.ButtonPlayMIDImelody =
        MakeButton(bottom_.Panel_Bottom, "ButtonPlayMIDImelody", 224, 6, 90, 25,
                   QStringLiteral("play Melody"));
    playbackWidgets_.ButtonPlayMIDIchords =
        MakeButton(bottom_.Panel_Bottom, "ButtonPlayMIDIchords", 321, 6, 90, 25,
                   QStringLiteral("play Chords"));
    // The MIDI-in monitor spans x 418 to 709, and the out monitor 716 to 938.
    monitor_.EditMidiMonIn =
        MakeReadOnlyEdit(bottom_.Panel_Bottom, "EditMidiMonIn", 418, 7, 291, 23);
    monitor_.EditMidiMonOut =
        MakeReadOnlyEdit(bottom_.Panel_Bottom, "EditMidiMonOut", 716, 7, 222, 23);
    // The progress bar and its Cancel button take up exactly the in monitor's span: the bar from
    // 418 to 632, Cancel from 637 to 637 + 72 = 709. Both are hidden at start.
    transferWidgets_.ProgressTransfer =
        Make<QProgressBar>(bottom_.Panel_Bottom, "ProgressTransfer", 418, 7, 214, 23);
    transferWidgets_.ProgressTransfer->setAccessibleName(QStringLiteral("Transfer progress"));
    transferWidgets_.ProgressTransfer->setTextVisible(true);
    transferWidgets_.ProgressTransfer->hide();
    transferWidgets_.ButtonCancelTransfer = MakeButton(bottom_.Panel_Bottom, "ButtonCancelTransfer",
                                                       637, 6, 72, 25, QStringLiteral("Cancel"));
    transferWidgets_.ButtonCancelTransfer->hide();

    // A raised strip at 6,8, 1010 x 42, above the notebook.
    top_.Panel_Top = Make<TPanel>(client, "Panel_Top", 6, 8, 1010, 42);
    top_.Panel_Top->SetColor(palette().color(QPalette::Window));
    top_.Panel_Top->SetBevel(TPanel::Bevel::Raised);
    top_.Panel_Top->setFont(Px(12));
    top_.ComboBoxDevice = Make<QComboBox>(top_.Panel_Top, "ComboBoxDevice", 8, 8, 106, 23);
    top_.ComboBoxDevice->addItems({QStringLiteral("Synth"), QStringLiteral("Bass II")});
    top_.ComboBoxDevice->setCurrentIndex(0);
    top_.LabelMidiChannel =
        MakeLabel(top_.Panel_Top, "Label1", 128, 13, QStringLiteral("MIDI Channel"), Px(12));
    // Shows channels 1 to 16, starting at 1.
    midi_.SpinEdit_MIDIchannel =
        MakeSpinEdit(top_.Panel_Top, "SpinEdit_MIDIchannel", 208, 8, 32, 23, 1, 16, 1);
    // Made before the channel box is widened, because its x of 264 caps that box at 264 - 208 - 4
    // = 52 pixels.
    top_.LabelRamPresetNumber =
        MakeLabel(top_.Panel_Top, "Label2", 264, 13, QStringLiteral("RAM Preset Number"), Px(12));
    // Channels 10-16 must show both digits: the box takes the width of its own size hint (the
    // widest value, the arrows and the frame in the box's font and style), growing to the right
    // from its designed place and stopping short of the label beside it.
    midi_.SpinEdit_MIDIchannel->resize(
        std::min(std::max(midi_.SpinEdit_MIDIchannel->width(),
                          midi_.SpinEdit_MIDIchannel->sizeHint().width()),
                 top_.LabelRamPresetNumber->x() - midi_.SpinEdit_MIDIchannel->x() - 4),
        midi_.SpinEdit_MIDIchannel->height());
    transferWidgets_.EditRAMnumber =
        MakeReadOnlyEdit(top_.Panel_Top, "EditRAMnumber", 384, 8, 32, 23);
    presetWidgets_.ButtonSendRAMpatchToPresetNr =
        MakeButton(top_.Panel_Top, "ButtonSendRAMpatchToPresetNr", 448, 8, 200, 24,
                   QStringLiteral("Send / copy actual RAM preset to .."));
    presetWidgets_.ButtonSendRAMpatchToPresetNr->setEnabled(false);
    // Target preset 0 to 63, starting at 0.
    presetWidgets_.SpinEdit_TargetPatchNumber =
        MakeSpinEdit(top_.Panel_Top, "SpinEdit_TargetPatchNumber", 656, 8, 38, 23, 0, 63, 0);
    presetWidgets_.ButtonSaveSoundToPresetNr =
        MakeButton(top_.Panel_Top, "ButtonSaveSoundToPresetNr", 720, 8, 226, 24,
                   QStringLiteral("Save edited Sound to RAM Preset No. .."));
    // Nothing is edited yet.
    presetWidgets_.ButtonSaveSoundToPresetNr->setEnabled(false);
    // Range 0 to 63, starting at 63.
    presetWidgets_.SpinEdit_EditBuffer =
        MakeSpinEdit(top_.Panel_Top, "SpinEdit_EditBuffer", 952, 8, 40, 23, 0, 63, 63);
}

void TMainForm::BuildInfoPage() {
    QWidget *page = notebook_.TabSheetInfo;
    // No resource is loaded here; the picture stays empty until Load is called on it.
    info_.ImageSynthFrontpanel = Make<TPicture>(page, "ImageSynthFrontpanel", 6, 16, 986, 90);

    info_.InfoText = Make<QPlainTextEdit>(page, "Memo1", 152, 128, 680, 48);
    info_.InfoText->setReadOnly(true);
    info_.InfoText->setFrameStyle(QFrame::NoFrame);
    info_.InfoText->setFont(Px(12, true));
    // With no scroll bar, the text must fit 680 x 48 at 12 px bold.
    info_.InfoText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    info_.InfoText->setPlainText(
        QStringLiteral("A compact sound module built on sampled analog and digital waveforms: four "
                       "oscillators per patch "
                       "in two pairs, each pair through its own resonant filter, shaped by "
                       "envelopes, two LFOs and a "
                       "sample & hold, for fat basses, sweeping pads and bright leads."));
    // The viewport's own fill is turned off and the style sheet clears the background, so the page
    // shows through behind the text.
    info_.InfoText->viewport()->setAutoFillBackground(false);
    info_.InfoText->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));

    info_.ArchitecturePanel = Make<TPanel>(page, "Panel1", 6, 208, 986, 448);
    info_.ArchitecturePanel->SetColor(kSilver);
    // The caption at x 520 sits above the block diagram, which starts at x 266.
    info_.ArchitectureCaption =
        MakeLabel(info_.ArchitecturePanel, "StaticText1", 520, 3,
                  QStringLiteral("Peavey Spectrum Synth  architecture"), Px(12, true));
    info_.ImageBlockDiagram = Make<TPicture>(info_.ArchitecturePanel, "Image2", 266, 20, 713, 422);
    // TPicture only records the path here; the SVG is read when the picture is first drawn.
    info_.ImageBlockDiagram->Load(QStringLiteral(":/pictures/block_diagram.svg"));
    info_.SpecsCaption = MakeLabel(info_.ArchitecturePanel, "StaticText5", 120, 3,
                                   QStringLiteral("Specs"), Px(12, true));
    info_.SpecsPanel = Make<TPanel>(info_.ArchitecturePanel, "Panel2", 6, 20, 258, 423);
    info_.SpecsPanel->SetColor(kCream);
    // SpecLabels is indexed by these facts, so it must hold at least eight entries.
    const std::array<QString, 8> deviceFacts{
        QStringLiteral("2 MB of classic analog and digital waveforms"),
        QStringLiteral("192 ROM patches, 64 RAM patches (16 Bit)"),
        QStringLiteral("24 Bit internal signal processing"),
        QStringLiteral("24 oscillators, 2 oscillators per voice"),
        QStringLiteral("12-voice polyphonic"),
        QStringLiteral("4-voice multitimbral"),
        QStringLiteral("12 dynamically modulated resonant filters"),
        QStringLiteral("Peavey Electronics, 1995"),
    };
    // The labels are named LabelSpec1 to LabelSpec8 and stacked 24 px apart from y 10, the last at
    // 10 + 24 * 7 = 178.
    for (size_t i = 0; i < deviceFacts.size(); ++i) {
        const QByteArray name = "LabelSpec" + QByteArray::number(static_cast<int>(i) + 1);
        info_.SpecLabels[i] = MakeLabel(info_.SpecsPanel, name.constData(), 8,
                                        10 + 24 * static_cast<int>(i), deviceFacts[i], Px(12));
    }
}

void TMainForm::BuildFileManagementPage() {
    QWidget *page = notebook_.TabSheet_FileManagement;
    // It starts 398 wide. It is widened below to its text's size hint, capped at 472 - 10 - 4 =
    // 458 px so it ends 4 px before the load button at x 472.
    file_.FileHelpText = Make<QLabel>(page, "Label3", 10, 6, 398, 12);
    file_.FileHelpText->setFont(Px(9));
    file_.FileHelpText->setText(
        QStringLiteral("Select a File, then a Patch target in the right TreeView, then "
                       "press Button to load Your Sound from file  !"));
    // Wide enough for the whole sentence; it still ends before the button beside it.
    file_.FileHelpText->resize(std::min(file_.FileHelpText->sizeHint().width(), 472 - 10 - 4), 12);
    syxWidgets_.Button_Load_SYX_file =
        MakeButton(page, "Button_Load_SYX_file", 472, 3, 288, 22,
                   QStringLiteral("Load up this SYX Patch into Peavey Spectrum Synth"));
    syxWidgets_.Button_Load_SYX_file->setEnabled(false);
    transferWidgets_.ButtonLoadAllPatches =
        MakeButton(page, "ButtonLoadAllPatches", 770, 3, 222, 22,
                   QStringLiteral("Load down all RAM Patches from Synth"));

    file_.Panel_FileManagement = Make<TPanel>(page, "Panel_FileManagement", 10, 28, 686, 584);
    // FillWith below puts the splitter into the panel with no margins, so it takes the panel's
    // full 686 x 584.
    file_.FileSplitter = new QSplitter(Qt::Horizontal, file_.Panel_FileManagement);
    file_.FileSplitter->setObjectName(QStringLiteral("Splitter1"));
    file_.FileSplitter->setHandleWidth(4);
    // Neither side can be collapsed to nothing by dragging; the tree keeps at least 20 px.
    file_.FileSplitter->setChildrenCollapsible(false);
    file_.FolderTree = new TShellTreeView(file_.FileSplitter);
    file_.FolderTree->setObjectName(QStringLiteral("ShellTreeView1"));
    file_.FolderTree->setMinimumWidth(20);
    file_.SyxFileList = new TFileListBox(file_.FileSplitter);
    file_.SyxFileList->setObjectName(QStringLiteral("FileListBox1"));
    // Only files matching *.syx are listed.
    file_.SyxFileList->SetMask(QStringLiteral("*.syx"));
    file_.SyxFileList->setToolTip(
        QStringLiteral("double click on the File to load it into Your Peavey Synth !"));
    file_.FileSplitter->addWidget(file_.FolderTree);
    file_.FileSplitter->addWidget(file_.SyxFileList);
    // When the panel grows, the list takes the extra width and the tree keeps its own.
    file_.FileSplitter->setStretchFactor(1, 1);
    file_.Panel_FileManagement->FillWith(file_.FileSplitter);
    // The sizes add up to the panel's width: 385 for the tree, 4 for the handle and 686 - 385 - 4
    // = 297 for the list. They are set after FillWith has put the splitter in the panel.
    file_.FileSplitter->setSizes({385, 686 - 385 - 4});

    // "Load missing patches" sits above the data block, below the download's button.
    transferWidgets_.ButtonLoadMissingPatches = MakeButton(
        page, "ButtonLoadMissingPatches", 704, 28, 154, 22, QStringLiteral("Load missing patches"));
    transferWidgets_.ButtonLoadMissingPatches->setEnabled(false);
    // The memo ends at 53 + 559 = 612, level with the file panel's bottom at 28 + 584.
    file_.MemoSYSEXDataBlock = MakeMemo(page, "MemoSYSEXDataBlock", 704, 53, 154, 559);
    file_.MemoSYSEXDataBlock->setToolTip(QStringLiteral("DoubleClick to save Diff File"));

    // The patch tree runs from x 864 to 992, as high as the file panel.
    tree_.TreeViewPatches = Make<QTreeWidget>(page, "TreeViewPatches", 864, 28, 128, 584);
    tree_.TreeViewPatches->setFont(Px(11));
    tree_.TreeViewPatches->setHeaderHidden(true);
    tree_.TreeViewPatches->setRootIsDecorated(true);
    tree_.TreeViewPatches->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_.TreeViewPatches->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tree_.TreeViewPatches->setToolTip(
        QStringLiteral("Click on a patch to load it from Your Synth !"));
    tree_.TreeViewPatches->setEnabled(false);

    // A red raised strip from y 616 to 663, under the file panel.
    file_.PanelWarning = Make<TPanel>(page, "PanelWarning", 10, 616, 688, 47);
    file_.PanelWarning->SetColor(Qt::red);
    file_.PanelWarning->SetBevel(TPanel::Bevel::Raised);
    file_.WarningTitle =
        MakeLabel(file_.PanelWarning, "Label6", 16, 14,
                  QStringLiteral("DANGER for the patches on Your Synth :"), Px(15, true));
    // The cap is 312 - 16 - 4 = 292 px; a title already narrower than that keeps its own width.
    file_.WarningTitle->resize(std::min(file_.WarningTitle->width(), 312 - 16 - 4),
                               file_.WarningTitle->height()); // ends before WarningLine1
    // FitText runs after the cap, so it narrows and then shrinks the 15 px bold font until the
    // text fits the capped width.
    FitText(file_.WarningTitle);
    file_.WarningLine1 = MakeLabel(
        file_.PanelWarning, "Label7", 312, 6,
        QStringLiteral("You directly OVERWRITE the patch(es) in Your Synthesizer"), Px(13));
    file_.WarningLine2 = MakeLabel(
        file_.PanelWarning, "Label8", 312, 24,
        QStringLiteral("if You press the \"Load up ..\" Button or DoubleClick a FileName !"),
        Px(13));
    // The two save buttons stack at y 616 and 641, beside the warning strip.
    syxWidgets_.ButtonSaveAsMIDIfile =
        MakeButton(page, "ButtonSaveAsMIDIfile", 706, 616, 288, 22,
                   QStringLiteral("Save all RAM Patches as MIDI file"));
    syxWidgets_.ButtonSaveAsSYXfiles =
        MakeButton(page, "ButtonSaveAsSYXfiles", 706, 641, 288, 22,
                   QStringLiteral("Save all RAM Patches as SYX files"));
}

void TMainForm::BuildLibraryPage() {
    QWidget *page = notebook_.TabSheet_Library;
    // The top row holds the import buttons from x 10, then the progress bar and Cancel (both
    // hidden at start), then the count label.
    library_.ButtonImportFolder =
        MakeButton(page, "ButtonImportFolder", 10, 8, 120, 23, QStringLiteral("Import folder ..."));
    library_.ButtonImportFile =
        MakeButton(page, "ButtonImportFile", 136, 8, 110, 23, QStringLiteral("Import file ..."));
    library_.ButtonAddModulePatches = MakeButton(page, "ButtonAddModulePatches", 252, 8, 180, 23,
                                                 QStringLiteral("Add the module's patches"));
    library_.ButtonAddModulePatches->setToolTip(
        QStringLiteral("The 64 RAM patches as last downloaded from the module"));
    library_.ProgressBarLibrary = Make<QProgressBar>(page, "ProgressBarLibrary", 440, 10, 180, 19);
    library_.ProgressBarLibrary->setTextVisible(false);
    library_.ProgressBarLibrary->hide();
    library_.ButtonCancelImport =
        MakeButton(page, "ButtonCancelImport", 626, 8, 70, 23, QStringLiteral("Cancel"));
    library_.ButtonCancelImport->hide();
    // Right-aligned, so the count ends at the page's right edge, 702 + 290 = 992.
    library_.LabelLibraryCount = Make<QLabel>(page, "LabelLibraryCount", 702, 8, 290, 23);
    library_.LabelLibraryCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    library_.LabelLibraryFilter =
        MakeLabel(page, "LabelLibraryFilter", 10, 44, QStringLiteral("Filter"), Px(12));
    library_.EditLibraryFilter = Make<QLineEdit>(page, "EditLibraryFilter", 50, 40, 210, 23);
    library_.EditLibraryFilter->setPlaceholderText(QStringLiteral("Name, comment or tag"));
    library_.EditLibraryFilter->setClearButtonEnabled(true);
    library_.ComboBoxLibraryDevice =
        Make<QComboBox>(page, "ComboBoxLibraryDevice", 266, 40, 100, 23);
    library_.ComboBoxLibraryDevice->addItems(
        {QStringLiteral("All devices"), QStringLiteral("Synth"), QStringLiteral("Bass II")});
    // No items are added to the kind box here.
    library_.ComboBoxLibraryKind = Make<QComboBox>(page, "ComboBoxLibraryKind", 372, 40, 100, 23);
    library_.CheckBoxFavouritesOnly =
        Make<QCheckBox>(page, "CheckBoxFavouritesOnly", 480, 40, 116, 23);
    library_.CheckBoxFavouritesOnly->setText(QStringLiteral("Favourites only"));
    // Three choices for hidden patches; the first, which leaves them out, is current at start.
    library_.ComboBoxLibraryHidden =
        Make<QComboBox>(page, "ComboBoxLibraryHidden", 600, 40, 150, 23);
    library_.ComboBoxLibraryHidden->addItems({QStringLiteral("Hidden ones left out"),
                                              QStringLiteral("Hidden ones too"),
                                              QStringLiteral("Hidden ones only")});
    library_.ComboBoxLibraryView = Make<QComboBox>(page, "ComboBoxLibraryView", 756, 40, 236, 23);
    library_.ComboBoxLibraryView->addItems({QStringLiteral("All patches"),
                                            QStringLiteral("Same sound, other names"),
                                            QStringLiteral("Similar sounds")});

    library_.TreeViewLibrary = Make<QTreeView>(page, "TreeViewLibrary", 10, 72, 982, 520);
    library_.TreeViewLibrary->setRootIsDecorated(false);
    library_.TreeViewLibrary->setUniformRowHeights(true);
    library_.TreeViewLibrary->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Several patches can be selected at once and dragged out, but nothing can be dropped onto the
    // list.
    library_.TreeViewLibrary->setSelectionMode(QAbstractItemView::ExtendedSelection);
    library_.TreeViewLibrary->setDragEnabled(true);
    library_.TreeViewLibrary->setDragDropMode(QAbstractItemView::DragOnly);
    library_.TreeViewLibrary->setToolTip(
        QStringLiteral("Double click on a patch to load it into the current preset !"));
    // Same rectangle as the tree. It is made after the tree, so when shown it lies on top of it.
    library_.LabelLibraryProblem = Make<QLabel>(page, "LabelLibraryProblem", 10, 72, 982, 520);
    library_.LabelLibraryProblem->setAlignment(Qt::AlignCenter);
    library_.LabelLibraryProblem->setWordWrap(true);
    library_.LabelLibraryProblem->hide();

    library_.ButtonFavourite =
        MakeButton(page, "ButtonFavourite", 10, 600, 84, 23, QStringLiteral("Favourite"));
    library_.ButtonHide = MakeButton(page, "ButtonHide", 100, 600, 70, 23, QStringLiteral("Hide"));
    library_.ButtonReviewed =
        MakeButton(page, "ButtonReviewed", 176, 600, 80, 23, QStringLiteral("Reviewed"));
    // The three marks are toggles.
    for (QPushButton *mark :
         {library_.ButtonFavourite, library_.ButtonHide, library_.ButtonReviewed})
        mark->setCheckable(true);
    library_.ComboBoxTag = Make<QComboBox>(page, "ComboBoxTag", 268, 600, 120, 23);
    // Editable, so a tag name can be typed as well as picked.
    library_.ComboBoxTag->setEditable(true);
    library_.ButtonAddTag =
        MakeButton(page, "ButtonAddTag", 394, 600, 70, 23, QStringLiteral("Add tag"));
    library_.ButtonRemoveTag =
        MakeButton(page, "ButtonRemoveTag", 470, 600, 90, 23, QStringLiteral("Remove tag"));
    library_.EditComment = Make<QLineEdit>(page, "EditComment", 572, 600, 316, 23);
    library_.EditComment->setPlaceholderText(QStringLiteral("Comment"));
    library_.ButtonSetComment =
        MakeButton(page, "ButtonSetComment", 894, 600, 98, 23, QStringLiteral("Set comment"));

    library_.ButtonLibraryLoad = MakeButton(page, "ButtonLibraryLoad", 10, 632, 180, 23,
                                            QStringLiteral("Load into current preset"));
    library_.ButtonLibrarySendToPreset = MakeButton(page, "ButtonLibrarySendToPreset", 198, 632,
                                                    130, 23, QStringLiteral("Send to preset ..."));
    // Target preset 0 to 63, starting at 0.
    library_.SpinEdit_LibraryTargetPreset =
        MakeSpinEdit(page, "SpinEdit_LibraryTargetPreset", 334, 632, 44, 23, 0, 63, 0);
    library_.ButtonLibraryShowInFiles = MakeButton(page, "ButtonLibraryShowInFiles", 392, 632, 180,
                                                   23, QStringLiteral("Show in File Management"));
    library_.ButtonExportSyx = MakeButton(page, "ButtonExportSyx", 580, 632, 130, 23,
                                          QStringLiteral("Export as .syx ..."));
}

void TMainForm::BuildCopyFromRomPage() {
    QWidget *page = notebook_.TabSheet_CopyFromROM;
    // The box is fixed at 254 x 15, and FitText narrows or shrinks the font to fit it.
    rom_.LabelCopyFromRom = Make<QLabel>(page, "Label10", 24, 6, 254, 15);
    rom_.LabelCopyFromRom->setText(
        QStringLiteral("Load a ROM patch and save it to RAM Patch xx :"));
    FitText(rom_.LabelCopyFromRom);
    rom_.EditROMpatchName = MakeReadOnlyEdit(page, "EditROMpatchName", 19, 24, 277, 23);
    rom_.EditROMpatchName->setAlignment(Qt::AlignCenter);
    rom_.EditROMpatchName->setFont(Px(12, true));
    rom_.Edit_CopyFromROM = MakeReadOnlyEdit(page, "Edit_CopyFromROM", 19, 49, 40, 23);
    // The read-only number and the big patch number below both start as 000.
    rom_.Edit_CopyFromROM->setText(QStringLiteral("000"));
    presetWidgets_.ButtonCopyFromROMtoRAM =
        MakeButton(page, "ButtonCopyFromROMtoRAM", 58, 48, 198, 25,
                   QStringLiteral("Copy ROM patch to Synth RAM .."));
    presetWidgets_.SpinEdit_CopyToRAM =
        MakeSpinEdit(page, "SpinEdit_CopyToRAM", 256, 49, 40, 23, 0, 63, 0);
    rom_.DBGridROMpatches = Make<TRomGrid>(page, "DBGridROMpatches", 19, 80, 277, 554);
    // The bar sits below the grid with a 6 px gap: the grid ends at 80 + 554 = 634 and the bar
    // starts at 640.
    rom_.RomNavigator = Make<TDBNavigator>(page, "DBNavigator1", 19, 640, 277, 24);
    // Without SetGrid, the navigator's First, Prior, Next and Last buttons move nothing.
    rom_.RomNavigator->SetGrid(rom_.DBGridROMpatches);
    // The window never edits the table: the edit buttons are gone from the start, whatever
    // becomes of the table.
    rom_.RomNavigator->SetVisibleButtons({TDBNavigator::First, TDBNavigator::Prior,
                                          TDBNavigator::Next, TDBNavigator::Last,
                                          TDBNavigator::Cancel, TDBNavigator::Refresh});

    // A framed 93 x 47 box showing the number in 27 px bold navy.
    rom_.StaticTextPatchNumber = Make<QLabel>(page, "StaticTextPatchNumber", 328, 10, 93, 47);
    rom_.StaticTextPatchNumber->setAlignment(Qt::AlignCenter);
    rom_.StaticTextPatchNumber->setFrameStyle(QFrame::Box | QFrame::Plain);
    rom_.StaticTextPatchNumber->setFont(Px(27, true));
    SetTextColor(rom_.StaticTextPatchNumber, kNavy);
    rom_.StaticTextPatchNumber->setText(QStringLiteral("000"));
    rom_.LabelRamMemory =
        MakeLabel(page, "Label19", 306, 62, QStringLiteral("Peavey RAM memory"), Px(12, true));

    rom_.RomHelpText = Make<QPlainTextEdit>(page, "Memo2", 472, 80, 312, 584);
    rom_.RomHelpText->setReadOnly(true);
    rom_.RomHelpText->setFont(Px(12));
    // Each element becomes one line of the memo; empty elements make blank lines.
    const char *const lines[] = {
        "Peavey Spectrum Synth ROM Presets",
        "---------------------------------------",
        "",
        "Here on this page You can copy single ROM patches",
        "to the selected RAM memory preset number.",
        "",
        "The Peavey Spectrum Synth has a ROM memory",
        "that contains 192 ROM patches (64 - 255).",
        "",
        "A selection of these patches is copied from ROM to RAM",
        "after a Factory Reset. The third column in the first table",
        "shows the patches that appear in RAM (0-63) then.",
        "",
        "",
        "",
        "How to do a Factory Reset :  ",
        "-----------------------------",
        " ",
        "Hold the UP and DOWN button, then power on.",
        "",
        "WARNING - all Your own RAM patches will be lost !",
        "",
        "",
        "",
        "Patch Names :  ",
        "---------------",
        "",
        "Unfortunately the PEAVEY Synth and Bass II originally",
        "do NOT store the Patch Name into the patches.",
        "So a patch loaded from SYX does NOT have a name.",
        "",
        "=> right-click on a patch (tree node) and then",
        "manually name Your patch.",
        "",
        "The Tonewright misuses the",
        "PatchMemory from $024D to save or load a Patch name.",
    };
    QStringList text;
    // The lines are decoded as Latin-1, so they must stay within that character set.
    for (const char *line : lines)
        text << QString::fromLatin1(line);
    rom_.RomHelpText->setPlainText(text.join(QLatin1Char('\n')));
}

void TMainForm::BuildParameterPages() {
    // General Settings
    params_.Panel_General = MakeRightPanel(notebook_.TabSheet_General, "Panel_General", 498);
    // Sample & Hold heads the right panel at 6,16, while Global Parameters heads the left side at
    // the same coordinates on the page itself.
    params_.HeaderSampleHold =
        MakeHeader(params_.Panel_General, "Panel11", 6, 16, QStringLiteral("Sample & Hold"), false);
    params_.HeaderGlobal = MakeHeader(notebook_.TabSheet_General, "Panel8", 6, 16,
                                      QStringLiteral("Global Parameters"), false);
    // The left-side headers sit at y 16, 192 and 366.
    params_.HeaderPortamento = MakeHeader(notebook_.TabSheet_General, "Panel9", 6, 192,
                                          QStringLiteral("Portamento"), false);
    params_.HeaderXFade =
        MakeHeader(notebook_.TabSheet_General, "Panel10", 6, 366, QStringLiteral("X-Fade"), false);

    // OSC 1 + OSC 2
    params_.ExtendedNotebookSub1 =
        Make<QTabWidget>(notebook_.TabSheetOSC12, "ExtendedNotebookSub1", 3, 0, 997, 666);
    // Seven sub-pages, in tab order.
    params_.TabSheet_OSC12_Main = AddPage(params_.ExtendedNotebookSub1, "TabSheet_OSC12_Main",
                                          QStringLiteral("OSC1/2 main parameters"));
    params_.TabSheet_OSC12 =
        AddPage(params_.ExtendedNotebookSub1, "TabSheet_OSC12", QStringLiteral("OSC + DCA 1/2"));
    params_.Filter1 =
        AddPage(params_.ExtendedNotebookSub1, "Filter1", QStringLiteral("Filter OSC1/2"));
    params_.TabSheet_Filter1ADSR = AddPage(params_.ExtendedNotebookSub1, "TabSheet_Filter1ADSR",
                                           QStringLiteral("Filter 1 ADSR"));
    params_.TabSheet_Amp1Env =
        AddPage(params_.ExtendedNotebookSub1, "TabSheet_Amp1Env", QStringLiteral("Amp1EnvBlk"));
    params_.TabSheet_AuxEnv1Blk =
        AddPage(params_.ExtendedNotebookSub1, "TabSheet_AuxEnv1Blk", QStringLiteral("Aux Env 1"));
    params_.TabSheet_LFO12 =
        AddPage(params_.ExtendedNotebookSub1, "TabSheet_LFO12", QStringLiteral("LFO"));

    params_.HeaderVolumePan12 = MakeHeader(params_.TabSheet_OSC12_Main, "Panel12", 6, 16,
                                           QStringLiteral("Volume + Pan"), false);
    params_.Panel_OSC12 = MakeRightPanel(params_.TabSheet_OSC12, "Panel_OSC12", 498);
    // DCA 2 is on the right panel and DCA 1 on the left, both at y 402.
    params_.HeaderDca2 = MakeHeader(params_.Panel_OSC12, "Panel5", 6, 402,
                                    QStringLiteral("DCA section of OSC 2"), false);
    params_.HeaderDca1 = MakeHeader(params_.TabSheet_OSC12, "Panel4", 6, 402,
                                    QStringLiteral("DCA section of OSC 1"), false);
    params_.HeaderFilter1 =
        MakeHeader(params_.Filter1, "Panel14", 6, 16, QStringLiteral("Filter Section"), false);
    // The picture for row 42, placed for the control density that liveEditing_ reports.
    params_.ImageFilterType =
        MakeRowPicture(params_.Filter1, "ImageFilterType", 42, liveEditing_->ControlDensity());
    params_.Panel_Filter1ADSR =
        MakeRightPanel(params_.TabSheet_Filter1ADSR, "Panel_Filter1ADSR", 498);
    params_.HeaderFilter1ModSources =
        MakeHeader(params_.Panel_Filter1ADSR, "Panel19", 6, 16,
                   QStringLiteral("Filter Envelope Modulation Sources"), false);
    params_.HeaderFilter1Adsr = MakeHeader(params_.TabSheet_Filter1ADSR, "Panel17", 6, 16,
                                           QStringLiteral("Filter ADSR"), false);
    // Loaded, but hidden further down, where the envelope pictures take its place. A hidden widget
    // is not drawn, so TPicture reads the file only if IsEmpty is asked.
    params_.ImageDAHDSR =
        Make<TPicture>(params_.TabSheet_Filter1ADSR, "ImageDAHDSR", 16, 280, 454, 318);
    params_.ImageDAHDSR->Load(QStringLiteral(":/pictures/envelope.svg"));
    params_.Panel_Amp1Env = MakeRightPanel(params_.TabSheet_Amp1Env, "Panel_Amp1Env", 498);
    params_.HeaderAmp1ModSources =
        MakeHeader(params_.Panel_Amp1Env, "Panel25", 6, 16,
                   QStringLiteral("Amplitude Envelope Modulation Sources"), false);
    params_.HeaderAmp1Adsr = MakeHeader(params_.TabSheet_Amp1Env, "Panel20", 6, 16,
                                        QStringLiteral("Amplitude Envelope ADSR"), false);
    params_.Panel_AuxEnv1Blk = MakeRightPanel(params_.TabSheet_AuxEnv1Blk, "Panel_AuxEnv1Blk", 498);
    params_.HeaderAux1ModSources =
        MakeHeader(params_.Panel_AuxEnv1Blk, "Panel28", 6, 16,
                   QStringLiteral("Auxiliary Envelope Modulation Sources"), false);
    params_.HeaderAux1Adsr = MakeHeader(params_.TabSheet_AuxEnv1Blk, "Panel26", 6, 16,
                                        QStringLiteral("Auxiliary Envelope ADSR"), false);
    params_.HeaderLfo12 =
        MakeHeader(params_.TabSheet_LFO12, "Panel22", 6, 16, QStringLiteral("LFO"), false);
    params_.ImageWaveshapeType = MakeRowPicture(params_.TabSheet_LFO12, "ImageWaveshapeType", 136,
                                                liveEditing_->ControlDensity());
    // One note text shared by both LFO pages.
    const QString lfoNote =
        QStringLiteral("The unit contains two LFOs assignable as any modulation source");
    params_.LfoNote12 = MakeLabel(params_.TabSheet_LFO12, "Label22", 8, 616, lfoNote, Px(12, true));
    SetTextColor(params_.LfoNote12, kNavy);

    // OSC 3 + OSC 4: the same sub-pages, headers in navy
    params_.ExtendedNotebookSub2 =
        Make<QTabWidget>(notebook_.TabSheetOSC34, "ExtendedNotebookSub2", 3, 0, 997, 666);
    params_.TabSheet_OSC34_Main = AddPage(params_.ExtendedNotebookSub2, "TabSheet_OSC34_Main",
                                          QStringLiteral("OSC3/4 main parameters"));
    params_.TabSheet_OSC34 =
        AddPage(params_.ExtendedNotebookSub2, "TabSheet_OSC34", QStringLiteral("OSC + DCA 3/4"));
    params_.Filter2 =
        AddPage(params_.ExtendedNotebookSub2, "Filter2", QStringLiteral("Filter OSC3/4"));
    params_.TabSheet_Filter2ADSR = AddPage(params_.ExtendedNotebookSub2, "TabSheet_Filter2ADSR",
                                           QStringLiteral("Filter 2 ADSR"));
    params_.TabSheet_Amp2Env =
        AddPage(params_.ExtendedNotebookSub2, "TabSheet_Amp2Env", QStringLiteral("Amp2EnvBlk"));
    params_.TabSheet_AuxEnv2Blk =
        AddPage(params_.ExtendedNotebookSub2, "TabSheet_AuxEnv2Blk", QStringLiteral("Aux Env 2"));
    params_.TabSheet_LFO34 =
        AddPage(params_.ExtendedNotebookSub2, "TabSheet_LFO34", QStringLiteral("LFO"));

    // The same sub-pages for OSC 3 + 4, with every header given navy captions (true).
    params_.HeaderVolumePan34 = MakeHeader(params_.TabSheet_OSC34_Main, "Panel13", 6, 16,
                                           QStringLiteral("Volume + Pan"), true);
    params_.Panel_OSC34 = MakeRightPanel(params_.TabSheet_OSC34, "Panel_OSC34", 498);
    params_.HeaderDca4 = MakeHeader(params_.Panel_OSC34, "Panel7", 6, 402,
                                    QStringLiteral("DCA section of OSC 4"), true);
    params_.HeaderDca3 = MakeHeader(params_.TabSheet_OSC34, "Panel6", 6, 402,
                                    QStringLiteral("DCA section of OSC 3"), true);
    params_.HeaderFilter2 =
        MakeHeader(params_.Filter2, "Panel15", 6, 16, QStringLiteral("Filter Section"), true);
    params_.Panel_Filter2ADSR =
        MakeRightPanel(params_.TabSheet_Filter2ADSR, "Panel_Filter2ADSR", 498);
    params_.HeaderFilter2ModSources =
        MakeHeader(params_.Panel_Filter2ADSR, "Panel18", 6, 16,
                   QStringLiteral("Filter Envelope Modulation Sources"), true);
    params_.HeaderFilter2Adsr = MakeHeader(params_.TabSheet_Filter2ADSR, "Panel16", 6, 16,
                                           QStringLiteral("Filter ADSR"), true);
    params_.ImageDAHDSRFilter2 =
        Make<TPicture>(params_.TabSheet_Filter2ADSR, "ImageDAHDSR1", 16, 280, 454, 318);
    params_.ImageDAHDSRFilter2->Load(QStringLiteral(":/pictures/envelope.svg"));
    params_.Panel_Amp2Env = MakeRightPanel(params_.TabSheet_Amp2Env, "Panel_Amp2Env", 498);
    params_.HeaderAmp2ModSources =
        MakeHeader(params_.Panel_Amp2Env, "Panel24", 6, 16,
                   QStringLiteral("Amplitude Envelope Modulation Sources"), true);
    params_.HeaderAmp2Adsr = MakeHeader(params_.TabSheet_Amp2Env, "Panel21", 6, 16,
                                        QStringLiteral("Amplitude Envelope ADSR"), true);
    params_.Panel_AuxEnv2Blk = MakeRightPanel(params_.TabSheet_AuxEnv2Blk, "Panel_AuxEnv2Blk", 498);
    params_.HeaderAux2ModSources =
        MakeHeader(params_.Panel_AuxEnv2Blk, "Panel29", 6, 16,
                   QStringLiteral("Auxiliary Envelope Modulation Sources"), true);
    params_.HeaderAux2Adsr = MakeHeader(params_.TabSheet_AuxEnv2Blk, "Panel27", 6, 16,
                                        QStringLiteral("Auxiliary Envelope ADSR"), true);
    params_.HeaderLfo34 =
        MakeHeader(params_.TabSheet_LFO34, "Panel23", 6, 16, QStringLiteral("LFO"), true);
    params_.LfoNote34 = MakeLabel(params_.TabSheet_LFO34, "Label23", 8, 616, lfoNote, Px(12, true));
    SetTextColor(params_.LfoNote34, kNavy);

    // Reserved
    const QString reserved =
        QStringLiteral("This are the \"reserved\" parmeters, not in use at all ..");
    // The Reserved right panel is 510 wide, unlike the 498 of the others.
    params_.Panel_Reserved = MakeRightPanel(notebook_.TabSheet_Reserved, "Panel_Reserved", 510);
    params_.HeaderReservedRight =
        MakeHeader(params_.Panel_Reserved, "Panel31", 6, 16, reserved, false);
    params_.HeaderReserved =
        MakeHeader(notebook_.TabSheet_Reserved, "Panel30", 6, 16, reserved, false);

    // Each envelope as a shape below its rows; on the filter envelope pages it takes the place
    // of the drawing of the stages, which shows no values.
    params_.ImageDAHDSR->hide();
    params_.ImageDAHDSRFilter2->hide();
    // The count is the smaller of the number of known envelopes and the number of slots in
    // EnvelopePictures; slots beyond it keep what they held.
    for (size_t e = 0; e < tw::Envelopes().size() && e < params_.EnvelopePictures.size(); ++e) {
        const int envelope = static_cast<int>(e);
        // Each picture is given the row container of its envelope's container, and its geometry is
        // in that container's coordinates.
        auto *picture = new TEnvelopePicture(
            envelope,
            liveEditing_->ParameterRowContainer(static_cast<int>(tw::EnvelopeContainer(envelope))));
        const tw::RowRect r = tw::EnvelopePictureGeometry(envelope, liveEditing_->ControlDensity());
        picture->setGeometry(r.left, r.top, r.width, r.height);
        // Named EnvelopePicture0, EnvelopePicture1 and so on, by envelope index.
        picture->setObjectName(QStringLiteral("EnvelopePicture%1").arg(envelope));
        params_.EnvelopePictures[e] = picture;
    }
}

void TMainForm::BuildMidiSettingsPage() {
    QWidget *page = notebook_.TabSheetSettings;
    midi_.ButtonDetectMIDIconnection = MakeButton(page, "ButtonDetectMIDIconnection", 6, 8, 202, 24,
                                                  QStringLiteral("Detect the MIDI connection"));
    midi_.ButtonDetectMIDIconnection->setToolTip(
        QStringLiteral("reduce open MIDI connections to the ones You really need !"));
    midi_.DetectHelpText = MakeLabel(
        page, "Label11", 232, 12,
        QStringLiteral("Search for the MIDI Output where You've connected Your Peavey Device"),
        Px(12));
    // Inputs and outputs sit side by side, 490 x 574 each, at x 3 and 504.
    midi_.CheckGroupInputMIDI = Make<TCheckGroup>(page, "CheckGroupInputMIDI", 3, 88, 490, 574);
    midi_.CheckGroupInputMIDI->setTitle(QStringLiteral("MIDI Inputs"));
    midi_.CheckGroupOutputMIDI = Make<TCheckGroup>(page, "CheckGroupOutputMIDI", 504, 88, 490, 574);
    midi_.CheckGroupOutputMIDI->setTitle(QStringLiteral("MIDI Outputs"));
    // Rescan sits below Detect at y 44, above the port lists that start at 88.
    midi_.ButtonRescanPorts =
        MakeButton(page, "ButtonRescanPorts", 6, 44, 202, 24, QStringLiteral("Rescan ports"));
    midi_.ButtonRescanPorts->setToolTip(
        QStringLiteral("list the MIDI ports again after plugging an interface in or out"));
}

void TMainForm::BuildDebugPage() {
    QWidget *page = notebook_.TabSheet_DEBUG;
    debug_.LabelInputLog =
        MakeLabel(page, "Label5", 3, 6, QStringLiteral("MemoDataInputLog"), Px(12));
    // The clear buttons are 17 high, to fit beside the captions above the logs.
    debug_.ButtonClearInputLog = MakeButton(page, "ButtonClearMemo2", 123, 4, 155, 17,
                                            QStringLiteral("ButtonClearMemoInput"));
    // The input log ends at 24 + 577 = 601, leaving room for the two test button rows at 606 and
    // 638. The output log runs on to 24 + 638 = 662.
    monitor_.MemoDataInputLog = MakeMemo(page, "MemoDataInputLog", 3, 24, 493, 577);
    debug_.LabelOutputLog =
        MakeLabel(page, "Label4", 504, 6, QStringLiteral("MemoDataOutputLog"), Px(12));
    debug_.ButtonClearOutputLog = MakeButton(page, "ButtonClearMemo1", 629, 4, 155, 17,
                                             QStringLiteral("ButtonClearMemoOutput"));
    monitor_.MemoDataOutputLog = MakeMemo(page, "MemoDataOutputLog", 504, 24, 493, 638);
    transferWidgets_.ButtonTestSysExDumpRequestEditBuffer =
        MakeButton(page, "ButtonTestSysExDumpRequestEditBuffer", 3, 606, 245, 25,
                   QStringLiteral("SysEx Dump Request - Edit Buffer"));
    naming_.ButtonTestWritePatchName = MakeButton(page, "ButtonTestWritePatchName", 256, 606, 240,
                                                  25, QStringLiteral("testwise write PatchName"));
    transferWidgets_.ButtonSysExDumpRequestSinglePatch =
        MakeButton(page, "ButtonSysExDumpRequestSinglePatch", 3, 638, 245, 25,
                   QStringLiteral("SysEx Dump Request - single Patch"));
    debug_.ButtonRaiseTestException =
        MakeButton(page, "ButtonRaiseTestException", 256, 638, 240, 25,
                   QStringLiteral("raise Test Exception testwise"));
}

void TMainForm::BuildAboutPage() {
    QWidget *page = notebook_.TabSheetAbout;
    // A sunken, near-white credits box at 280,192, 432 x 216.
    about_.CreditsPanel = Make<TPanel>(page, "Panel3", 280, 192, 432, 216);
    about_.CreditsPanel->SetColor(QColor(252, 252, 252));
    about_.CreditsPanel->SetBevel(TPanel::Bevel::Lowered);
    // This label alone asks for a named font family; the others use the default face.
    about_.LabelWrittenBy =
        MakeLabel(about_.CreditsPanel, "Label9", 168, 8, QStringLiteral("Software written by"),
                  Px(12, false, QStringLiteral("Arial")));
    about_.ImageLogo = Make<TPicture>(about_.CreditsPanel, "Image1", 24, 26, 381, 57);
    about_.ImageLogo->Load(QStringLiteral(":/pictures/logo.svg"));

    // Each centred label has a fixed box and wraps. It is fitted only after its text and size are
    // set, since FitText measures against both.
    auto centred = [&](const char *name, int x, int y, int w, int h, const QString &text) {
        auto *label = Make<QLabel>(about_.CreditsPanel, name, x, y, w, h);
        label->setFont(Px(12));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
        label->setText(text);
        FitText(label);
        return label;
    };
    about_.DonateText = centred(
        "StaticText2", 227, 96, 158, 48,
        QStringLiteral(
            "This software is free so please donate to help support the software and site costs."));
    about_.SupportCaption =
        centred("StaticText3", 227, 144, 156, 16, QStringLiteral("For support and questions"));
    about_.SupportAddress =
        centred("StaticText4", 216, 160, 173, 34,
                QStringLiteral("please write to ") + QStringLiteral(TONEWRIGHT_SUPPORT_EMAIL));
    // The address is text to copy, not a link.
    about_.SupportAddress->setTextInteractionFlags(Qt::TextSelectableByMouse);
    about_.ImageDonate = Make<TPicture>(about_.CreditsPanel, "Image3", 24, 96, 168, 96);
    about_.ImageDonate->Load(QStringLiteral(":/pictures/donate.svg"));
    // The pointing-hand cursor is the picture's own. Its parent is the credits panel, which is not
    // among the widgets ShowBusyCursor sets, so it keeps this cursor.
    about_.ImageDonate->setCursor(Qt::PointingHandCursor);

    // Sized to this text when made; a later change of text does not resize it.
    about_.StaticTextProgramName =
        MakeLabel(page, "StaticTextProgramName", 456, 152, QStringLiteral("ProgramName"), Px(13));
    about_.StaticTextProgramName->setAlignment(Qt::AlignCenter);
}

void TMainForm::BuildComponents() {
    // Intervals in TEventTimer's units: melody 250, chords 120, transfer timeout 20000 and the ROM
    // timer 200.
    playbackWidgets_.TimerMIDImelody = new TEventTimer(this);
    playbackWidgets_.TimerMIDImelody->setObjectName(QStringLiteral("TimerMIDImelody"));
    playbackWidgets_.TimerMIDImelody->SetInterval(250);
    playbackWidgets_.TimerMIDIchords = new TEventTimer(this);
    playbackWidgets_.TimerMIDIchords->setObjectName(QStringLiteral("TimerMIDIchords"));
    playbackWidgets_.TimerMIDIchords->SetInterval(120);
    transferWidgets_.TimerTimeout = new TEventTimer(this);
    transferWidgets_.TimerTimeout->setObjectName(QStringLiteral("TimerTimeout"));
    transferWidgets_.TimerTimeout->SetInterval(20000);
    rom_.TimerDBF = new TEventTimer(this);
    rom_.TimerDBF->setObjectName(QStringLiteral("TimerDBF"));
    rom_.TimerDBF->SetInterval(200);
    // Of the four timers, only TimerDBF is enabled here.
    rom_.TimerDBF->SetEnabled(true);

    naming_.PopupMenuTreeView = new QMenu(this);
    naming_.PopupMenuTreeView->setObjectName(QStringLiteral("PopupMenuTreeView"));
    naming_.MenuItemRenamePatch =
        naming_.PopupMenuTreeView->addAction(QStringLiteral("rename Patch"));
    naming_.MenuItemRenamePatch->setObjectName(QStringLiteral("MenuItemRenamePatch"));
    // The same QAction as the Edit menu's undo-write item, so the two share their enabled state
    // and handlers. BuildMenu must have made it already.
    naming_.PopupMenuTreeView->addAction(guardActions_.Menu_Edit_UndoLastWrite);

    QStringList filters, shapes;
    // Picture paths filter_0 to filter_3 (four) and lfo_0 to lfo_4 (five), each list at 48 x 24.
    for (int i = 0; i < 4; ++i)
        filters << QStringLiteral(":/pictures/filter_%1.svg").arg(i);
    for (int i = 0; i < 5; ++i)
        shapes << QStringLiteral(":/pictures/lfo_%1.svg").arg(i);
    // The form owns both lists through unique_ptrs; params_ gets plain pointers that stay valid
    // while the form holds them.
    imageListFilter_ = std::make_unique<TImageList>(QSize(48, 24), filters);
    imageListWaveshapes_ = std::make_unique<TImageList>(QSize(48, 24), shapes);
    params_.ImageListFilter = imageListFilter_.get();
    params_.ImageListWaveshapes = imageListWaveshapes_.get();
}

void TMainForm::BuildSoundDesignControls() {
    TSoundDesignControls &c = soundDesignControls_;
    c.ActionUndo = menu_.Menu_Edit->addAction(QStringLiteral("Undo"));
    c.ActionUndo->setObjectName(QStringLiteral("ActionUndo"));
    // Undo is on Ctrl+Z; Redo below answers both Ctrl+Shift+Z and Ctrl+Y.
    c.ActionUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    c.ActionRedo = menu_.Menu_Edit->addAction(QStringLiteral("Redo"));
    c.ActionRedo->setObjectName(QStringLiteral("ActionRedo"));
    c.ActionRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // The Edit menu, hidden by BuildMenu, is shown now that it holds Undo and Redo.
    menu_.Menu_Edit->menuAction()->setVisible(true);

    // At the right end of the bottom strip, in view on every page (a corner of the notebook
    // would push the page tabs out of view).
    c.ButtonCompare = MakeButton(bottom_.Panel_Bottom, "ButtonCompare", 942, 6, 74, 25,
                                 QStringLiteral("Compare"));
    // Checkable, so Compare stays pressed until clicked again. It starts disabled and spans x 942
    // to 1016, inside the 1024-wide strip.
    c.ButtonCompare->setCheckable(true);
    c.ButtonCompare->setAutoDefault(false);
    c.ButtonCompare->setEnabled(false);
    c.ButtonCompare->setToolTip(
        QStringLiteral("Pressed, the module plays the stored patch; released, the edited sound"));
}

void TMainForm::BuildMutateControls() {
    TSoundDesignControls &c = soundDesignControls_;
    // Below Sample & Hold on the General page, level with X-Fade.
    c.HeaderMutate =
        MakeHeader(params_.Panel_General, "PanelMutate", 6, 366, QStringLiteral("Mutate"), false);
    // Under the header at 366: the label at y 403, the amount box at x 140 and the button at x
    // 216.
    c.LabelMutateAmount = MakeLabel(params_.Panel_General, "LabelMutateAmount", 8, 403,
                                    QStringLiteral("Amount"), Px(12, true));
    // The range comes from tw's mutate limits, starting at 10 and shown with a percent suffix.
    c.SpinEdit_MutateAmount = MakeSpinEdit(params_.Panel_General, "SpinEdit_MutateAmount", 140, 398,
                                           64, 23, tw::MutateAmountMin, tw::MutateAmountMax, 10);
    c.SpinEdit_MutateAmount->setSuffix(QStringLiteral(" %"));
    c.ButtonMutate = MakeButton(params_.Panel_General, "ButtonMutate", 216, 397, 90, 25,
                                QStringLiteral("Mutate"));
    c.ButtonMutate->setToolTip(QStringLiteral(
        "Moves every parameter by a random step of at most the amount of its range"));
}

void TMainForm::ShowBusyCursor(bool busy) {
    const QCursor cursor(busy ? Qt::WaitCursor : Qt::ArrowCursor);
    // Widgets with no cursor of their own inherit this one; the calls below set it on widgets that
    // may have their own.
    setCursor(cursor);
    // Buttons with a picture keep their own cursor.
    auto directChildren = [&](QWidget *parent) {
        // Only direct children are set; deeper widgets inherit from them unless they have their
        // own cursor.
        for (QWidget *child :
             parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            auto *button = qobject_cast<QAbstractButton *>(child);
            if (button && !button->icon().isNull())
                continue;
            child->setCursor(cursor);
        }
    };
    directChildren(this);
    // Every page of the main notebook is set, not just the one shown.
    for (int i = 0; i < notebook_.ExtendedNotebookMain->count(); ++i)
        notebook_.ExtendedNotebookMain->widget(i)->setCursor(cursor);
    directChildren(notebook_.TabSheet_FileManagement);
    directChildren(bottom_.Panel_Bottom);
    directChildren(file_.PanelWarning);
    notebook_.ExtendedNotebookMain->setCursor(cursor);
    // The folder tree and the file list sit inside the splitter, below the file page's direct
    // children, so they are set directly.
    file_.FolderTree->setCursor(cursor);
    file_.SyxFileList->setCursor(cursor);
}
