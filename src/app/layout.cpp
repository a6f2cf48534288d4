// The window's content: frame, menu, both strips, the main notebook with its pages and the
// two sub-notebooks, and the non-visual components. Places and sizes are pixels at 96 dpi.

#include <QAction>

#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>

#include "app/mainform.h"
#include "app/parameterlayout.h"
#include "app/widgets/checkgroup.h"
#include "app/widgets/eventtimer.h"
#include "app/widgets/imagelist.h"
#include "app/widgets/panel.h"
#include "app/widgets/picture.h"
#include "app/widgets/romgrid.h"
#include "app/widgets/shellviews.h"

#ifndef TONEWRIGHT_SUPPORT_EMAIL
// Used only when the build does not define the macro; BuildAboutPage appends it to the support
// line as plain text.
#define TONEWRIGHT_SUPPORT_EMAIL "support@tonewright.example"
#endif

namespace {

// The fixed size of the central widget. The bottom strip is placed from its height (792 - 36 =
// 756), and BuildLayout adds the menu bar's height to it to get the window's height.
constexpr int kClientWidth = 1024;
constexpr int kClientHeight = 792;
// Navy is the text colour of the OSC 3/4 page headers, the LFO notes and the big patch number.
// 3D-light is the fill of every header strip, cream is the specs panel and silver is the info
// page's lower panel.
const QColor kNavy(0, 0, 128);
const QColor k3DLight(227, 227, 227);
const QColor kCream(255, 251, 240);
const QColor kSilver(192, 192, 192);

// Sizes are in pixels, as designed. The common Linux faces run wider than the face the
// layout was drawn for, so the text is set slightly condensed to fit its controls.
QFont Px(int px, bool bold = false, const QString &family = QString()) {
    // Starts from the application's default font and changes the family only when one is given.
    // The size is in pixels rather than points, so a 12 px face stays 12 px at any dpi. Stretch 88
    // draws the glyphs at 88% of their normal width.
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);
    font.setStretch(88);
    font.setPixelSize(px);
    font.setBold(bold);
    return font;
}

// Narrows, then shrinks, a label's font until its text fits the label's size: the designed
// sizes were drawn for a narrower face than most systems have.
void FitText(QLabel *label) {
    QFont font = label->font();
    // The measurement uses the same alignment and wrapping the label draws with. A word-wrapped
    // label is then measured as wrapped lines, not as one long line.
    const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
    // Each pass measures the text inside the label's width and a height of 10000, so wrapped text
    // reports the real height it needs. The loop ends as soon as both the width and the height
    // fit.
    for (;;) {
        const QRect need = QFontMetrics(font).boundingRect(QRect(0, 0, label->width(), 10000),
                                                           flags, label->text());
        if (need.width() <= label->width() && need.height() <= label->height())
            break;
        // The stretch drops first, in steps of 4, from Px's 88 through 84 and 80 to 76. After that
        // the pixel size drops by 1 at a time down to 9. For example, a 12 px label that still
        // overflows at stretch 76 tries 11 px, then 10 px, then 9 px, and then stops even if the
        // text still does not fit.
        if (font.stretch() > 76)
            font.setStretch(font.stretch() - 4);
        else if (font.pixelSize() > 9)
            font.setPixelSize(font.pixelSize() - 1);
        else
            break;
    }
    // The font is applied once, after the loop. The label keeps its geometry; only the text
    // shrinks.
    label->setFont(font);
}

// Creates any widget type whose constructor takes a parent, names it and places it in the parent's
// coordinates. The object name is what lets the widget be found later with QObject::findChild.
template <class W> W *Make(QWidget *parent, const char *name, int x, int y, int w, int h) {
    auto *widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

// A label sized to its text (auto size).
QLabel *MakeLabel(QWidget *parent, const char *name, int x, int y, const QString &text,
                  const QFont &font) {
    // The font is set before adjustSize so that the label's size is computed for the font it will
    // actually draw with. Reversing the two steps would size the label for the default font.
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->move(x, y);
    label->adjustSize();
    return label;
}

QPushButton *MakeButton(QWidget *parent, const char *name, int x, int y, int w, int h,
                        const QString &caption) {
    auto *button = Make<QPushButton>(parent, name, x, y, w, h);
    button->setText(caption);
    // Keeps the button from becoming a default button when it gets focus, so pressing Enter does
    // not press it.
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
    // The range is set before the value because QSpinBox clamps setValue to its current range. The
    // default range of 0 to 99 would, for instance, turn a starting value above 99 into 99.
    auto *spin = Make<QSpinBox>(parent, name, x, y, w, h);
    spin->setFont(Px(12));
    spin->setRange(min, max);
    spin->setValue(value);
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    return spin;
}

// The picture of a row's value, beside the row's slider (at 96 dpi the LFO shape's is at
// 371,53, 38 x 19).
TPicture *MakeRowPicture(QWidget *page, const char *name, int row, int dpi) {
    // The place and size come from tw::RowPictureGeometry, which is given the row and the dpi.
    // That puts the picture on the same row as the slider the parameter layout places there.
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
    // Every header strip has the same fixed 484 x 18 size; only its place, parent and caption
    // differ.
    auto *strip = Make<TPanel>(parent, name, x, y, 484, 18);
    strip->SetCaption(caption);
    strip->SetColor(k3DLight);
    strip->SetBevel(TPanel::Bevel::Raised);
    strip->setFont(Px(12, true));
    if (navy) {
        // Only the WindowText role changes, and it changes on a copy of the strip's own palette.
        // Every other colour stays as it was.
        QPalette p = strip->palette();
        p.setColor(QPalette::WindowText, kNavy);
        strip->setPalette(p);
    }
    return strip;
}

// The white right-hand panel of a parameter page.
TPanel *MakeRightPanel(QWidget *page, const char *name, int width) {
    // Unlike the other helpers, this one gets no geometry: TPanel::AlignRight sets its place from
    // the width given, which is 498 px, or 510 px on the Reserved page.
    auto *panel = new TPanel(page);
    panel->setObjectName(QString::fromLatin1(name));
    panel->SetColor(Qt::white);
    panel->AlignRight(width);
    return panel;
}

QWidget *AddPage(QTabWidget *notebook, const char *name, const QString &caption) {
    // The page is created without a parent; addTab reparents it into the notebook. The tabs appear
    // in the order of the AddPage calls.
    auto *page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    notebook->addTab(page, caption);
    return page;
}

// Both roles are set: WindowText covers labels and frames, and Text covers text-entry widgets. The
// colour then holds whichever kind of widget is passed.
void SetTextColor(QWidget *widget, const QColor &color) {
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    widget->setPalette(p);
}

} // namespace

