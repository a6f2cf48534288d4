// The port objects over the in-memory service: lists, opening and closing, sends, delivery
// of received messages, SysEx text and the process-wide objects.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "midi/compositeservice.h"
#include "midi/inmemoryservice.h"
#include "midi/mididevices.h"
#include "midi/rtmidiservice.h"

namespace tw {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds a 670-byte SysEx message: 0xF0 first, 0xF7 last, the fixed head with `patch` at index 8,
// and 0x05 in every byte between. Different patch values give different dumps, so a test can tell
// which one arrived.
Bytes Dump(uint8_t patch) {
    Bytes d(670, 0x05);
    const uint8_t head[] = {0xF0, 0x00, 0x00, 0x1B, 0x02, 0x09, 0x00, 0x00, patch};
    std::copy(std::begin(head), std::end(head), d.begin());
    d.back() = 0xF7;
    return d;
}

// What the input's handlers saw, as they saw it.
struct Received {
    // One SysEx delivery as the handler saw it: the port index, a copy of the stream's bytes, and
    // the stream's position at the time of the call. A test can then check that delivery starts at
    // position zero.
    struct SysEx {
        int port;
        Bytes bytes;
        size_t position;
    };
    // Guards both vectors, because the handlers run on the service's delivering thread while the
    // test thread reads the vectors after WaitIdle.
    std::mutex lock;
    std::vector<SysEx> sysex;
    // Each short message as {port, status, data1, data2}. Data bytes the message lacks arrive as
    // 0, as the short-message test shows for {0xC0, 5} and {0xFE}.
    std::vector<std::array<int, 4>> shorts;

