#pragma once
// Which MIDI service the program runs on: the platform's ports through RtMidi (an API may be
// named), optionally followed by the virtual module's ports, which live inside the program.

#include <memory>
#include <string>

namespace tw {
class AttachedVirtualModule;
class InMemoryMidiService;
} // namespace tw

struct TMidiSetupOptions {
    std::string MidiApi;          // "" for RtMidi's default
    bool VirtualModule = false;   // attach the virtual module after the platform's ports
    bool NoPlatformPorts = false; // only the program's own ports (the screenshots tool)
};

class TMidiSetup {
  public:
    // Chooses the service for the port objects; call before the window is created.
    explicit TMidiSetup(const TMidiSetupOptions &options);
    ~TMidiSetup();

    tw::AttachedVirtualModule *Module() const { return module_.get(); }

  private:
    std::shared_ptr<tw::InMemoryMidiService> local_;
    std::unique_ptr<tw::AttachedVirtualModule> module_;
};