// Builds the whole window in a fixed order. The client widget must be the central widget before
// BuildStrips, which reads centralWidget(). Every notebook page must exist before the Build*Page
// call that fills it. The menu must be complete before the final setFixedSize measures the menu
// bar.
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
    // A fixed size, so none of the absolute child geometries below ever has to adapt to a resize.
    client->setFixedSize(kClientWidth, kClientHeight);
    client->setFont(Px(12));
    setCentralWidget(client);

    // BuildMenu creates the actions and the menu bar. BuildStrips comes second because it places
    // its strips inside the central widget set just above.
    BuildMenu();
    BuildStrips();

    // Sits below the top strip, which ends at 8 + 42 = 50. With a height of 696 it ends at 752,
    // just above the bottom strip at 756.
    ExtendedNotebookMain = Make<QTabWidget>(client, "ExtendedNotebookMain", 8, 56, 1010, 696);
    ExtendedNotebookMain->setFont(Px(12));
    TabSheetInfo = AddPage(ExtendedNotebookMain, "TabSheetInfo", QStringLiteral("Info"));
    TabSheet_FileManagement =
        AddPage(ExtendedNotebookMain, "TabSheet_FileManagement", QStringLiteral("File Management"));
    TabSheet_CopyFromROM = AddPage(ExtendedNotebookMain, "TabSheet_CopyFromROM",
                                   QStringLiteral("Copy ROM Patch to RAM"));
    TabSheet_General =
        AddPage(ExtendedNotebookMain, "TabSheet_General", QStringLiteral("General Settings"));
    TabSheetOSC12 = AddPage(ExtendedNotebookMain, "TabSheetOSC12", QStringLiteral("OSC 1 + OSC 2"));
    TabSheetOSC34 = AddPage(ExtendedNotebookMain, "TabSheetOSC34", QStringLiteral("OSC 3 + OSC 4"));
    TabSheet_Reserved =
        AddPage(ExtendedNotebookMain, "TabSheet_Reserved", QStringLiteral("Reserved"));
    TabSheetSettings =
        AddPage(ExtendedNotebookMain, "TabSheetSettings", QStringLiteral("MIDI Settings"));
    // This tab's caption is the same as its object name.
    TabSheet_DEBUG =
        AddPage(ExtendedNotebookMain, "TabSheet_DEBUG", QStringLiteral("TabSheet_DEBUG"));
    TabSheet1 = AddPage(ExtendedNotebookMain, "TabSheet1", QStringLiteral("About"));

    BuildInfoPage();
    BuildFileManagementPage();
    BuildCopyFromRomPage();
    BuildParameterPages();
    BuildMidiSettingsPage();
    BuildDebugPage();
    BuildAboutPage();
    BuildComponents();

    // The menu bar sits above the central widget, so the window must be its height taller than the
    // client. Example: with a 22 px menu bar the window is fixed at 1024 x 814.
    setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
}

void TMainForm::BuildMenu() {
    // The menu items below forward their triggered signal to these two actions, so handlers need
    // to connect only to the actions. The menu items themselves need no handlers.
    ActionMainForm_Close = new QAction(QStringLiteral("ActionMainForm_Close"), this);
    ActionMainForm_Close->setObjectName(QStringLiteral("ActionMainForm_Close"));
    ActionHelp = new QAction(QStringLiteral("ActionHelp"), this);
    ActionHelp->setObjectName(QStringLiteral("ActionHelp"));

    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    Menu_File = bar->addMenu(QStringLiteral("File"));
    Menu_File->setObjectName(QStringLiteral("Menu_File"));
    Menu_File_Close = Menu_File->addAction(QStringLiteral("Close"));
    Menu_File_Close->setObjectName(QStringLiteral("Menu_File_Close"));
    Menu_File_Close->setToolTip(QStringLiteral("Close Application"));
    Menu_File_Close->setStatusTip(QStringLiteral("Close Application"));
    // Choosing File > Close triggers ActionMainForm_Close.
    connect(Menu_File_Close, &QAction::triggered, ActionMainForm_Close, &QAction::trigger);

    Menu_Help = bar->addMenu(QStringLiteral("Help"));
    Menu_Help->setObjectName(QStringLiteral("Menu_Help"));
    // The item takes a copy of ActionHelp's text as it is at this moment. Changing the action's
    // text later does not change the menu item.
    Menu_Help_About = Menu_Help->addAction(ActionHelp->text());
    Menu_Help_About->setObjectName(QStringLiteral("Menu_Help_About"));
    connect(Menu_Help_About, &QAction::triggered, ActionHelp, &QAction::trigger);
}