    // Replaces both handlers of `in`; each one copies what it gets under `lock`.
    void Attach(TMidiInput &in) {
        in.SetOnSysExMessage([this](int port, MemoryStream &s) {
            std::lock_guard<std::mutex> g(lock);
            sysex.push_back({port, s.Bytes(), s.Position()});
        });
        in.SetOnShortMessage([this](int port, uint8_t st, uint8_t d1, uint8_t d2) {
            std::lock_guard<std::mutex> g(lock);
            shorts.push_back({port, st, d1, d2});
        });
    }
};

// Three inputs "In 0" to "In 2" and three outputs "Out 0" to "Out 2". Recording is on, so
// Sent(index) reports what each output sent.
std::shared_ptr<InMemoryMidiService> ThreePortsEach() {
    auto svc = std::make_shared<InMemoryMidiService>();
    for (int i = 0; i < 3; ++i) {
        svc->AddInputPort("In " + std::to_string(i));
        svc->AddOutputPort("Out " + std::to_string(i));
    }
    svc->SetRecording(true);
    return svc;
}

// Member order matters: `in` and `out` are built from `svc`, which is declared before them. SetUp
// attaches the recorder before any port is opened.
class PortsTest : public ::testing::Test {
  protected:
    void SetUp() override { rx.Attach(in); }
    std::shared_ptr<InMemoryMidiService> svc = ThreePortsEach();
    TMidiInput in{svc};
    TMidiOutput out{svc};
    Received rx;
};

TEST(SysExText, ConvertsDigitPairsInEitherCaseWithBlanks) {
    Bytes b;
    // Twenty hex digits with no blanks become ten bytes, and the vector's earlier content is
    // replaced.
    SysExTextToStream("F000001B0209000105F7", b);
    EXPECT_EQ(b, (Bytes{0xF0, 0x00, 0x00, 0x1B, 0x02, 0x09, 0x00, 0x01, 0x05, 0xF7}));
    // 26 characters: the edit-buffer request in lower case with a blank between the pairs.
    SysExTextToStream("f0 00 00 1b 02 09 00 10 f7", b);
    EXPECT_EQ(b, (Bytes{0xF0, 0x00, 0x00, 0x1B, 0x02, 0x09, 0x00, 0x10, 0xF7}));
    // The stream already holds 3 bytes. After conversion Size is 10 and Position is 0, so the
    // earlier content is replaced and the stream is rewound for reading.
    MemoryStream s;
    s.Write(b.data(), 3);
    SysExTextToStream("F000001B020E0F013FF7", s);
    EXPECT_EQ(s.Size(), 10u);
    EXPECT_EQ(s.Position(), 0u);
    // Index 5 holds the sixth digit pair, 0E, so the bytes come from the new text and not from the
    // three written before.
    EXPECT_EQ(s.Bytes()[5], 0x0E);
}

TEST(SysExText, RaisesForCorruptedAndShortTexts) {
    struct Case {
        const char *text;
        const char *error;
    } cases[] = {
        {"F0 00 00 1B 02 09 00 01 05 F7", "SysEx string corrupted"}, // 29 characters
        {"F000001B020900010", "SysEx string corrupted"},             // 17 digits
        {"F000001B0209000G05F7", "SysEx string corrupted"},          // a G would have become 00
        {"F000001B02-9000105F7", "SysEx string corrupted"},
        {"F00000", "SysEx string too short"},
        {"", "SysEx string too short"},
    };
    // Each bad text must throw SysExTextError with the exact message, and the vector must keep its
    // {1, 2, 3}.
    for (const Case &c : cases) {
        Bytes b{1, 2, 3};
        try {
            SysExTextToStream(c.text, b);
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const SysExTextError &e) {
            EXPECT_STREQ(e.what(), c.error) << c.text;
            EXPECT_EQ(b, (Bytes{1, 2, 3})) << "the output is left alone on an error";
        }
    }
}

// With an empty service, the lists are empty and closing and sending on index 0 do nothing,
// leaving LastResult at kMidiOk. Only OpenPort reports a failure.
TEST(MidiPorts, NoDevicesMakesEveryCallHarmless) {
    auto svc = std::make_shared<InMemoryMidiService>();
    TMidiInput in(svc);
    TMidiOutput out(svc);
    EXPECT_TRUE(in.DeviceList().empty());
    EXPECT_TRUE(out.DeviceList().empty());
    in.CloseAllPorts();
    out.CloseAllPorts();
    out.SendShortMessage(0, 0x90, 60, 100);
    out.SendSysExText(0, "F000001B0209000105F7");
    out.SendAllSoundOff(0, 0);
    EXPECT_EQ(out.LastResult(), kMidiOk);
    EXPECT_FALSE(out.IsPortOpen(0));
    out.OpenPort(0);
    EXPECT_NE(out.LastResult(), kMidiOk);
    EXPECT_FALSE(out.IsPortOpen(0));
}

TEST_F(PortsTest, ListsFollowTheServiceAndIndexesOutsideThemAreClosed) {
    EXPECT_EQ(in.DeviceList(), (std::vector<std::string>{"In 0", "In 1", "In 2"}));
    EXPECT_EQ(out.DeviceList(), (std::vector<std::string>{"Out 0", "Out 1", "Out 2"}));
    // An index of -1, one past the end, or far out all count as closed. PortHandle gives kNoHandle
    // for them, and a send to them is ignored.
    for (int index : {-1, 3, 1000}) {
        EXPECT_FALSE(in.IsPortOpen(index));
        EXPECT_FALSE(out.IsPortOpen(index));
        EXPECT_EQ(out.PortHandle(index), kNoHandle);
        out.SendShortMessage(index, 0x90, 1, 2); // nothing happens, nothing is raised
    }
    in.OpenPort(3);
    EXPECT_NE(in.LastResult(), kMidiOk);
    EXPECT_FALSE(in.IsPortOpen(3));
}

// Runs the same sequence on the input and on the output, through their common base TMidiDevices.
TEST_F(PortsTest, OpeningTwiceKeepsTheHandleAndClosingTwiceClosesOnce) {
    for (TMidiDevices *ports :
         {static_cast<TMidiDevices *>(&in), static_cast<TMidiDevices *>(&out)}) {
        ports->OpenPort(2);
        MidiHandle first = ports->PortHandle(2);
        ASSERT_NE(first, kNoHandle);
        ports->OpenPort(2);
        EXPECT_EQ(ports->PortHandle(2), first);
        EXPECT_EQ(ports->LastResult(), kMidiOk);
        ports->ClosePort(2);
        EXPECT_FALSE(ports->IsPortOpen(2));
        EXPECT_EQ(ports->LastResult(), kMidiOk);
        ports->ClosePort(2); // a second close would have been refused by the service
        EXPECT_EQ(ports->LastResult(), kMidiOk);
        ports->OpenPort(2);
        EXPECT_NE(ports->PortHandle(2), first) << "a new opening gets a new handle";
    }
    // Each loop pass ends by reopening port 2, so both service ports are open here until
    // CloseAllPorts.
    EXPECT_TRUE(svc->IsInputOpen(2));
    EXPECT_TRUE(svc->IsOutputOpen(2));
    in.CloseAllPorts();
    out.CloseAllPorts();
    EXPECT_FALSE(svc->IsInputOpen(2));
    EXPECT_FALSE(svc->IsOutputOpen(2));
}

// The whole dump reaches the handler in one call with the stream at position 0. The port's SysEx
// buffer is empty once the handler has returned.
TEST_F(PortsTest, ADumpReachesTheHandlerOnceAtPositionZeroAndTheStreamIsEmptiedAfter) {
    in.OpenPort(1);
    svc->FeedInput(1, Dump(7));
    svc->WaitIdle();
    ASSERT_EQ(rx.sysex.size(), 1u);
    EXPECT_EQ(rx.sysex[0].port, 1);
    EXPECT_EQ(rx.sysex[0].position, 0u);
    EXPECT_EQ(rx.sysex[0].bytes, Dump(7));
    EXPECT_EQ(in.SysExBuffer(1).Stream.Size(), 0u);
    EXPECT_TRUE(rx.shorts.empty());
}

// 3000 bytes do not fit the buffer. The handler gets the first 2048 bytes, then the remaining 952,
// which end with the 0xF7.
TEST_F(PortsTest, AMessageLongerThanTheBufferArrivesInPiecesOf2048Bytes) {
    in.OpenPort(0);
    Bytes big(3000, 0x11);
    big.front() = 0xF0;
    big.back() = 0xF7;
    svc->FeedInput(0, big);
    svc->WaitIdle();
    ASSERT_EQ(rx.sysex.size(), 2u);
    EXPECT_EQ(rx.sysex[0].bytes, Bytes(big.begin(), big.begin() + 2048));
    EXPECT_EQ(rx.sysex[1].bytes, Bytes(big.begin() + 2048, big.end()));
}

// Messages fed to port 0, which is closed, and to port 2 after it closes are dropped. Only the
// three fed while port 2 was open arrive, and in order.
TEST_F(PortsTest, ShortMessagesCarryTheirPortAndNothingArrivesOnAClosedPort) {
    in.OpenPort(2);
    svc->FeedInput(2, {0x92, 60, 100});
    svc->FeedInput(2, {0xC0, 5});
    svc->FeedInput(2, {0xFE});
    svc->FeedInput(0, {0x90, 1, 1}); // port 0 is not open
    svc->WaitIdle();
    in.ClosePort(2);
    svc->FeedInput(2, {0x90, 2, 2});
    svc->FeedInput(2, Dump(1));
    svc->WaitIdle();
    EXPECT_EQ(rx.shorts, (std::vector<std::array<int, 4>>{
                             {2, 0x92, 60, 100}, {2, 0xC0, 5, 0}, {2, 0xFE, 0, 0}}));
    EXPECT_TRUE(rx.sysex.empty());
}

// Sends to the closed ports 0 and 2 are skipped without error. A bad SysEx text throws before
// anything is sent and leaves LastResult at kMidiOk.
TEST_F(PortsTest, SendsGoOutAsTheirBytesOnlyOnOpenPorts) {
    out.OpenPort(1);
    out.SendAllSoundOff(1, 3);
    out.SendSystemReset(1);
    out.SendShortMessage(1, 0xC0, 0x48, 0x99); // a program change has one data byte
    out.SendSysExText(1, "f0 00 00 1b 02 09 00 10 f7");
    out.SendSysExStream(1, Dump(3));
    out.SendShortMessage(0, 0x90, 60, 100); // closed
    out.SendSysExStream(2, Dump(4));        // closed
    EXPECT_THROW(out.SendSysExText(1, "F000001B020900010"), SysExTextError);
    EXPECT_EQ(out.LastResult(), kMidiOk);
    // SendAllSoundOff(1, 3) goes out as a control change on channel 3: status 0xB3, controller
    // 0x78, value 0. SendSystemReset goes out as the single byte 0xFF.
    EXPECT_EQ(svc->Sent(1),
              (std::vector<Bytes>{{0xB3, 0x78, 0x00},
                                  {0xFF},
                                  {0xC0, 0x48},
                                  {0xF0, 0x00, 0x00, 0x1B, 0x02, 0x09, 0x00, 0x10, 0xF7},
                                  Dump(3)}));
    EXPECT_TRUE(svc->Sent(0).empty());
    EXPECT_TRUE(svc->Sent(2).empty());
    // Only a refusal by the service changes LastResult. The refused message is not recorded, so
    // five entries remain.
    out.SendShortMessage(1, 0x40, 0, 0); // no status byte: refused by the service
    EXPECT_EQ(out.LastResult(), kMidiErrInvalidMessage);
    EXPECT_EQ(svc->Sent(1).size(), 5u);
}

// A service whose SysEx send takes its time, and which notices two sends on one port at once.
class SlowService : public InMemoryMidiService {
  public:
    // Counts the sends in progress. Enter raises `overlapped` when a second send starts before the
    // first has returned.
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    uint32_t SendShort(int index, uint8_t s, uint8_t d1, uint8_t d2) override {
        Enter();
        uint32_t r = InMemoryMidiService::SendShort(index, s, d1, d2);
        --inside;
        return r;
    }
    uint32_t SendSysEx(int index, const uint8_t *data, size_t size) override {
        Enter();
        // The delay widens the window in which a short message from the other thread could start
        // while this SysEx send is still inside.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        uint32_t r = InMemoryMidiService::SendSysEx(index, data, size);
        --inside;
        return r;
    }

