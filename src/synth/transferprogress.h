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

// The time left is estimated from the dumps received so far: the mean time each has taken
// since the transfer began, for each dump still to come, less the time since the last one.
// Before the first dump, each is taken to need a dump time on a cable.
class TTransferProgress {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // The transfer begins now (its request has gone out). Without a clock the steady clock is
    // read.
    explicit TTransferProgress(int total, Clock clock = {});

    // One more dump has come (or one more step of the transfer is done).
    void DumpReceived();

    int Received() const { return received_; }
    int Total() const { return total_; }
    bool Finished() const { return received_ >= total_; }

    // "Patch n of 64": n is the dump under way, the last one once all have come.
    std::string PatchText() const;
    std::chrono::milliseconds TimeLeft() const;
    // "about 12 s left", "less than 1 s left"; "" once all have come.
    std::string TimeLeftText() const;

  private:
    std::chrono::steady_clock::time_point Now() const;

    Clock clock_;
    int total_;
    int received_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_;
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