void TMainForm::BuildStrips() {
    QWidget *client = centralWidget();

    // Runs the full client width along the bottom edge: y = 792 - 36 = 756, 36 px high.
    Panel_Bottom = Make<TPanel>(client, "Panel_Bottom", 0, kClientHeight - 36, kClientWidth, 36);
    // Filled with the window's own background colour, so the strip blends into the window.
    Panel_Bottom->SetColor(palette().color(QPalette::Window));
    Panel_Bottom->setFont(Px(12));
    ButtonClose = MakeButton(Panel_Bottom, "ButtonClose", 6, 6, 90, 25, QStringLiteral("Close"));
    ButtonSendMIDINote = MakeButton(Panel_Bottom, "ButtonSendMIDINote", 104, 6, 112, 25,
                                    QStringLiteral("send MIDI Note"));
    ButtonPlayMIDImelody = MakeButton(Panel_Bottom, "ButtonPlayMIDImelody", 224, 6, 90, 25,
                                      QStringLiteral("play Melody"));
    ButtonPlayMIDIchords = MakeButton(Panel_Bottom, "ButtonPlayMIDIchords", 321, 6, 90, 25,
                                      QStringLiteral("play Chords"));
    // Two read-only fields side by side that fill the rest of the bottom strip, from x 418 to
    // 1016.
    EditMidiMonIn = MakeReadOnlyEdit(Panel_Bottom, "EditMidiMonIn", 418, 7, 291, 23);
    EditMidiMonOut = MakeReadOnlyEdit(Panel_Bottom, "EditMidiMonOut", 716, 7, 300, 23);

    Panel_Top = Make<TPanel>(client, "Panel_Top", 6, 8, 1010, 42);
    Panel_Top->SetColor(palette().color(QPalette::Window));
    Panel_Top->SetBevel(TPanel::Bevel::Raised);
    Panel_Top->setFont(Px(12));
    ComboBoxDevice = Make<QComboBox>(Panel_Top, "ComboBoxDevice", 8, 8, 106, 23);
    // The device choice has exactly two entries; index 0 is selected at start.
    ComboBoxDevice->addItems({QStringLiteral("Synth"), QStringLiteral("Bass II")});
    ComboBoxDevice->setCurrentIndex(0);
    Label1 = MakeLabel(Panel_Top, "Label1", 128, 13, QStringLiteral("MIDI Channel"), Px(12));
    // MIDI channels 1 to 16, starting at 1.
    SpinEdit_MIDIchannel =
        MakeSpinEdit(Panel_Top, "SpinEdit_MIDIchannel", 208, 8, 32, 23, 1, 16, 1);
    // Label2 must exist before the resize below, because its x position limits how far the channel
    // box may grow.
    Label2 = MakeLabel(Panel_Top, "Label2", 264, 13, QStringLiteral("RAM Preset Number"), Px(12));
    // Channels 10-16 must show both digits: the box takes the width of its own size hint (the
    // widest value, the arrows and the frame in the box's font and style), growing to the right
    // from its designed place and stopping short of the label beside it.
    SpinEdit_MIDIchannel->resize(
        std::min(std::max(SpinEdit_MIDIchannel->width(), SpinEdit_MIDIchannel->sizeHint().width()),
                 Label2->x() - SpinEdit_MIDIchannel->x() - 4),
        SpinEdit_MIDIchannel->height());
    // Read-only, so the RAM preset number is only ever shown here, never typed in.
    EditRAMnumber = MakeReadOnlyEdit(Panel_Top, "EditRAMnumber", 384, 8, 32, 23);
    ButtonSendRAMpatchToPresetNr =
        MakeButton(Panel_Top, "ButtonSendRAMpatchToPresetNr", 448, 8, 200, 24,
                   QStringLiteral("Send / copy actual RAM preset to .."));
    // Starts disabled.
    ButtonSendRAMpatchToPresetNr->setEnabled(false);
    SpinEdit_TargetPatchNumber =
        MakeSpinEdit(Panel_Top, "SpinEdit_TargetPatchNumber", 656, 8, 38, 23, 0, 63, 0);
    ButtonSaveSoundToPresetNr =
        MakeButton(Panel_Top, "ButtonSaveSoundToPresetNr", 720, 8, 226, 24,
                   QStringLiteral("Save edited Sound to RAM Preset No. .."));
    SpinEdit_EditBuffer = MakeSpinEdit(Panel_Top, "SpinEdit_EditBuffer", 952, 8, 40, 23, 0, 63, 63);
}

