/*
 * Chooses the MIDI service that every port object then runs on: only in-memory ports (with the
 * virtual module attached if asked), RtMidi with the virtual module's ports, or RtMidi alone;
 * destruction closes all input and output ports.
 */
#include "app/window/midisetup.h"

#include "emulator/virtualmodule.h"
#include "midi/inmemoryservice.h"
#include "midi/mididevices.h"
#include "midi/rtmidiservice.h"

TMidiSetup::TMidiSetup(const TMidiSetupOptions &options) {
    if (options.NoPlatformPorts) {
        local_ = std::make_shared<tw::InMemoryMidiService>();
        // The module attaches to the same in-memory service that becomes the program's service.
        if (options.VirtualModule)
            module_ =
                std::make_unique<tw::AttachedVirtualModule>(local_, tw::VirtualModuleOptions{});
        tw::SetMidiService(local_);
    } else if (options.VirtualModule) {
        tw::VirtualModuleSetup setup =
            tw::MakeServiceWithVirtualModule(options.MidiApi, tw::VirtualModuleOptions{});
        module_ = std::move(setup.module);
        tw::SetMidiService(setup.service);
    } else {
        tw::SetMidiService(std::make_shared<tw::RtMidiService>(options.MidiApi));
    }
}

TMidiSetup::~TMidiSetup() {
    tw::MidiOutput().CloseAllPorts();
    tw::MidiInput().CloseAllPorts();
}
