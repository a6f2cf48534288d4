// The settings kept between runs: read, restored, written.

#include "app/window/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>

#include "app/parts/connection.h"
#include "app/parts/filemanagement.h"
#include "app/parts/librarypage.h"
#include "app/parts/shell.h"
#include "app/widgets/shellviews.h"
#include "app/window/editorstate.h"
#include "app/window/pages.h"
#include "app/window/ports.h"
#include "app/window/screenfit.h"
#include "files/filewrite.h"
#include "files/romtable.h"
#include "midi/mididevices.h"
#include "synth/devices.h"

namespace {
// The keys the values are kept under; the part before a slash is a QSettings group, so
// "ports/input" and "ports/output" share the group "ports".
const QString kDevice = QStringLiteral("device");
const QString kMidiChannel = QStringLiteral("midiChannel");
const QString kInputPort = QStringLiteral("ports/input");
const QString kOutputPort = QStringLiteral("ports/output");
const QString kWindowPos = QStringLiteral("window/position");
const QString kFileFolder = QStringLiteral("folders/filePage");
const QString kLoadFolder = QStringLiteral("folders/load");
const QString kLibraryFolder = QStringLiteral("folders/library");
const QString kLibraryPageState = QStringLiteral("library/page");

// The system's folders of programs: no user's files go there, whoever may write into them.
const char *const kSystemProgramFolders[] = {"/bin",       "/sbin",           "/usr/bin",
                                             "/usr/sbin",  "/usr/local/bin",  "/usr/local/sbin",
                                             "/usr/games", "/usr/local/games"};

// Returns the stored integer when it reads as one and lies in low..high, both ends included, and
// fallback otherwise. A missing key reads as not ok, so it falls back too; for the channel
// (0..15), a stored 16 gives the default.
int IntIn(QSettings &settings, const QString &key, int low, int high, int fallback) {
    bool ok = false;
    const int value = settings.value(key).toInt(&ok);
    return ok && value >= low && value <= high ? value : fallback;
}

bool IsWritableFolder(const QString &folder) {
    const QFileInfo info(folder);
    return !folder.isEmpty() && info.isDir() && info.isWritable();
}

// The folder as the file system names it, its links followed (/bin is /usr/bin on most
// systems); where it does not exist, its path made absolute and clean.
QString Canonical(const QString &folder) {
    // canonicalFilePath is empty for a path that does not exist, so the cleaned absolute path is
    // used instead: "/home/u/a/../b" becomes "/home/u/b" when b is missing.
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The folder is base or lies inside it.
bool IsIn(const QString &canonical, const QString &base) {
    // Only base is made canonical here; the first argument must be canonical already. The added
    // slash keeps a sibling with the same start out: "/usr/binx" is not in "/usr/bin", but
    // "/usr/bin/x" is.
    const QString b = Canonical(base);
    return canonical == b || canonical.startsWith(b + QLatin1Char('/'));
}

// Each listed folder is made canonical before the test, so with /bin linked to /usr/bin, a folder
// matches under either name.
bool IsSystemProgramFolder(const QString &canonical) {
    for (const char *system : kSystemProgramFolders)
        if (IsIn(canonical, QString::fromLatin1(system)))
            return true;
    return false;
}

// The port's name, or the remembered one when the module was not found in this run.
QString PortName(int port, const std::vector<std::string> &names, const QString &remembered) {
    // A port of -1, or one past the list, means the module was not answered on in this run; the
    // name from the last run is then kept.
    if (port < 0 || port >= static_cast<int>(names.size()))
        return remembered;
    return QString::fromStdString(names[static_cast<std::size_t>(port)]);
}
} // namespace

TSettingsValues ReadSettings(QSettings &settings) {
    // Starts from the struct's defaults. The two integers replace theirs only when valid; the
    // strings and the page state read as empty when missing.
    TSettingsValues values;
    values.DeviceIndex = IntIn(settings, kDevice, 0, tw::DeviceCount - 1, values.DeviceIndex);
    values.MidiChannel = IntIn(settings, kMidiChannel, 0, 15, values.MidiChannel);
    values.InputPort = settings.value(kInputPort).toString();
    values.OutputPort = settings.value(kOutputPort).toString();
    const QVariant pos = settings.value(kWindowPos);
    // The position is taken only when the stored value converts to a point and is not null;
    // otherwise WindowPos stays empty and the window keeps its designed place.
    if (pos.canConvert<QPoint>() && !pos.isNull())
        values.WindowPos = pos.toPoint();
    values.FileFolder = settings.value(kFileFolder).toString();
    values.LoadFolder = settings.value(kLoadFolder).toString();
    values.LibraryFolder = settings.value(kLibraryFolder).toString();
    values.LibraryPageState = settings.value(kLibraryPageState).toByteArray();
    return values;
}

void WriteSettings(QSettings &settings, const TSettingsValues &values) {
    settings.setValue(kDevice, values.DeviceIndex);
    settings.setValue(kMidiChannel, values.MidiChannel);
    settings.setValue(kInputPort, values.InputPort);
    settings.setValue(kOutputPort, values.OutputPort);
    // With no position the key is removed, so a position from an earlier run is not read back next
    // time.
    if (values.WindowPos)
        settings.setValue(kWindowPos, *values.WindowPos);
    else
        settings.remove(kWindowPos);
    settings.setValue(kFileFolder, values.FileFolder);
    settings.setValue(kLoadFolder, values.LoadFolder);
    settings.setValue(kLibraryFolder, values.LibraryFolder);
    settings.setValue(kLibraryPageState, values.LibraryPageState);
    settings.sync();
}

bool IsInstalledProgram(const QString &programFolder) {
    // A folder the user cannot write into, or a system folder of programs, settles the answer
    // before any ROM table is looked for.
    if (!IsWritableFolder(programFolder) || IsSystemProgramFolder(Canonical(programFolder)))
        return true;
    const std::filesystem::path folder = tw::PathFromText(programFolder.toStdString());
    // The table of index 0 is looked up from the program folder; the program counts as installed
    // when the lookup gives any path other than the one beside the program itself.
    const std::string table = tw::RomTableFileName(0);
    return tw::FindRomTable(folder, table) != folder / table;
}

bool IsInstallationFolder(const QString &folder, const TFileFolderPlaces &places) {
    // A system folder of programs is refused whether the program is installed or not; its own
    // folder and ../share/tonewright beside it are refused only when installed. IsIn makes the
    // base canonical, so the ".." is resolved first.
    const QString canonical = Canonical(folder);
    if (IsSystemProgramFolder(canonical))
        return true;
    return places.Installed &&
           (IsIn(canonical, places.ProgramFolder) ||
            IsIn(canonical, places.ProgramFolder + QStringLiteral("/../share/tonewright")));
}

QString ChooseFileFolder(const TFileFolderPlaces &places) {
    // A remembered "/usr/local/bin" fails the second test even when writable, and the choice falls
    // to the rules below.
    if (IsWritableFolder(places.Remembered) && !IsInstallationFolder(places.Remembered, places))
        return QDir::cleanPath(places.Remembered);
    // For a program run where it was built, the documents folder is never tried.
    if (!places.Installed)
        return IsWritableFolder(places.ProgramFolder) ? places.ProgramFolder : places.Home;
    if (!places.Documents.isEmpty() && QFileInfo(places.Documents).isDir()) {
        const QString own = QDir::cleanPath(places.Documents + QStringLiteral("/Tonewright"));
        // mkpath also succeeds when the folder exists already, so each run returns the same
        // folder; the writability test follows because it may exist without write permission.
        if (QDir().mkpath(own) && IsWritableFolder(own))
            return own;
    }
    return places.Home;
}

TSettings::TSettings(const TSettingsParts &parts)
    : state_(parts.State), window_(parts.Window), ports_(parts.Ports), settings_(parts.Settings) {
    // Without given settings, the object owns its own in ownSettings_ for its whole life;
    // settings_ points to the one in use either way.
    if (!settings_) {
        ownSettings_ =
            std::make_unique<QSettings>(QStringLiteral("Tonewright"), QStringLiteral("Tonewright"));
        settings_ = ownSettings_.get();
    }
    // The clear comes before the read, so remembered_ holds only defaults after a reset.
    if (parts.Reset) {
        settings_->clear();
        settings_->sync();
    }
    remembered_ = ReadSettings(*settings_);
    places_.ProgramFolder = parts.ProgramFolder;
    // Must be set before ChooseFileFolder, which reads it.
    places_.Installed = IsInstalledProgram(parts.ProgramFolder);
    places_.Remembered = remembered_.FileFolder;
    places_.Documents = parts.DocumentsFolder.isEmpty()
                            ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                            : parts.DocumentsFolder;
    places_.Home = QDir::homePath();
    fileFolder_ = ChooseFileFolder(places_);
}

TSettings::~TSettings() = default;

void TSettings::RestoreBeforeShow(TShell &shell, TConnection &connection) {
    shell.ChooseDevice(remembered_.DeviceIndex);
    connection.ChooseChannel(remembered_.MidiChannel);
    // Before the channel box's handler is bound: the channel is taken over here.
    state_.MidiChannel = static_cast<uint8_t>(remembered_.MidiChannel);

    // With no remembered place, the window's own current position is the wanted one.
    const QPoint wanted = remembered_.WindowPos.value_or(window_.pos());
    // The screen is probed at the frame's top left moved right by the assumed left border: wanted
    // (100, 50) probes (104, 50).
    QScreen *screen = QGuiApplication::screenAt(wanted + QPoint(kAssumedFrame.left(), 0));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // primaryScreen can also be null; then the window is neither given a screen nor fitted.
    if (screen) {
        window_.setScreen(screen);
        FitWindowToScreen(window_, wanted, screen->availableGeometry());
    }
}

void TSettings::RestoreLoadFolder(TFileManagement &fileManagement) {
    const QString folder = QDir::cleanPath(remembered_.LoadFolder);
    // Nothing is chosen for no remembered folder, a folder gone since, the file folder itself (the
    // tree is opened there already) or an installation folder. Both sides of the comparison are
    // cleaned, so "/a/b/" equals "/a/b".
    if (remembered_.LoadFolder.isEmpty() || !QFileInfo(folder).isDir() ||
        folder == QDir::cleanPath(fileFolder_) || IsInstallationFolder(folder, places_))
        return;
    const QPersistentModelIndex node = fileManagement.OpenShellTreeAt(folder);
    // An invalid node means the tree could not reach the folder; nothing is shown then.
    if (!node.isValid())
        return;
    fileManagement.ShowFolder(node);
}

void TSettings::RestoreLibraryFolder(TLibraryPage &libraryPage) {
    // The folder is handed over only while it exists; the page's state is restored in any case.
    if (!remembered_.LibraryFolder.isEmpty() && QFileInfo(remembered_.LibraryFolder).isDir())
        libraryPage.SetFolder(QDir::cleanPath(remembered_.LibraryFolder));
    libraryPage.RestoreState(remembered_.LibraryPageState);
}

void TSettings::Store(const TLibraryPage &libraryPage, const TFileManagement &fileManagement) {
    // Every value comes from this run rather than from remembered_, except the ports of a module
    // not found now; the window's position is always written.
    TSettingsValues values;
    values.DeviceIndex = state_.DeviceIndex;
    values.MidiChannel = state_.MidiChannel;
    values.InputPort =
        PortName(state_.DetectedInPort, ports_.In().DeviceList(), remembered_.InputPort);
    values.OutputPort =
        PortName(state_.DetectedOutPort, ports_.Out().DeviceList(), remembered_.OutputPort);
    values.WindowPos = window_.pos();
    values.FileFolder = fileFolder_;
    values.LoadFolder = fileManagement.ListedFolder();
    values.LibraryFolder = libraryPage.Folder();
    values.LibraryPageState = libraryPage.SavedState();
    WriteSettings(*settings_, values);
}
