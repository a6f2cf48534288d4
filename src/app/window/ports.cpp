/*
 * The list, the any-open test and the broadcast sends are all built on ForEachOpenOutput; a short
 * message goes through the free function tw::SendShortMessage.
 */
#include "app/window/ports.h"

#include "app/parts/midithru.h"

std::vector<int> TPorts::OpenOutputs() const {
    std::vector<int> ports;
    ForEachOpenOutput([&](int port) { ports.push_back(port); });
    return ports;
}

bool TPorts::AnyOutputOpen() const {
    bool open = false;
    // The scan does not stop at the first open port; the result is true when at least one port is
    // open.
    ForEachOpenOutput([&](int) { open = true; });
    return open;
}

void TPorts::SendSysExTextToOpenOutputs(const std::string &text) const {
    ForEachOpenOutput([&](int port) { Out().SendSysExText(port, text); });
}

void TPorts::SendSysExStreamToOpenOutputs(const std::vector<uint8_t> &bytes) const {
    ForEachOpenOutput([&](int port) { Out().SendSysExStream(port, bytes); });
}

void TPorts::SendShortMessage(int port, uint8_t status, uint8_t data1, uint8_t data2) const {
    tw::SendShortMessage(port, status, data1, data2);
}
