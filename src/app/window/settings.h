#pragma once
// The settings kept between runs, under organisation and application "Tonewright": the
// device, the module's MIDI channel, the names of the ports the module was found on, the
// window's place, the folder the file page works in, the folder last loaded from and the
// Library page's folder and state. Read once as the window is built, restored before its first
// show, written when it closes.
//
// Reads at closing the device, the channel, the detected ports (TEditorState), the file
// list's folder (TFileManagement), the Library page's folder and state (TLibraryPage) and the
// window's place; restores the device box (TShell) and the channel box (TConnection), places the
// window (screenfit.h), chooses the folder in the folder tree (TFileManagement) and hands the
// Library page its folder and state. The first detection asks the remembered output first
// (TConnection, given by the window).

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QString>

#include <memory>
#include <optional>

class QMainWindow;
class QSettings;
class TPorts;
class TConnection;
class TFileManagement;
class TLibraryPage;
class TShell;
struct TEditorState;

// The values as they are kept.
struct TSettingsValues {
    int DeviceIndex = 0;
    // 0-based, as TEditorState::MidiChannel.
    int MidiChannel = 0;
    // The ports the module answered on; empty while it never has.
    QString InputPort;
    QString OutputPort;
    // The top left corner of the window's frame; none: the designed place.
    std::optional<QPoint> WindowPos;
    // Empty: the default (ChooseFileFolder).
    QString FileFolder;
    // Empty: none yet.
    QString LoadFolder;
    // The folder the Library page imported from last; empty: none yet.
    QString LibraryFolder;
    // The Library page's filter, view, sort and columns (TLibraryPage::SavedState); empty:
    // the defaults.
    QByteArray LibraryPageState;

    bool operator==(const TSettingsValues &) const = default;
};

// What is stored; a value that is missing or out of range reads as its default.
TSettingsValues ReadSettings(QSettings &settings);
void WriteSettings(QSettings &settings, const TSettingsValues &values);

// Whether the program in programFolder runs where it is installed: it finds its ROM tables in
// ../share/tonewright, or the user cannot write into its folder, or its folder is one of the
// system's folders of programs. (Root can write into /usr/bin: whether a folder can be written
// into does not tell an installed program from one run where it was built.)
bool IsInstalledProgram(const QString &programFolder);

// What decides the folder the file page works in.
struct TFileFolderPlaces {
    QString ProgramFolder;
    // IsInstalledProgram(ProgramFolder).
    bool Installed = false;
    // The file page's folder of the last run; empty: none.
    QString Remembered;
    // The user's documents folder; empty: none.
    QString Documents;
    QString Home;
};

// A folder the user's files never go into: one of the system's folders of programs (/usr/bin,
// /usr/local/bin, ...), and for an installed program its own folder and its ROM tables'.
bool IsInstallationFolder(const QString &folder, const TFileFolderPlaces &places);

// The folder the file page opens down to and writes its files into: the remembered one while it
// is a folder that can be written into and no installation folder. Else, for a program run where
// it was built, its own folder while that can be written into; for an installed one,
// "Tonewright" in the documents folder, made here when it is missing. The home folder where
// neither can be had (no documents folder, or "Tonewright" cannot be made in it).
QString ChooseFileFolder(const TFileFolderPlaces &places);

// The pages and parts the settings work on.
struct TSettingsParts {
    TEditorState &State;
    QMainWindow &Window;
    // The port lists the found ports are remembered by.
    const TPorts &Ports;
    // nullptr: the user's settings.
    QSettings *Settings = nullptr;
    // Starts from the defaults and forgets what was stored.
    bool Reset = false;
    QString ProgramFolder;
    // The user's documents folder (empty: the system's).
    QString DocumentsFolder;
};

class TSettings : public QObject {
  public:
    explicit TSettings(const TSettingsParts &parts);
    ~TSettings() override;

    // As read at start-up (the defaults after a reset).
    const TSettingsValues &Remembered() const { return remembered_; }
    // The folder the file page opens down to and writes its files into in this run
    // (ChooseFileFolder).
    const QString &FileFolder() const { return fileFolder_; }
    // The settings themselves, for a part that keeps a value of its own as it changes.
    QSettings &Kept() { return *settings_; }

    // Before the first show, and before the handlers are bound: the device box (the shell's)
    // and the channel box (the connection's) as remembered, the editor's channel with them, and the
    // window placed on the screen its remembered place lies on (the primary screen when none).
    void RestoreBeforeShow(TShell &shell, TConnection &connection);
    // After the first show has opened the folder tree at the file folder: the folder last
    // loaded from is chosen in it, while it still exists and is no installation folder.
    void RestoreLoadFolder(TFileManagement &fileManagement);
    // The Library page is handed the folder it imported from last, and its state.
    void RestoreLibraryFolder(TLibraryPage &libraryPage);
    // The values of this run written; a module not found in this run keeps the remembered
    // ports.
    void Store(const TLibraryPage &libraryPage, const TFileManagement &fileManagement);

  private:
    TEditorState &state_;
    QMainWindow &window_;
    const TPorts &ports_;
    std::unique_ptr<QSettings> ownSettings_;
    QSettings *settings_;
    TSettingsValues remembered_;
    TFileFolderPlaces places_;
    QString fileFolder_;
};
