/*
 * Tracks many-dump transfers and reports on what a download left behind. TTransferProgress counts
 * steps up to its total, stamping the start and the latest step with its clock, and estimates the
 * time left from the mean interval so far. TSilenceWait only adds up the time its caller reports.
 * MissingPatches lists the empty store slots, and PatchRangesText turns that list into the runs
 * that DownloadMissingText shows.
 */
#include "synth/transferprogress.h"

#include <algorithm>
#include <cmath>

#include "synth/sysexmemory.h"

namespace tw {

using std::chrono::duration_cast;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// A negative total becomes 0, so Finished() is true from the start.
TTransferProgress::TTransferProgress(int total, Clock clock, TProgressKind kind,
                                     std::chrono::microseconds firstGuess)
    : clock_(std::move(clock)), kind_(kind), firstGuess_(firstGuess), total_(std::max(total, 0)) {
    // Both stamps start equal, so before the first dump "time since the last" is the time since
    // the start.
    start_ = last_ = Now();
}

steady_clock::time_point TTransferProgress::Now() const {
    return clock_ ? clock_() : steady_clock::now();
}

void TTransferProgress::DumpReceived() {
    // Steps beyond the total are ignored: neither the count nor the last stamp moves, so the mean
    // stays as it was.
    if (received_ >= total_)
        return;
    ++received_;
    last_ = Now();
}

void TTransferProgress::PatchStored(int patchNr) {
    DumpReceived();
    lastPatch_ = patchNr;
}

std::string TTransferProgress::PatchText() const {
    if (lastPatch_ >= 0)
        return "Patch " + std::to_string(lastPatch_) + " loaded";
    if (kind_ == TProgressKind::Patches)
        return std::to_string(received_) + " of " + std::to_string(total_) + " patches";
    // Names the step under way, e.g. 1 of 3 done gives "Patch 2 of 3"; once all 3 are done min
    // keeps it at 3.
    const int underWay = std::min(received_ + 1, total_);
    return "Patch " + std::to_string(underWay) + " of " + std::to_string(total_);
}

milliseconds TTransferProgress::TimeLeft() const {
    if (Finished())
        return milliseconds(0);
    // Example: 4 dumps in 2000 ms give 500 ms each; with 60 still to come that is 30000 ms, less
    // the time since the last.
    const steady_clock::duration each = received_ == 0
                                            ? duration_cast<steady_clock::duration>(firstGuess_)
                                            : (last_ - start_) / received_;
    const steady_clock::duration left = each * (total_ - received_) - (Now() - last_);
    // A wait longer than the estimate would go negative; it is shown as zero.
    return std::max(milliseconds(0), duration_cast<milliseconds>(left));
}

std::string TTransferProgress::TimeLeftText() const {
    if (Finished())
        return {};
    const long long ms = TimeLeft().count();
    if (ms < 1000)
        return "less than 1 s left";
    // Rounded to the nearest second: 1499 ms gives "about 1 s", 1500 ms gives "about 2 s".
    return "about " + std::to_string(std::llround(static_cast<double>(ms) / 1000.0)) + " s left";
}

void TSilenceWait::Waited(int ms) {
    if (ms <= 0)
        return;
    silentMs_ += ms;
    waitedMs_ += ms;
}

int TSilenceWait::NextSliceMs(int sliceMs) const {
    // Example: silence 300, heard-nothing 250, slice 100 gives 50; the floor of 1 keeps each slice
    // positive even once Done().
    return std::max(1, std::min({sliceMs, silenceMs_ - silentMs_, capMs_ - waitedMs_}));
}

std::vector<uint8_t> MissingPatches(const TSysExMemory &store) {
    std::vector<uint8_t> missing;
    for (uint16_t i = 0; i < store.PatchCount(); ++i)
        if (!store.HasDump(i))
            missing.push_back(static_cast<uint8_t>(i));
    return missing;
}

std::string MissingPatchStopText(int patchNr, int stillMissing) {
    return "Patch " + std::to_string(patchNr) + " did not come from the module; " +
           std::to_string(stillMissing) +
           (stillMissing == 1 ? " patch is still missing" : " patches are still missing");
}

std::string PatchRangesText(const std::vector<uint8_t> &patches) {
    std::string text;
    for (std::size_t i = 0; i < patches.size();) {
        std::size_t last = i;
        // Extends the run while the next number is one more: {3, 4, 5, 9} gives "3-5, 9".
        while (last + 1 < patches.size() && patches[last + 1] == patches[last] + 1)
            ++last;
        text += (text.empty() ? "" : ", ") + std::to_string(patches[i]);
        if (last > i)
            text += "-" + std::to_string(patches[last]);
        i = last + 1;
    }
    return text;
}

std::string DownloadMissingText(const TSysExMemory &store) {
    const std::vector<uint8_t> missing = MissingPatches(store);
    const int total = store.PatchCount();
    const int received = total - static_cast<int>(missing.size());
    std::string text = std::to_string(received) + " of " + std::to_string(total) +
                       (total == 1 ? " patch" : " patches") + " received";
    if (!missing.empty())
        text += "; missing: " + PatchRangesText(missing);
    return text;
}

} // namespace tw