void TMainForm::BuildInfoPage() {
    QWidget *page = TabSheetInfo;
    // Only the frame is placed here; nothing is loaded into the front-panel picture in this
    // function.
    ImageSynthFrontpanel = Make<TPicture>(page, "ImageSynthFrontpanel", 6, 16, 986, 90);

    Memo1 = Make<QPlainTextEdit>(page, "Memo1", 152, 128, 680, 48);
    Memo1->setReadOnly(true);
    Memo1->setFrameStyle(QFrame::NoFrame);
    Memo1->setFont(Px(12, true));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setPlainText(
        QStringLiteral("A compact sound module built on sampled analog and digital waveforms: four "
                       "oscillators per patch "
                       "in two pairs, each pair through its own resonant filter, shaped by "
                       "envelopes, two LFOs and a "
                       "sample & hold, for fat basses, sweeping pads and bright leads."));
    // Both the viewport's own fill and the style sheet are switched off, so the page behind the
    // memo shows through its text.
    Memo1->viewport()->setAutoFillBackground(false);
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));

    Panel1 = Make<TPanel>(page, "Panel1", 6, 208, 986, 448);
    Panel1->SetColor(kSilver);
    StaticText1 = MakeLabel(Panel1, "StaticText1", 520, 3,
                            QStringLiteral("Peavey Spectrum Synth  architecture"), Px(12, true));
    Image2 = Make<TPicture>(Panel1, "Image2", 266, 20, 713, 422);
    // The ":/" prefix loads from the Qt resources compiled into the program, not from disk.
    Image2->Load(QStringLiteral(":/pictures/block_diagram.svg"));
    StaticText5 = MakeLabel(Panel1, "StaticText5", 120, 3, QStringLiteral("Specs"), Px(12, true));
    Panel2 = Make<TPanel>(Panel1, "Panel2", 6, 20, 258, 423);
    Panel2->SetColor(kCream);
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
    // Creates LabelSpec1 to LabelSpec8, one per fact, 24 px apart. The first sits at y 10 and the
    // last at 10 + 24 * 7 = 178.
    for (size_t i = 0; i < deviceFacts.size(); ++i) {
        const QByteArray name = "LabelSpec" + QByteArray::number(static_cast<int>(i) + 1);
        SpecLabels[i] = MakeLabel(Panel2, name.constData(), 8, 10 + 24 * static_cast<int>(i),
                                  deviceFacts[i], Px(12));
    }
}

void TMainForm::BuildFileManagementPage() {
    QWidget *page = TabSheet_FileManagement;
    // The label starts at 398 x 12 with a 9 px font; the resize just below replaces its width.
    Label3 = Make<QLabel>(page, "Label3", 10, 6, 398, 12);
    Label3->setFont(Px(9));
    Label3->setText(QStringLiteral("Select a File, then a Patch target in the right TreeView, then "
                                   "press Button to load Your Sound from file  !"));
    // Wide enough for the whole sentence; it still ends before the button beside it.
    Label3->resize(std::min(Label3->sizeHint().width(), 472 - 10 - 4), 12);
    // Starts at x 472; this is the edge the instruction label must end before.
    Button_Load_SYX_file =
        MakeButton(page, "Button_Load_SYX_file", 472, 3, 288, 22,
                   QStringLiteral("Load up this SYX Patch into Peavey Spectrum Synth"));
    // Starts disabled.
    Button_Load_SYX_file->setEnabled(false);
    ButtonLoadAllPatches = MakeButton(page, "ButtonLoadAllPatches", 770, 3, 222, 22,
                                      QStringLiteral("Load down all RAM Patches from Synth"));

    Panel_FileManagement = Make<TPanel>(page, "Panel_FileManagement", 10, 28, 686, 584);
    // The splitter holds the folder tree and the file list side by side. It is created inside the
    // panel and later made to fill it.
    Splitter1 = new QSplitter(Qt::Horizontal, Panel_FileManagement);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(4);
    // Neither side can be dragged closed. The tree also keeps at least 20 px.
    Splitter1->setChildrenCollapsible(false);
    ShellTreeView1 = new TShellTreeView(Splitter1);
    ShellTreeView1->setObjectName(QStringLiteral("ShellTreeView1"));
    ShellTreeView1->setMinimumWidth(20);
    FileListBox1 = new TFileListBox(Splitter1);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    // The file list shows only files matching *.syx.
    FileListBox1->SetMask(QStringLiteral("*.syx"));
    FileListBox1->setToolTip(
        QStringLiteral("double click on the File to load it into Your Peavey Synth !"));
    Splitter1->addWidget(ShellTreeView1);
    Splitter1->addWidget(FileListBox1);
    // Any extra width goes to the file list, not to the folder tree.
    Splitter1->setStretchFactor(1, 1);
    Panel_FileManagement->FillWith(Splitter1);
    // Set after FillWith. The split is 385 px for the tree, a 4 px handle, and 686 - 385 - 4 = 297
    // px for the list.
    Splitter1->setSizes({385, 686 - 385 - 4});

    MemoSYSEXDataBlock = MakeMemo(page, "MemoSYSEXDataBlock", 704, 28, 154, 584);
    MemoSYSEXDataBlock->setToolTip(QStringLiteral("DoubleClick to save Diff File"));

    // A read-only tree with no header. It starts disabled.
    TreeViewPatches = Make<QTreeWidget>(page, "TreeViewPatches", 864, 28, 128, 584);
    TreeViewPatches->setFont(Px(11));
    TreeViewPatches->setHeaderHidden(true);
    TreeViewPatches->setRootIsDecorated(true);
    TreeViewPatches->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeViewPatches->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TreeViewPatches->setToolTip(QStringLiteral("Click on a patch to load it from Your Synth !"));
    TreeViewPatches->setEnabled(false);

    PanelWarning = Make<TPanel>(page, "PanelWarning", 10, 616, 688, 47);
    PanelWarning->SetColor(Qt::red);
    PanelWarning->SetBevel(TPanel::Bevel::Raised);
    Label6 = MakeLabel(PanelWarning, "Label6", 16, 14,
                       QStringLiteral("DANGER for the patches on Your Synth :"), Px(15, true));
    // Label6 first takes its natural width from MakeLabel. That width is then capped at 312 - 16 -
    // 4 = 292 px, and FitText shrinks the 15 px bold font until the sentence fits inside the cap.
    Label6->resize(std::min(Label6->width(), 312 - 16 - 4), Label6->height()); // ends before Label7
    FitText(Label6);
    Label7 = MakeLabel(PanelWarning, "Label7", 312, 6,
                       QStringLiteral("You directly OVERWRITE the patch(es) in Your Synthesizer"),
                       Px(13));
    Label8 = MakeLabel(
        PanelWarning, "Label8", 312, 24,
        QStringLiteral("if You press the \"Load up ..\" Button or DoubleClick a FileName !"),
        Px(13));
    ButtonSaveAsMIDIfile = MakeButton(page, "ButtonSaveAsMIDIfile", 706, 616, 288, 22,
                                      QStringLiteral("Save all RAM Patches as MIDI file"));
    ButtonSaveAsSYXfiles = MakeButton(page, "ButtonSaveAsSYXfiles", 706, 641, 288, 22,
                                      QStringLiteral("Save all RAM Patches as SYX files"));
}

