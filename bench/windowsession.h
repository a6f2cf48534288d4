#pragma once
// What the window benches share: the window on the in-memory ports with the virtual module on
// one output, shown, started up and past its first detection, which has found the module.

#include <QTest>

#include <memory>

#include "app/dialogs/userdialogs.h"
#include "app/parts/transfer.h"
#include "app/window/mainform.h"
#include "emulator/virtualmodule.h"
#include "midi/inmemoryservice.h"
#include "midi/mididevices.h"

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
                return window->State().DetectedOutPort >= 0 &&
                       !window->Transfer().TransferRunning();
            },
            5000);
    }
    ~TWindowSession() {
        window.reset();
        module.reset();
        tw::ResetMidiForTests();
    }

    std::shared_ptr<tw::InMemoryMidiService> service;
    std::unique_ptr<tw::AttachedVirtualModule> module;
    TRecordingDialogs dialogs;
    std::unique_ptr<TMainForm> window;
    // Whether the first detection found the module.
    bool ready = false;
};