  private:
    void Enter() {
        if (++inside > 1)
            overlapped = true;
    }
};

// One thread sends 400 short messages and this one sends 100 dumps, all to port 0. The output must
// not let two of its calls into the service on one port at once.
TEST(MidiPorts, SendsFromTwoThreadsToOnePortNeverOverlap) {
    auto svc = std::make_shared<SlowService>();
    svc->AddOutputPort("Module");
    TMidiOutput out(svc);
    out.OpenPort(0);
    std::thread thru([&] {
        for (int i = 0; i < 400; ++i)
            out.SendShortMessage(0, 0x90, 60, 100);
    });
    for (int i = 0; i < 100; ++i)
        out.SendSysExStream(0, Dump(static_cast<uint8_t>(i % 64)));
    thru.join();
    EXPECT_FALSE(svc->overlapped.load());
}

// The composite lists the platform's ports before the local ones. Joint input 2 maps to local
// input 0, joint output 1 to local output 0, and a message from local input 0 is delivered as
// joint port 2.
TEST(MidiPorts, CompositeListsPlatformPortsFirstAndMapsIndexesBothWays) {
    auto platform = std::make_shared<InMemoryMidiService>();
    platform->AddInputPort("Platform In 0");
    platform->AddInputPort("Platform In 1");
    platform->AddOutputPort("Platform Out 0");
    auto local = std::make_shared<InMemoryMidiService>();
    local->AddInputPort("Local In");
    local->AddOutputPort("Local Out");
    local->SetRecording(true);
    platform->SetRecording(true);
    auto composite = std::make_shared<CompositeMidiService>(platform, local);
    TMidiInput in(composite);
    TMidiOutput out(composite);
    Received rx;
    rx.Attach(in);
    EXPECT_EQ(in.DeviceList(),
              (std::vector<std::string>{"Platform In 0", "Platform In 1", "Local In"}));
    EXPECT_EQ(out.DeviceList(), (std::vector<std::string>{"Platform Out 0", "Local Out"}));
    in.OpenPort(2);
    out.OpenPort(1);
    out.OpenPort(0);
    EXPECT_TRUE(local->IsInputOpen(0));
    EXPECT_FALSE(platform->IsInputOpen(0));
    local->FeedInput(0, Dump(9));
    out.SendSystemReset(1);
    local->WaitIdle();
    ASSERT_EQ(rx.sysex.size(), 1u);
    EXPECT_EQ(rx.sysex[0].port, 2);
    EXPECT_EQ(local->Sent(0), (std::vector<Bytes>{{0xFF}}));
    EXPECT_TRUE(platform->Sent(0).empty());
    // Index 3 is past the three joint inputs, so the open fails.
    in.OpenPort(3);
    EXPECT_NE(in.LastResult(), kMidiOk);
}

// Ports that come and go: the entries of the ports that stay keep their index, their state and
// their handle; a gone port is closed and keeps an empty entry, a new one is added at the end,
// and a port that comes back gets its old entry, closed.
TEST_F(PortsTest, RescanFollowsPortsThatComeAndGoWithoutTouchingTheOthers) {
    in.OpenPort(0);
    in.OpenPort(1);
    out.OpenPort(0);
    out.OpenPort(1);
    // These handles are kept to check that the entries that stay are untouched by the rescan.
    const MidiHandle in0 = in.PortHandle(0);
    const MidiHandle out1 = out.PortHandle(1);
    // Rescan returns false when the service's lists have not changed.
    EXPECT_FALSE(in.Rescan()) << "nothing has changed";

    svc->RemoveInputPort(1);
    svc->RemoveOutputPort(0);
    EXPECT_EQ(svc->AddInputPort("In 3"), 3);
    EXPECT_EQ(svc->AddOutputPort("Out 3"), 3);
    // This message is fed to the removed port 1 before the rescan, and the service drops it. So
    // only the two later short messages appear.
    svc->FeedInput(1, {0x90, 60, 1}); // dropped: the port has gone
    EXPECT_TRUE(in.Rescan());
    EXPECT_TRUE(out.Rescan());
    // Removed ports keep their index with an empty name, and the new ports take index 3 at the
    // end.
    EXPECT_EQ(in.DeviceList(), (std::vector<std::string>{"In 0", "", "In 2", "In 3"}));
    EXPECT_EQ(out.DeviceList(), (std::vector<std::string>{"", "Out 1", "Out 2", "Out 3"}));
    EXPECT_EQ(in.PortHandle(0), in0);
    EXPECT_EQ(out.PortHandle(1), out1);
    EXPECT_FALSE(in.IsPortOpen(1));
    EXPECT_FALSE(out.IsPortOpen(0));
    // Opening an entry whose port has gone fails with kMidiErrPortGone and leaves the entry
    // closed.
    out.OpenPort(0);
    EXPECT_EQ(out.LastResult(), kMidiErrPortGone);
    EXPECT_FALSE(out.IsPortOpen(0));

    in.OpenPort(3);
    out.OpenPort(3);
    svc->FeedInput(0, {0x90, 60, 2});
    svc->FeedInput(3, {0x90, 60, 3});
    out.SendSystemReset(1);
    out.SendSystemReset(3);
    svc->WaitIdle();
    EXPECT_EQ(rx.shorts, (std::vector<std::array<int, 4>>{{0, 0x90, 60, 2}, {3, 0x90, 60, 3}}));
    EXPECT_EQ(svc->Sent(1), (std::vector<Bytes>{{0xFF}}));
    EXPECT_EQ(svc->Sent(3), (std::vector<Bytes>{{0xFF}}));

    // "In 1" added again gets its old index 1. After the rescan the entry has its name back but
    // stays closed until it is opened.
    EXPECT_EQ(svc->AddInputPort("In 1"), 1) << "a port that comes back gets its entry";
    EXPECT_TRUE(in.Rescan());
    EXPECT_EQ(in.PortName(1), "In 1");
    EXPECT_FALSE(in.IsPortOpen(1));
    in.OpenPort(1);
    EXPECT_TRUE(in.IsPortOpen(1));
}

// The list grows while the MIDI thread delivers on a port and another thread sends: neither
// may see a half-made entry (run under the thread sanitizer to see a race), and the list
// stops at the most entries the detection can name.
TEST_F(PortsTest, TheListGrowsWhileOtherThreadsUseItsPortsAndStopsAtItsLimit) {
    // Port 0 stays open on both objects while the list grows. The other thread sends, feeds, and
    // reads the last entry's name at the same time as each Rescan.
    in.OpenPort(0);
    out.OpenPort(0);
    std::atomic<bool> stop{false};
    std::thread sender([&] {
        while (!stop.load()) {
            out.SendShortMessage(0, 0xF8, 0, 0);
            svc->FeedInput(0, {0xFE});
            (void)in.PortName(in.Count() - 1);
        }
    });
    // Starts at 3, after the fixture's three ports, and goes five past kMaxMidiPorts. The last
    // adds exceed the limit, so Count stops at kMaxMidiPorts while the service holds more.
    for (int i = 3; i < kMaxMidiPorts + 5; ++i) {
        svc->AddInputPort("In " + std::to_string(i));
        svc->AddOutputPort("Out " + std::to_string(i));
        in.Rescan();
        out.Rescan();
    }
    stop = true;
    sender.join();
    svc->WaitIdle();
    EXPECT_EQ(in.Count(), kMaxMidiPorts);
    EXPECT_EQ(out.Count(), kMaxMidiPorts);
    EXPECT_EQ(in.PortName(kMaxMidiPorts - 1), "In " + std::to_string(kMaxMidiPorts - 1));
    EXPECT_TRUE(in.IsPortOpen(0));
    EXPECT_TRUE(out.IsPortOpen(0));
}

// A port the platform adds after the program's own ones goes to the end of the joint list:
// the program's own ports keep their indexes.
TEST(MidiPorts, CompositeAddsLaterPortsAtTheEndOfTheJointList) {
    // The platform's later ports take joint index 2, after the local ones. So the local output
    // keeps joint index 1 and stays open through the rescan, and the removed platform output keeps
    // index 0 with an empty name.
    auto platform = std::make_shared<InMemoryMidiService>();
    platform->AddOutputPort("Platform Out 0");
    platform->AddInputPort("Platform In 0");
    auto local = std::make_shared<InMemoryMidiService>();
    local->AddOutputPort("Local Out");
    local->AddInputPort("Local In");
    platform->SetRecording(true);
    local->SetRecording(true);
    auto composite = std::make_shared<CompositeMidiService>(platform, local);
    TMidiInput in(composite);
    TMidiOutput out(composite);
    Received rx;
    rx.Attach(in);
    out.OpenPort(1);
    in.OpenPort(1);

    platform->AddOutputPort("Platform Out 1");
    platform->AddInputPort("Platform In 1");
    platform->RemoveOutputPort(0);
    // The composite's joint list is rescanned before the port objects read it.
    composite->Rescan();
    EXPECT_TRUE(out.Rescan());
    EXPECT_TRUE(in.Rescan());
    EXPECT_EQ(out.DeviceList(), (std::vector<std::string>{"", "Local Out", "Platform Out 1"}));
    EXPECT_EQ(in.DeviceList(),
              (std::vector<std::string>{"Platform In 0", "Local In", "Platform In 1"}));
    EXPECT_TRUE(out.IsPortOpen(1));
    out.OpenPort(2);
    in.OpenPort(2);
    out.SendSystemReset(1);
    out.SendSystemReset(2);
    local->FeedInput(0, {0x90, 1, 1});
    platform->FeedInput(1, {0x90, 2, 2});
    local->WaitIdle();
    platform->WaitIdle();
    EXPECT_EQ(local->Sent(0), (std::vector<Bytes>{{0xFF}}));
    EXPECT_EQ(platform->Sent(1), (std::vector<Bytes>{{0xFF}}));
    // Takes the recorder's lock and sorts, because the two services deliver on their own threads
    // and the order between them is not fixed.
    std::lock_guard<std::mutex> g(rx.lock);
    std::sort(rx.shorts.begin(), rx.shorts.end());
    EXPECT_EQ(rx.shorts, (std::vector<std::array<int, 4>>{{1, 0x90, 1, 1}, {2, 0x90, 2, 2}}));
}

// RtMidi with an unknown API name does not start. The port objects then get empty lists, and the
// service returns failure codes for opens and sends.
TEST(MidiPorts, AServiceThatCannotStartGivesEmptyListsAndFailureCodes) {
    auto svc = std::make_shared<RtMidiService>("no-such-api");
    EXPECT_FALSE(svc->Started());
    TMidiInput in(svc);
    TMidiOutput out(svc);
    EXPECT_TRUE(in.DeviceList().empty());
    EXPECT_TRUE(out.DeviceList().empty());
    EXPECT_NE(svc->OpenOutput(0), kMidiOk);
    EXPECT_NE(svc->SendShort(0, 0x90, 1, 1), kMidiOk);
}

// The process-wide objects are made on first use, over the service set before. SetMidiService
// fails once they exist, and ResetMidiForTests closes their open ports and lets a new service be
// set.
TEST(MidiAccessors, OneObjectEachOnTheServiceChosenBeforeFirstUse) {
    ResetMidiForTests();
    auto svc = std::make_shared<InMemoryMidiService>();
    svc->AddInputPort("Virtual In");
    svc->AddOutputPort("Virtual Out");
    ASSERT_TRUE(SetMidiService(svc));
    TMidiInput &in = MidiInput();
    EXPECT_EQ(&in, &MidiInput());
    EXPECT_EQ(&MidiOutput(), &MidiOutput());
    EXPECT_EQ(in.DeviceList(), (std::vector<std::string>{"Virtual In"}));
    EXPECT_EQ(CurrentMidiService(), svc);
    EXPECT_FALSE(SetMidiService(std::make_shared<InMemoryMidiService>()))
        << "too late once the objects exist";
    MidiOutput().OpenPort(0);
    in.OpenPort(0);
    ResetMidiForTests();
    EXPECT_FALSE(svc->IsOutputOpen(0)) << "the reset closes what was open";
    EXPECT_FALSE(svc->IsInputOpen(0));
    auto other = std::make_shared<InMemoryMidiService>();
    ASSERT_TRUE(SetMidiService(other));
    // The objects made after the reset use the new service, which has no ports.
    EXPECT_TRUE(MidiInput().DeviceList().empty());
    ResetMidiForTests();
}

} // namespace
} // namespace tw