void TMainForm::BuildCopyFromRomPage() {
    QWidget *page = TabSheet_CopyFromROM;
    Label10 = Make<QLabel>(page, "Label10", 24, 6, 254, 15);
    Label10->setText(QStringLiteral("Load a ROM patch and save it to RAM Patch xx :"));
    // The label keeps its fixed 254 x 15 box, and FitText narrows or shrinks the font to fit that
    // box.
    FitText(Label10);
    EditROMpatchName = MakeReadOnlyEdit(page, "EditROMpatchName", 19, 24, 277, 23);
    EditROMpatchName->setAlignment(Qt::AlignCenter);
    EditROMpatchName->setFont(Px(12, true));
    Edit_CopyFromROM = MakeReadOnlyEdit(page, "Edit_CopyFromROM", 19, 49, 40, 23);
    // The text starts as "000".
    Edit_CopyFromROM->setText(QStringLiteral("000"));
    ButtonCopyFromROMtoRAM = MakeButton(page, "ButtonCopyFromROMtoRAM", 58, 48, 198, 25,
                                        QStringLiteral("Copy ROM patch to Synth RAM .."));
    SpinEdit_CopyToRAM = MakeSpinEdit(page, "SpinEdit_CopyToRAM", 256, 49, 40, 23, 0, 63, 0);
    DBGridROMpatches = Make<TRomGrid>(page, "DBGridROMpatches", 19, 80, 277, 554);
    DBNavigator1 = Make<TDBNavigator>(page, "DBNavigator1", 19, 640, 277, 24);
    // The navigator is bound to the ROM grid; its record buttons act on that grid.
    DBNavigator1->SetGrid(DBGridROMpatches);
    // The window never edits the table: the edit buttons are gone from the start, whatever
    // becomes of the table.
    DBNavigator1->SetVisibleButtons({TDBNavigator::First, TDBNavigator::Prior, TDBNavigator::Next,
                                     TDBNavigator::Last, TDBNavigator::Cancel,
                                     TDBNavigator::Refresh});

    // A boxed 93 x 47 label that shows the patch number in a 27 px bold navy font, starting at
    // "000".
    StaticTextPatchNumber = Make<QLabel>(page, "StaticTextPatchNumber", 328, 10, 93, 47);
    StaticTextPatchNumber->setAlignment(Qt::AlignCenter);
    StaticTextPatchNumber->setFrameStyle(QFrame::Box | QFrame::Plain);
    StaticTextPatchNumber->setFont(Px(27, true));
    SetTextColor(StaticTextPatchNumber, kNavy);
    StaticTextPatchNumber->setText(QStringLiteral("000"));
    Label19 =
        MakeLabel(page, "Label19", 306, 62, QStringLiteral("Peavey RAM memory"), Px(12, true));

    Memo2 = Make<QPlainTextEdit>(page, "Memo2", 472, 80, 312, 584);
    Memo2->setReadOnly(true);
    Memo2->setFont(Px(12));
    // Each entry becomes one line of the memo; empty entries leave blank lines. Trailing spaces
    // are kept as written.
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
    // The lines are converted from Latin-1 and joined with newlines. The memo therefore ends
    // without a trailing empty line.
    QStringList text;
    for (const char *line : lines)
        text << QString::fromLatin1(line);
    Memo2->setPlainText(text.join(QLatin1Char('\n')));
}

