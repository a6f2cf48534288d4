#pragma once
// The settings kept between runs, under organisation and application "Tonewright": the
// device, the module's MIDI channel, the names of the ports the module was found on, the
// window's place, the folder the file page works in and the folder last loaded from. Read
// once as the window is built, restored before its first show, written when it closes.
//
// Reads at closing the device box, the channel box, the detected ports (TEditorState), the
// file list's folder and the window's place; restores the device box and the channel box,
// places the window (screenfit.h) and chooses the folder in the folder tree (TFileManagement).
// The first detection asks the remembered output first (TConnection, given by the window).

#include <QObject>
#include <QPoint>
#include <QString>

#include <memory>
#include <optional>

class QMainWindow;
class QSettings;
class TFileManagement;
struct TEditorState;
struct TFilePage;
struct TTopStrip;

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
    // Empty: the default (DefaultFileFolder).
    QString FileFolder;
    // Empty: none yet.
    QString LoadFolder;

    bool operator==(const TSettingsValues &) const = default;
};

// What is stored; a value that is missing or out of range reads as its default.
TSettingsValues ReadSettings(QSettings &settings);
void WriteSettings(QSettings &settings, const TSettingsValues &values);

// The folder the file page opens down to and writes its files into, unless another is
// remembered: the program folder where it may be written into, else the user's home (an
// installed program's folder, such as /usr/bin, is not the user's to write).
QString DefaultFileFolder(const QString &programFolder);

// The pages and parts the settings work on.
struct TSettingsParts {
    TEditorState &State;
    TTopStrip &Top;
    TFilePage &File;
    QMainWindow &Window;
    // nullptr: the user's settings.
    QSettings *Settings = nullptr;
    // Starts from the defaults and forgets what was stored.
    bool Reset = false;
    QString ProgramFolder;
};

class TSettings : public QObject {
  public:
    explicit TSettings(const TSettingsParts &parts);
    ~TSettings() override;

    // As read at start-up (the defaults after a reset).
    const TSettingsValues &Remembered() const { return remembered_; }
    // The folder the file page opens down to and writes its files into in this run: the
    // remembered one while it is a folder that can be written into, else the default.
    const QString &FileFolder() const { return fileFolder_; }

    // Before the first show, and before the handlers are bound: the device box and the
    // channel box as remembered, the editor's channel with them, and the window placed on the
    // screen its remembered place lies on (the primary screen when none).
    void RestoreBeforeShow();
    // After the first show has opened the folder tree at the file folder: the folder last
    // loaded from is chosen in it, while it still exists.
    void RestoreLoadFolder(TFileManagement &fileManagement);
    // The values of this run written; a module not found in this run keeps the remembered
    // ports.
    void Store();

  private:
    TEditorState &state_;
    TTopStrip &top_;
    TFilePage &file_;
    QMainWindow &window_;
    std::unique_ptr<QSettings> ownSettings_;
    QSettings *settings_;
    TSettingsValues remembered_;
    QString fileFolder_;
};
