/*
 * Acts as the module: it holds the RAM presets, an edit buffer, the selected program and the Mod
 * Source 2 values, answers dump and edit-buffer requests and keeps dumps, stores and parameter
 * changes. Receive only queues a message; one thread (Run) takes the messages in order, hands each
 * to Process, which reads and changes the module's state under stateLock_ and bends the answers
 * for a fault in Misshape, and then sends them through SendPaced. The queue, busy_ and stop_ are
 * guarded by queueLock_. AttachedVirtualModule joins a module to ports of an in-memory service,
 * and MakeServiceWithVirtualModule joins that service to the RtMidi one.
 */
#include "emulator/virtualmodule.h"

#include <algorithm>

#include "midi/compositeservice.h"
#include "midi/inmemoryservice.h"
#include "midi/rtmidiservice.h"
#include "params/parameters.h"

namespace tw {

namespace {

// The static_assert below checks that no parameter's two bytes reach this offset, so a generated
// dump leaves it 00.
constexpr size_t kNameOldPlace = 576; // 576-668: no parameter lies there; left 00
constexpr int kRow9 = 9;

// The same input always gives the same value, so a generated preset is the same on every call and
// every run.
uint64_t Mix(uint64_t x) {
    // splitmix64: a fixed, well-spread value for each (device, patch, row)
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Stores the value as its 8-bit two's complement, high nibble first, one nibble per byte: -3 is
// FD, stored as 0F 0D.
void PutValue(std::vector<uint8_t> &dump, int row, int value) {
    uint8_t byte = static_cast<uint8_t>(static_cast<int8_t>(value));
    dump[DumpOffset(row)] = byte >> 4;
    dump[DumpOffset(row) + 1] = byte & 0x0F;
}

// Device index 1 gets one model byte; any other index gets the other.
uint8_t ModelByte(int deviceIndex) {
    return deviceIndex == 1 ? 0x0E : 0x09;
}

constexpr struct {
    ModuleFault fault;
    const char *name;
} kFaultNames[] = {{ModuleFault::None, "none"},
                   {ModuleFault::WrongFamily, "wrong-family"},
                   {ModuleFault::ShortDump, "short-dump"},
                   {ModuleFault::LateAnswer, "late-answer"},
                   {ModuleFault::ForgetfulPreset, "forgetful-preset"}};

} // namespace

// A fault not in the table is named "none".
const char *ModuleFaultName(ModuleFault fault) {
    for (const auto &f : kFaultNames)
        if (f.fault == fault)
            return f.name;
    return "none";
}

bool ModuleFaultByName(const std::string &name, ModuleFault &fault) {
    for (const auto &f : kFaultNames) {
        if (name == f.name) {
            fault = f.fault;
            return true;
        }
    }
    return false;
}

// Each row gets lo + h % (hi - lo + 1), a value within [Min, RowMax] of the device picked by the
// hash: with lo 0 and hi 99, h % 100. The channel byte is left 00 here; DumpOf writes the module's
// own channel when a dump is sent.
std::vector<uint8_t> GeneratedPatch(int deviceIndex, int patch) {
    std::vector<uint8_t> dump(kModuleDumpSize, 0x00);
    const uint8_t head[] = {0xF0, 0x00, 0x00,
                            0x1B, 0x02, ModelByte(deviceIndex),
                            0x00, 0x00, static_cast<uint8_t>(patch)};
    std::copy(std::begin(head), std::end(head), dump.begin());
    for (int row = 0; row < ParameterCount; ++row) {
        int lo = ParameterTable[static_cast<size_t>(row)].Min;
        int hi = RowMax(row, deviceIndex);
        // Device, patch and row go to separate bit ranges before mixing, so different triples give
        // different inputs while patch stays below 2^24 and row below 2^16.
        uint64_t h = Mix((static_cast<uint64_t>(deviceIndex) << 40) ^
                         (static_cast<uint64_t>(patch) << 16) ^ static_cast<uint64_t>(row));
        PutValue(dump, row, lo + static_cast<int>(h % static_cast<uint64_t>(hi - lo + 1)));
    }
    static_assert(kNameOldPlace > DumpOffset(ParameterCount - 1) + 1);
    dump[kModuleDumpSize - 1] = 0xF7;
    return dump;
}

// ---------------------------------------------------------------------------------------

VirtualModule::VirtualModule(VirtualModuleOptions options, Sender sender)
    : options_(options), sender_(std::move(sender)), modelByte_(ModelByte(options.deviceIndex)) {
    // Masked to 0..15 so it compares directly with byte 6 of a SysEx message and the low nibble of
    // a status byte.
    options_.channel &= 0x0F;
    // The edit buffer starts as a copy of RAM preset 0.
    for (int p = 0; p < kModuleRamPatches; ++p)
        ram_.push_back(GeneratedPatch(options_.deviceIndex, p));
    editBuffer_ = ram_[0];
    // Entries 0 to 13 start at 16, the lowest value a parameter change accepts; ModSource2Value
    // never reads entry 0, which comes from row 9 of the edit buffer.
    for (int r = 0; r < 14; ++r)
        modSource2_[r] = 16;
    // Started last, once all state Run touches is set.
    thread_ = std::thread([this] { Run(); });
}

// stop_ is set under the lock so Run's wait sees it; a wait in SendPaced wakes on it too, so the
// join does not wait out a pacing delay.
VirtualModule::~VirtualModule() {
    {
        std::lock_guard<std::mutex> guard(queueLock_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

std::string VirtualModule::FamilyID() const {
    return options_.deviceIndex == 1 ? "020E" : "0209";
}

// The bytes are copied, so the caller's buffer may be reused at once; an empty message is dropped.
void VirtualModule::Receive(const uint8_t *data, size_t size) {
    if (size == 0)
        return;
    {
        std::lock_guard<std::mutex> guard(queueLock_);
        queue_.emplace_back(data, data + size);
    }
    wake_.notify_all();
}

void VirtualModule::SetObserver(Observer observer) {
    std::lock_guard<std::mutex> guard(queueLock_);
    observer_ = std::move(observer);
}

// Returns once the queue is empty and no message is in hand, or once the module stops.
void VirtualModule::WaitIdle() {
    std::unique_lock<std::mutex> guard(queueLock_);
    idle_.wait(guard, [this] { return (queue_.empty() && !busy_) || stop_; });
}

// The lock is let go while the observer, Process and the sends run, so Receive can keep queueing
// and SendPaced can wait on wake_ with the same mutex; busy_ covers a message from its pop to its
// last send, so WaitIdle cannot return in between.
void VirtualModule::Run() {
    std::unique_lock<std::mutex> guard(queueLock_);
    for (;;) {
        wake_.wait(guard, [this] { return stop_ || !queue_.empty(); });
        if (stop_)
            break;
        std::vector<uint8_t> message = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        // Copied under the lock, so SetObserver may replace it meanwhile.
        Observer observer = observer_;
        guard.unlock();
        if (observer)
            observer(message);
        SendPaced(Process(message));
        guard.lock();
        busy_ = false;
        if (queue_.empty())
            idle_.notify_all();
    }
    idle_.notify_all();
}

// LateAnswer holds back only the first answer of a message; passTime, when set, stands in for the
// real wait. At cable speed cableFree_ carries over from message to message, so two dumps sent
// back to back are due one dump time apart. Without it, each answer after the first waits bankGap
// from the moment before its wait.
void VirtualModule::SendPaced(const std::vector<std::vector<uint8_t>> &answers) {
    using clock = std::chrono::steady_clock;
    for (size_t i = 0; i < answers.size(); ++i) {
        if (i == 0 && options_.fault == ModuleFault::LateAnswer) {
            if (options_.passTime) {
                options_.passTime(options_.lateBy);
            } else {
                std::unique_lock<std::mutex> guard(queueLock_);
                // wait_for with a predicate returns true only when stop_ became true, and then
                // nothing more is sent.
                if (wake_.wait_for(guard, options_.lateBy, [this] { return stop_; }))
                    return;
            }
        }
        clock::time_point due = clock::now();
        if (options_.cableSpeed) {
            // The message is complete at the other end once its last byte has crossed the cable.
            cableFree_ = std::max(cableFree_, clock::now()) +
                         kCableByteTime * static_cast<int64_t>(answers[i].size());
            due = cableFree_;
        } else if (i > 0 && options_.bankGap.count() > 0) {
            due += options_.bankGap;
        }
        {
            std::unique_lock<std::mutex> guard(queueLock_);
            if (wake_.wait_until(guard, due, [this] { return stop_; }))
                return; // shutting down
        }
        if (sender_)
            sender_(answers[i]);
    }
}

// The data is padded with 00 or cut to kModuleDumpSize, then the header is rewritten with this
// module's family bytes, model byte, channel and the given patch number, and F7 ends it; a dump
// received for another slot is stamped with the slot it goes to.
std::vector<uint8_t> VirtualModule::DumpOf(const std::vector<uint8_t> &data, int patch) const {
    std::vector<uint8_t> dump = data;
    dump.resize(kModuleDumpSize, 0x00);
    dump[0] = 0xF0;
    dump[1] = 0x00;
    dump[2] = 0x00;
    dump[3] = 0x1B;
    dump[4] = 0x02;
    dump[5] = modelByte_;
    dump[6] = options_.channel;
    dump[7] = 0x00;
    dump[8] = static_cast<uint8_t>(patch);
    dump[kModuleDumpSize - 1] = 0xF7;
    return dump;
}

// The module's state changes only under stateLock_; Misshape then touches only the copies to be
// sent.
std::vector<std::vector<uint8_t>> VirtualModule::Process(const std::vector<uint8_t> &message) {
    std::lock_guard<std::mutex> guard(stateLock_);
    std::vector<std::vector<uint8_t>> answers = ProcessLocked(message);
    Misshape(answers);
    return answers;
}

// What is sent goes wrong; what the module holds stays as it is.
void VirtualModule::Misshape(std::vector<std::vector<uint8_t>> &answers) const {
    for (std::vector<uint8_t> &dump : answers) {
        if (options_.fault == ModuleFault::WrongFamily) {
            // Every answer comes from DumpOf and is a whole dump, so byte 5 is always there.
            dump[5] = kWrongModelByte;
        } else if (options_.fault == ModuleFault::ShortDump) {
            // The cut dump still ends in F7, so it stays a complete SysEx message.
            dump.resize(kShortDumpSize);
            dump.back() = 0xF7;
        }
    }
}

// A message that is not SysEx goes to ProcessShort; SysEx for any other family, model or channel,
// or one not ending in F7, is ignored without an answer. Byte 7 is the command, byte 8 its
// argument.
std::vector<std::vector<uint8_t>> VirtualModule::ProcessLocked(const std::vector<uint8_t> &m) {
    std::vector<std::vector<uint8_t>> answers;
    if (m.empty())
        return answers;
    if (m[0] != 0xF0) {
        ProcessShort(m);
        return answers;
    }
    // Own family bytes and channel only, and a message that ends where SysEx ends.
    if (m.size() < 9 || m[1] != 0x00 || m[2] != 0x00 || m[3] != 0x1B || m[4] != 0x02 ||
        m[5] != modelByte_ || m[6] != options_.channel || m.back() != 0xF7)
        return answers;
    const uint8_t command = m[7];
    switch (command) {
    case 0x01: // dump request
        if (m.size() != 10)
            break;
        // 7F asks for all RAM presets, sent in slot order and paced by SendPaced; a preset past
        // the RAM is generated afresh each time, so it never changes.
        if (m[8] == 0x7F) {
            for (int p = 0; p < kModuleRamPatches; ++p)
                answers.push_back(DumpOf(ram_[static_cast<size_t>(p)], p));
        } else {
            int p = m[8];
            answers.push_back(DumpOf(p < kModuleRamPatches
                                         ? ram_[static_cast<size_t>(p)]
                                         : GeneratedPatch(options_.deviceIndex, p),
                                     p));
        }
        break;
    case 0x10: // edit-buffer request
        if (m.size() != 9)
            break;
        // Byte 8 of the answer carries the selected program's number.
        answers.push_back(DumpOf(editBuffer_, selected_));
        break;
    case 0x00: // a patch dump to keep
        // Kept only if it is a whole dump for a RAM slot; ForgetfulPreset accepts it and keeps
        // nothing.
        if (m.size() != kModuleDumpSize || m[8] >= kModuleRamPatches ||
            options_.fault == ModuleFault::ForgetfulPreset)
            break;
        ram_[m[8]] = DumpOf(m, m[8]);
        break;
    case 0x07: // store the edit buffer
        // Stores only while the selected program is a RAM slot; past the RAM nothing is stored and
        // edited_ stays set.
        if (m.size() != 10 || m[8] != 0x00)
            break;
        if (selected_ < kModuleRamPatches && options_.fault != ModuleFault::ForgetfulPreset) {
            ram_[static_cast<size_t>(selected_)] = DumpOf(editBuffer_, selected_);
            edited_ = false;
        }
        break;
    case 0x08: { // parameter change
        if (m.size() != 13)
            break;
        // The number is two 7-bit bytes: 01 05 gives 133. The value is the low nibbles of bytes 10
        // and 11 read as a signed byte: 0F 0E gives FE, that is -2.
        int number = (m[8] & 0x7F) * 128 + (m[9] & 0x7F);
        int value =
            static_cast<int8_t>(static_cast<uint8_t>(((m[10] & 0x0F) << 4) | (m[11] & 0x0F)));
        if (number < ParameterCount) {
            // Row 9 sets only its low-nibble byte; its high-nibble byte holds the Mod Source 2 of
            // row 0.
            if (number == kRow9) {
                editBuffer_[DumpOffset(kRow9) + 1] = static_cast<uint8_t>(value & 0x0F);
            } else {
                PutValue(editBuffer_, number, value);
            }
        } else if (number >= ModSource2FirstNumber &&
                   number < ModSource2FirstNumber + ModSource2Count) {
            // Only 16 to 31 is accepted; for row 0 it is kept as value - 16 in row 9's high
            // nibble: 20 gives 4.
            if (value < 16 || value > 31)
                break;
            int row = number - ModSource2FirstNumber;
            if (row == 0) {
                editBuffer_[DumpOffset(kRow9)] = static_cast<uint8_t>(value - 16);
            } else {
                modSource2_[row] = value;
            }
        } else {
            break;
        }
        // Set only by an accepted change; it keeps SelectProgram from replacing the edit buffer.
        edited_ = true;
        break;
    }
    default:
        break;
    }
    return answers;
}

// Only channel messages on the module's own channel count. Controllers 0 and 32 keep the bank
// bytes; a program change selects bankLsb_ * 128 + program: bank 1, program 5 gives 133.
void VirtualModule::ProcessShort(const std::vector<uint8_t> &m) {
    const uint8_t status = m[0];
    if (status < 0x80 || status >= 0xF0 || (status & 0x0F) != options_.channel)
        return;
    switch (status & 0xF0) {
    case 0xB0:
        if (m.size() < 3)
            return;
        if (m[1] == 0x00)
            bankMsb_ = m[2];
        if (m[1] == 0x20)
            bankLsb_ = m[2];
        break;
    case 0xC0:
        if (m.size() < 2)
            return;
        SelectProgram(bankLsb_ * 128 + (m[1] & 0x7F));
        break;
    default:
        break;
    }
}

// A number past the module's patches leaves the selection as it was. With an edited buffer the
// selection moves but the buffer stays, so a later store writes the edits to the new slot.
void VirtualModule::SelectProgram(int patch) {
    if (patch >= kModulePatches)
        return; // no such bank
    selected_ = patch;
    if (!edited_) {
        editBuffer_ = patch < kModuleRamPatches ? ram_[static_cast<size_t>(patch)]
                                                : GeneratedPatch(options_.deviceIndex, patch);
    }
}

// Each reader takes stateLock_, so it may be called while the module's thread works; a patch out
// of range gives an empty vector.
std::vector<uint8_t> VirtualModule::PatchDump(int patch) const {
    std::lock_guard<std::mutex> guard(stateLock_);
    if (patch < 0 || patch >= kModulePatches)
        return {};
    return DumpOf(patch < kModuleRamPatches ? ram_[static_cast<size_t>(patch)]
                                            : GeneratedPatch(options_.deviceIndex, patch),
                  patch);
}

std::vector<uint8_t> VirtualModule::EditBufferDump() const {
    std::lock_guard<std::mutex> guard(stateLock_);
    return DumpOf(editBuffer_, selected_);
}

bool VirtualModule::EditBufferEdited() const {
    std::lock_guard<std::mutex> guard(stateLock_);
    return edited_;
}

int VirtualModule::SelectedProgram() const {
    std::lock_guard<std::mutex> guard(stateLock_);
    return selected_;
}

// Row 0 is read back from row 9 of the edit buffer plus 16, the inverse of how a parameter change
// stores it; a row out of range gives 0.
int VirtualModule::ModSource2Value(int row) const {
    std::lock_guard<std::mutex> guard(stateLock_);
    if (row < 0 || row >= ModSource2Count)
        return 0;
    if (row == 0)
        return 16 + (editBuffer_[DumpOffset(kRow9)] & 0x0F);
    return modSource2_[row];
}

// ---------------------------------------------------------------------------------------

AttachedVirtualModule::AttachedVirtualModule(std::shared_ptr<InMemoryMidiService> service,
                                             VirtualModuleOptions options, const std::string &name)
    : service_(std::move(service)) {
    // The module's answers are fed to the input port and what is sent to the output port is handed
    // to Receive; svc stays valid because the destructor resets module_ before service_ goes.
    inputIndex_ = service_->AddInputPort(name);
    outputIndex_ = service_->AddOutputPort(name);
    InMemoryMidiService *svc = service_.get();
    int input = inputIndex_;
    module_ =
        std::make_unique<VirtualModule>(options, [svc, input](const std::vector<uint8_t> &message) {
            svc->FeedInput(input, message);
        });
    VirtualModule *module = module_.get();
    service_->SetOutputPeer(outputIndex_, [module](const std::vector<uint8_t> &message) {
        module->Receive(message.data(), message.size());
    });
}

AttachedVirtualModule::~AttachedVirtualModule() {
    // The module_ reset that follows stops the module's thread.
    service_->SetOutputPeer(outputIndex_, nullptr); // waits for a delivery to the module
    module_.reset();
}

// Each side's work can give the other new work: an answer fed to the service, a delivery queued on
// the module; hence the alternating waits and a last wait for the service.
void AttachedVirtualModule::WaitIdle() {
    for (int round = 0; round < 3; ++round) {
        service_->WaitIdle();
        module_->WaitIdle();
    }
    service_->WaitIdle();
}

// The module sits on the in-memory side, joined with RtMidi's ports of apiName into one service.
VirtualModuleSetup MakeServiceWithVirtualModule(const std::string &apiName,
                                                VirtualModuleOptions options) {
    auto local = std::make_shared<InMemoryMidiService>();
    VirtualModuleSetup setup;
    setup.module = std::make_unique<AttachedVirtualModule>(local, options);
    setup.service =
        std::make_shared<CompositeMidiService>(std::make_shared<RtMidiService>(apiName), local);
    return setup;
}

} // namespace tw