// Builds the frames of the parameter pages only: the header strips, the white right-hand panels,
// the pictures and the LFO notes. A header's parent is either the page, for the left column, or
// the right panel. Each header's navy flag is false on the OSC 1/2 pages and true on the OSC 3/4
// pages.
void TMainForm::BuildParameterPages() {
    // General Settings
    Panel_General = MakeRightPanel(TabSheet_General, "Panel_General", 498);
    Panel11 = MakeHeader(Panel_General, "Panel11", 6, 16, QStringLiteral("Sample & Hold"), false);
    Panel8 =
        MakeHeader(TabSheet_General, "Panel8", 6, 16, QStringLiteral("Global Parameters"), false);
    Panel9 = MakeHeader(TabSheet_General, "Panel9", 6, 192, QStringLiteral("Portamento"), false);
    Panel10 = MakeHeader(TabSheet_General, "Panel10", 6, 366, QStringLiteral("X-Fade"), false);

    // OSC 1 + OSC 2
    ExtendedNotebookSub1 = Make<QTabWidget>(TabSheetOSC12, "ExtendedNotebookSub1", 3, 0, 997, 666);
    TabSheet_OSC12_Main = AddPage(ExtendedNotebookSub1, "TabSheet_OSC12_Main",
                                  QStringLiteral("OSC1/2 main parameters"));
    TabSheet_OSC12 =
        AddPage(ExtendedNotebookSub1, "TabSheet_OSC12", QStringLiteral("OSC + DCA 1/2"));
    Filter1 = AddPage(ExtendedNotebookSub1, "Filter1", QStringLiteral("Filter OSC1/2"));
    TabSheet_Filter1ADSR =
        AddPage(ExtendedNotebookSub1, "TabSheet_Filter1ADSR", QStringLiteral("Filter 1 ADSR"));
    TabSheet_Amp1Env =
        AddPage(ExtendedNotebookSub1, "TabSheet_Amp1Env", QStringLiteral("Amp1EnvBlk"));
    TabSheet_AuxEnv1Blk =
        AddPage(ExtendedNotebookSub1, "TabSheet_AuxEnv1Blk", QStringLiteral("Aux Env 1"));
    TabSheet_LFO12 = AddPage(ExtendedNotebookSub1, "TabSheet_LFO12", QStringLiteral("LFO"));

    Panel12 =
        MakeHeader(TabSheet_OSC12_Main, "Panel12", 6, 16, QStringLiteral("Volume + Pan"), false);
    Panel_OSC12 = MakeRightPanel(TabSheet_OSC12, "Panel_OSC12", 498);
    Panel5 =
        MakeHeader(Panel_OSC12, "Panel5", 6, 402, QStringLiteral("DCA section of OSC 2"), false);
    Panel4 =
        MakeHeader(TabSheet_OSC12, "Panel4", 6, 402, QStringLiteral("DCA section of OSC 1"), false);
    Panel14 = MakeHeader(Filter1, "Panel14", 6, 16, QStringLiteral("Filter Section"), false);
    // Rows 42 and 136 are given to RowPictureGeometry together with ControlDensity(), so these
    // pictures follow the density the rows are laid out at.
    ImageFilterType = MakeRowPicture(Filter1, "ImageFilterType", 42, ControlDensity());
    Panel_Filter1ADSR = MakeRightPanel(TabSheet_Filter1ADSR, "Panel_Filter1ADSR", 498);
    Panel19 = MakeHeader(Panel_Filter1ADSR, "Panel19", 6, 16,
                         QStringLiteral("Filter Envelope Modulation Sources"), false);
    Panel17 =
        MakeHeader(TabSheet_Filter1ADSR, "Panel17", 6, 16, QStringLiteral("Filter ADSR"), false);
    ImageDAHDSR = Make<TPicture>(TabSheet_Filter1ADSR, "ImageDAHDSR", 16, 280, 454, 318);
    ImageDAHDSR->Load(QStringLiteral(":/pictures/envelope.svg"));
    Panel_Amp1Env = MakeRightPanel(TabSheet_Amp1Env, "Panel_Amp1Env", 498);
    Panel25 = MakeHeader(Panel_Amp1Env, "Panel25", 6, 16,
                         QStringLiteral("Amplitude Envelope Modulation Sources"), false);
    Panel20 = MakeHeader(TabSheet_Amp1Env, "Panel20", 6, 16,
                         QStringLiteral("Amplitude Envelope ADSR"), false);
    Panel_AuxEnv1Blk = MakeRightPanel(TabSheet_AuxEnv1Blk, "Panel_AuxEnv1Blk", 498);
    Panel28 = MakeHeader(Panel_AuxEnv1Blk, "Panel28", 6, 16,
                         QStringLiteral("Auxiliary Envelope Modulation Sources"), false);
    Panel26 = MakeHeader(TabSheet_AuxEnv1Blk, "Panel26", 6, 16,
                         QStringLiteral("Auxiliary Envelope ADSR"), false);
    Panel22 = MakeHeader(TabSheet_LFO12, "Panel22", 6, 16, QStringLiteral("LFO"), false);
    ImageWaveshapeType =
        MakeRowPicture(TabSheet_LFO12, "ImageWaveshapeType", 136, ControlDensity());
    // The same note text is used on both LFO pages.
    const QString lfoNote =
        QStringLiteral("The unit contains two LFOs assignable as any modulation source");
    Label22 = MakeLabel(TabSheet_LFO12, "Label22", 8, 616, lfoNote, Px(12, true));
    SetTextColor(Label22, kNavy);

    // OSC 3 + OSC 4: the same sub-pages, headers in navy
    ExtendedNotebookSub2 = Make<QTabWidget>(TabSheetOSC34, "ExtendedNotebookSub2", 3, 0, 997, 666);
    TabSheet_OSC34_Main = AddPage(ExtendedNotebookSub2, "TabSheet_OSC34_Main",
                                  QStringLiteral("OSC3/4 main parameters"));
    TabSheet_OSC34 =
        AddPage(ExtendedNotebookSub2, "TabSheet_OSC34", QStringLiteral("OSC + DCA 3/4"));
    Filter2 = AddPage(ExtendedNotebookSub2, "Filter2", QStringLiteral("Filter OSC3/4"));
    TabSheet_Filter2ADSR =
        AddPage(ExtendedNotebookSub2, "TabSheet_Filter2ADSR", QStringLiteral("Filter 2 ADSR"));
    TabSheet_Amp2Env =
        AddPage(ExtendedNotebookSub2, "TabSheet_Amp2Env", QStringLiteral("Amp2EnvBlk"));
    TabSheet_AuxEnv2Blk =
        AddPage(ExtendedNotebookSub2, "TabSheet_AuxEnv2Blk", QStringLiteral("Aux Env 2"));
    TabSheet_LFO34 = AddPage(ExtendedNotebookSub2, "TabSheet_LFO34", QStringLiteral("LFO"));

    Panel13 =
        MakeHeader(TabSheet_OSC34_Main, "Panel13", 6, 16, QStringLiteral("Volume + Pan"), true);
    Panel_OSC34 = MakeRightPanel(TabSheet_OSC34, "Panel_OSC34", 498);
    Panel7 =
        MakeHeader(Panel_OSC34, "Panel7", 6, 402, QStringLiteral("DCA section of OSC 4"), true);
    Panel6 =
        MakeHeader(TabSheet_OSC34, "Panel6", 6, 402, QStringLiteral("DCA section of OSC 3"), true);
    Panel15 = MakeHeader(Filter2, "Panel15", 6, 16, QStringLiteral("Filter Section"), true);
    Panel_Filter2ADSR = MakeRightPanel(TabSheet_Filter2ADSR, "Panel_Filter2ADSR", 498);
    Panel18 = MakeHeader(Panel_Filter2ADSR, "Panel18", 6, 16,
                         QStringLiteral("Filter Envelope Modulation Sources"), true);
    Panel16 =
        MakeHeader(TabSheet_Filter2ADSR, "Panel16", 6, 16, QStringLiteral("Filter ADSR"), true);
    ImageDAHDSR1 = Make<TPicture>(TabSheet_Filter2ADSR, "ImageDAHDSR1", 16, 280, 454, 318);
    ImageDAHDSR1->Load(QStringLiteral(":/pictures/envelope.svg"));
    Panel_Amp2Env = MakeRightPanel(TabSheet_Amp2Env, "Panel_Amp2Env", 498);
    Panel24 = MakeHeader(Panel_Amp2Env, "Panel24", 6, 16,
                         QStringLiteral("Amplitude Envelope Modulation Sources"), true);
    Panel21 = MakeHeader(TabSheet_Amp2Env, "Panel21", 6, 16,
                         QStringLiteral("Amplitude Envelope ADSR"), true);
    Panel_AuxEnv2Blk = MakeRightPanel(TabSheet_AuxEnv2Blk, "Panel_AuxEnv2Blk", 498);
    Panel29 = MakeHeader(Panel_AuxEnv2Blk, "Panel29", 6, 16,
                         QStringLiteral("Auxiliary Envelope Modulation Sources"), true);
    Panel27 = MakeHeader(TabSheet_AuxEnv2Blk, "Panel27", 6, 16,
                         QStringLiteral("Auxiliary Envelope ADSR"), true);
    Panel23 = MakeHeader(TabSheet_LFO34, "Panel23", 6, 16, QStringLiteral("LFO"), true);
    Label23 = MakeLabel(TabSheet_LFO34, "Label23", 8, 616, lfoNote, Px(12, true));
    SetTextColor(Label23, kNavy);

    // Reserved
    const QString reserved =
        QStringLiteral("This are the \"reserved\" parmeters, not in use at all ..");
    // The Reserved page's right panel is 510 px wide, not 498 like the others.
    Panel_Reserved = MakeRightPanel(TabSheet_Reserved, "Panel_Reserved", 510);
    Panel31 = MakeHeader(Panel_Reserved, "Panel31", 6, 16, reserved, false);
    Panel30 = MakeHeader(TabSheet_Reserved, "Panel30", 6, 16, reserved, false);
}

