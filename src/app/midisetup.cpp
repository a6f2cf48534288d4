/*
 * Picks the process-wide MIDI service from the options: RtMidi platform ports, an in-memory
 * service (with a virtual module attached when asked), or a composite of both. The destructor
 * closes all open output and input ports.
 */
#include "app/midisetup.h"

#include "emulator/virtualmodule.h"
#include "midi/compositeservice.h"
#include "midi/inmemoryservice.h"
#include "midi/mididevices.h"
#include "midi/rtmidiservice.h"

TMidiSetup::TMidiSetup(const TMidiSetupOptions& options) {
  std::shared_ptr<tw::MidiService> platform;
  if (!options.NoPlatformPorts) {
    auto rtmidi = std::make_shared<tw::RtMidiService>(options.MidiApi);
    apiName_ = rtmidi->ApiName();
    platform = rtmidi;
  }
  if (options.VirtualModule || options.NoPlatformPorts) {
    local_ = std::make_shared<tw::InMemoryMidiService>();
    if (options.VirtualModule) module_ = std::make_unique<tw::AttachedVirtualModule>(local_, tw::VirtualModuleOptions{});
  }
  // Either platform or local_ is always set, since NoPlatformPorts without platform ports forces
  // the in-memory service, so the last branch never gets a null service.
  if (platform && local_) tw::SetMidiService(std::make_shared<tw::CompositeMidiService>(platform, local_));
  else if (platform) tw::SetMidiService(platform);
  else tw::SetMidiService(local_);
}

TMidiSetup::~TMidiSetup() {
  tw::MidiOutput().CloseAllPorts();
  tw::MidiInput().CloseAllPorts();
}
