#pragma once
// What the window benches share: the bench program's application, and the window on the
// in-memory ports, either with the virtual module on one output, shown, started up and past
// its first detection, which has found the module (TWindowSession), or on the ports a bench
// has added itself, without ROM tables (TBenchWindow). A bench reaches the window's parts and
// widgets through the window probe, as the tests do.

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>

#include "app/dialogs/userdialogs.h"
#include "app/parts/transfer.h"
#include "app/widgets/eventtimer.h"
#include "app/window/editorstate.h"
#include "app/window/mainform.h"
#include "emulator/virtualmodule.h"
#include "midi/inmemoryservice.h"
#include "midi/mididevices.h"
#include "windowprobe.h"

// The bench's application, offscreen unless a platform is set, with the window's settings
// in a scratch folder, not the user's.
inline QApplication &BenchApplication(const char *name) {
    static int argc = 1;
    static std::string program = name;
    static char *argv[] = {program.data(), nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = new QApplication(argc, argv);
    static QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    return *app;
}

struct TWindowSession {
    // collectionFile: the collection's database, one of the bench's own (empty: a page that
    // opens the collection would open the user's).
    explicit TWindowSession(bool cableSpeed, const QString &collectionFile = {}) {
        tw::ResetMidiForTests();
        service = std::make_shared<tw::InMemoryMidiService>();
        tw::VirtualModuleOptions options;
        options.cableSpeed = cableSpeed;
        module = std::make_unique<tw::AttachedVirtualModule>(service, options);
        tw::SetMidiService(service);
        TMainFormOptions formOptions;
        formOptions.Dialogs = &dialogs;
        formOptions.CollectionFile = collectionFile;
        window = std::make_unique<TMainForm>(formOptions);
        window->show();
        window->CompleteStartUp();
        ready = QTest::qWaitFor(
            [&] {
                return Probe().State().DetectedOutPort >= 0 &&
                       !Probe().Transfer().TransferRunning();
            },
            5000);
    }
    ~TWindowSession() {
        window.reset();
        module.reset();
        tw::ResetMidiForTests();
    }

    TWindowProbe Probe() const { return TWindowProbe(*window); }

    std::shared_ptr<tw::InMemoryMidiService> service;
    std::unique_ptr<tw::AttachedVirtualModule> module;
    TRecordingDialogs dialogs;
    std::unique_ptr<TMainForm> window;
    // Whether the first detection found the module.
    bool ready = false;
};

// The window on the ports of the MIDI service set already, without ROM tables: the device
// stays as built, the Synth. Shown and started up, with output `port` open; the start-up's
// detection finds no module and runs until its timeout comes (endDetection, or EndDetection).
// The collection's database is one in the window's own scratch folder.
struct TBenchWindow {
    TBenchWindow(int port, bool endDetection) {
        TMainFormOptions options;
        options.Dialogs = &dialogs;
        options.ProgramFolder = folder.path(); // no ROM tables: the device stays as built
        options.CollectionFile = folder.filePath(QStringLiteral("collection.sqlite"));
        form = std::make_unique<TMainForm>(options);
        Probe().State().FamilyID = "0209";
        form->show();
        form->CompleteStartUp();
        if (endDetection)
            EndDetection();
        QCoreApplication::processEvents();
        tw::MidiOutput().OpenPort(port);
    }

    TWindowProbe Probe() const { return TWindowProbe(*form); }

    // The detection's timeout comes: the commands that keep out of a transfer work. False
    // when a transfer is still running.
    bool EndDetection() {
        TEventTimer *timeout = Probe().Find<TEventTimer>("TimerTimeout");
        if (timeout->Enabled())
            emit timeout->Timer();
        QCoreApplication::processEvents();
        return !Probe().Transfer().TransferRunning();
    }

    QTemporaryDir folder;
    TRecordingDialogs dialogs;
    std::unique_ptr<TMainForm> form;
};