void TMainForm::BuildMidiSettingsPage() {
    QWidget *page = TabSheetSettings;
    ButtonDetectMIDIconnection = MakeButton(page, "ButtonDetectMIDIconnection", 6, 8, 202, 24,
                                            QStringLiteral("Detect the MIDI connection"));
    ButtonDetectMIDIconnection->setToolTip(
        QStringLiteral("reduce open MIDI connections to the ones You really need !"));
    Label11 = MakeLabel(
        page, "Label11", 232, 12,
        QStringLiteral("Search for the MIDI Output where You've connected Your Peavey Device"),
        Px(12));
    // Two large side-by-side groups that fill the page below the detect button. They are given a
    // title only; nothing is added to them here.
    CheckGroupInputMIDI = Make<TCheckGroup>(page, "CheckGroupInputMIDI", 3, 88, 490, 574);
    CheckGroupInputMIDI->setTitle(QStringLiteral("MIDI Inputs"));
    CheckGroupOutputMIDI = Make<TCheckGroup>(page, "CheckGroupOutputMIDI", 504, 88, 490, 574);
    CheckGroupOutputMIDI->setTitle(QStringLiteral("MIDI Outputs"));
}

// The input log is 577 px high, which leaves room below it for the two button rows at y 606 and
// 638. The output log runs 638 px, down to y 662.
void TMainForm::BuildDebugPage() {
    QWidget *page = TabSheet_DEBUG;
    Label5 = MakeLabel(page, "Label5", 3, 6, QStringLiteral("MemoDataInputLog"), Px(12));
    ButtonClearMemo2 = MakeButton(page, "ButtonClearMemo2", 123, 4, 155, 17,
                                  QStringLiteral("ButtonClearMemoInput"));
    MemoDataInputLog = MakeMemo(page, "MemoDataInputLog", 3, 24, 493, 577);
    Label4 = MakeLabel(page, "Label4", 504, 6, QStringLiteral("MemoDataOutputLog"), Px(12));
    ButtonClearMemo1 = MakeButton(page, "ButtonClearMemo1", 629, 4, 155, 17,
                                  QStringLiteral("ButtonClearMemoOutput"));
    MemoDataOutputLog = MakeMemo(page, "MemoDataOutputLog", 504, 24, 493, 638);
    ButtonTestSysExDumpRequestEditBuffer =
        MakeButton(page, "ButtonTestSysExDumpRequestEditBuffer", 3, 606, 245, 25,
                   QStringLiteral("SysEx Dump Request - Edit Buffer"));
    ButtonTestWritePatchName = MakeButton(page, "ButtonTestWritePatchName", 256, 606, 240, 25,
                                          QStringLiteral("testwise write PatchName"));
    ButtonSysExDumpRequestSinglePatch =
        MakeButton(page, "ButtonSysExDumpRequestSinglePatch", 3, 638, 245, 25,
                   QStringLiteral("SysEx Dump Request - single Patch"));
    ButtonRaiseTestException = MakeButton(page, "ButtonRaiseTestException", 256, 638, 240, 25,
                                          QStringLiteral("raise Test Exception testwise"));
}

