// Following a transfer of many dumps (the download of all RAM patches, the fetch of the
// missing ones, the sends of a rename): which patch is under way and how long the rest will
// take, and which slots a download left empty.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tw {

class TSysExMemory;

// One 670-byte dump on a MIDI cable: 31250 bit/s, 10 bits a byte.
inline constexpr std::chrono::microseconds kDumpCableTime{214400};

// What the steps of a transfer are: patches stored (a download, the missing patches), or
// steps of another kind (one send per output port).
enum class TProgressKind { Steps, Patches };

// The time left is estimated from the dumps received so far: the mean time each has taken
// since the transfer began, for each dump still to come, less the time since the last one.
// Before the first dump, each is taken to need a dump time on a cable (or the guess given).
class TTransferProgress {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // The transfer begins now (its request has gone out). Without a clock the steady clock is
    // read. Before the first step each is taken to need `firstGuess`.
    explicit TTransferProgress(int total, Clock clock = {},
                               TProgressKind kind = TProgressKind::Steps,
                               std::chrono::microseconds firstGuess = kDumpCableTime);

    // One more dump has come (or one more step of the transfer is done).
    void DumpReceived();
    // One more dump has come and was stored as patch `patchNr`: the text names it, as the
    // patch tree highlights it.
    void PatchStored(int patchNr);

    int Received() const { return received_; }
    int Total() const { return total_; }
    bool Finished() const { return received_ >= total_; }

    // A transfer of patches: "Patch 6 loaded", the last patch stored (the patch tree highlights
    // it), or "0 of 64 patches" before the first. Other steps: "Patch n of 3", n the step under
    // way, the last one once all are done.
    std::string PatchText() const;
    // The last patch stored; -1 before the first.
    int LastPatch() const { return lastPatch_; }
    std::chrono::milliseconds TimeLeft() const;
    // "about 12 s left", "less than 1 s left"; "" once all have come.
    std::string TimeLeftText() const;

  private:
    std::chrono::steady_clock::time_point Now() const;

    Clock clock_;
    TProgressKind kind_;
    std::chrono::microseconds firstGuess_;
    int total_;
    int received_ = 0;
    int lastPatch_ = -1;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_;
};

// Waiting for a module that may still be sending (the rest of a bank after a cancelled
// download) to fall silent: the wait ends once nothing has come for `silenceMs`, or after
// `capMs` in all, should the module never stop. Time passes only as the waiter says it has.
class TSilenceWait {
  public:
    TSilenceWait(int silenceMs, int capMs) : silenceMs_(silenceMs), capMs_(capMs) {}
    // This much time has passed.
    void Waited(int ms);
    // Something has come from the module: the silence starts again.
    void Heard() { silentMs_ = 0; }
    bool Done() const { return silentMs_ >= silenceMs_ || waitedMs_ >= capMs_; }
    // How long to wait next, at most `sliceMs`: never beyond the end of the silence.
    int NextSliceMs(int sliceMs) const;
    int WaitedMs() const { return waitedMs_; }

  private:
    int silenceMs_;
    int capMs_;
    int silentMs_ = 0;
    int waitedMs_ = 0;
};

// The RAM presets whose slots hold no dump, in order: what "Load missing patches" fetches one
// by one after a download that ended with empty slots.
std::vector<uint8_t> MissingPatches(const TSysExMemory &store);

// The message when the fetch of the missing patches stops at one that did not come.
std::string MissingPatchStopText(int patchNr, int stillMissing);

// Patch numbers in order as runs: "3, 7, 41-63"; two in a row are a run ("8-9"). "" for none.
std::string PatchRangesText(const std::vector<uint8_t> &patches);
// What a download that ended with empty slots brought: "41 of 64 patches received; missing:
// 41-63".
std::string DownloadMissingText(const TSysExMemory &store);

} // namespace tw