void TMainForm::BuildAboutPage() {
    QWidget *page = TabSheet1;
    // A lowered near-white panel, 432 x 216, centred on the About page; every other widget of the
    // page except the program name sits inside it.
    Panel3 = Make<TPanel>(page, "Panel3", 280, 192, 432, 216);
    Panel3->SetColor(QColor(252, 252, 252));
    Panel3->SetBevel(TPanel::Bevel::Lowered);
    Label9 = MakeLabel(Panel3, "Label9", 168, 8, QStringLiteral("Software written by"),
                       Px(12, false, QStringLiteral("Arial")));
    Image1 = Make<TPicture>(Panel3, "Image1", 24, 26, 381, 57);
    Image1->Load(QStringLiteral(":/pictures/logo.svg"));

    // Every centred label keeps a fixed box, is top-aligned and word-wrapped. FitText runs after
    // setText because it measures the text it is given.
    auto centred = [&](const char *name, int x, int y, int w, int h, const QString &text) {
        auto *label = Make<QLabel>(Panel3, name, x, y, w, h);
        label->setFont(Px(12));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
        label->setText(text);
        FitText(label);
        return label;
    };
    StaticText2 = centred(
        "StaticText2", 227, 96, 158, 48,
        QStringLiteral(
            "This software is free so please donate to help support the software and site costs."));
    StaticText3 =
        centred("StaticText3", 227, 144, 156, 16, QStringLiteral("For support and questions"));
    // The support line is the fixed phrase followed by the address from the macro.
    StaticText4 =
        centred("StaticText4", 216, 160, 173, 34,
                QStringLiteral("please write to ") + QStringLiteral(TONEWRIGHT_SUPPORT_EMAIL));
    // The address is text to copy, not a link.
    StaticText4->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Image3 = Make<TPicture>(Panel3, "Image3", 24, 96, 168, 96);
    Image3->Load(QStringLiteral(":/pictures/donate.svg"));
    // Only the pointing-hand cursor is set here; no click handling is attached in this function.
    Image3->setCursor(Qt::PointingHandCursor);

    // Placed on the page rather than inside Panel3, at y 152, while Panel3 starts at y 192. Its
    // text starts as the literal "ProgramName".
    StaticTextProgramName =
        MakeLabel(page, "StaticTextProgramName", 456, 152, QStringLiteral("ProgramName"), Px(13));
    StaticTextProgramName->setAlignment(Qt::AlignCenter);
}

void TMainForm::BuildComponents() {
    // Four timers owned by the window, with intervals of 250, 120, 20000 and 200. Only TimerDBF is
    // enabled here; the other three stay in whatever state TEventTimer starts in.
    TimerMIDImelody = new TEventTimer(this);
    TimerMIDImelody->setObjectName(QStringLiteral("TimerMIDImelody"));
    TimerMIDImelody->SetInterval(250);
    TimerMIDIchords = new TEventTimer(this);
    TimerMIDIchords->setObjectName(QStringLiteral("TimerMIDIchords"));
    TimerMIDIchords->SetInterval(120);
    TimerTimeout = new TEventTimer(this);
    TimerTimeout->setObjectName(QStringLiteral("TimerTimeout"));
    TimerTimeout->SetInterval(20000);
    TimerDBF = new TEventTimer(this);
    TimerDBF->setObjectName(QStringLiteral("TimerDBF"));
    TimerDBF->SetInterval(200);
    TimerDBF->SetEnabled(true);

    // The popup menu is owned by the window, but nothing here attaches it to the tree. Its single
    // rename item is exposed as MenuItemRenamePatch.
    PopupMenuTreeView = new QMenu(this);
    PopupMenuTreeView->setObjectName(QStringLiteral("PopupMenuTreeView"));
    MenuItemRenamePatch = PopupMenuTreeView->addAction(QStringLiteral("rename Patch"));
    MenuItemRenamePatch->setObjectName(QStringLiteral("MenuItemRenamePatch"));

    // The resource names run filter_0 to filter_3 (four pictures) and lfo_0 to lfo_4 (five), each
    // drawn at 48 x 24.
    QStringList filters, shapes;
    for (int i = 0; i < 4; ++i)
        filters << QStringLiteral(":/pictures/filter_%1.svg").arg(i);
    for (int i = 0; i < 5; ++i)
        shapes << QStringLiteral(":/pictures/lfo_%1.svg").arg(i);
    // The form owns both image lists through the unique pointers. ImageListFilter and
    // ImageListWaveshapes are plain, non-owning pointers to them and stay valid only as long as
    // the unique pointers hold the lists.
    imageListFilter_ = std::make_unique<TImageList>(QSize(48, 24), filters);
    imageListWaveshapes_ = std::make_unique<TImageList>(QSize(48, 24), shapes);
    ImageListFilter = imageListFilter_.get();
    ImageListWaveshapes = imageListWaveshapes_.get();
}

void TMainForm::ShowPage(QWidget *page) {
    // Only switches among the main notebook's pages. Sub-notebook pages are not tabs of this
    // notebook.
    ExtendedNotebookMain->setCurrentWidget(page);
}

bool TMainForm::IsTabVisible(QWidget *page) const {
    // indexOf gives -1 for a widget that is not a page of the main notebook, such as a
    // sub-notebook page. In that case the result is false without asking the tab bar.
    const int index = ExtendedNotebookMain->indexOf(page);
    return index >= 0 && ExtendedNotebookMain->isTabVisible(index);
}
