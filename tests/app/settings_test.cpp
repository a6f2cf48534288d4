// The settings kept between runs (restored, reset, the first detection asking the remembered
// output first) and the window's place on screens of several sizes.

#include <QComboBox>
#include <QDir>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>

#include "app/screenfit.h"
#include "app/settings.h"
#include "app/widgets/shellviews.h"
#include "windowfixture.h"

namespace {

class SettingsTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        service->SetRecording(true);
    }
    // A new process on the same settings: new port objects on a new service.
    void Restart() {
        window.reset();
        module.reset();
        tw::ResetMidiForTests();
        service = std::make_shared<tw::InMemoryMidiService>();
        service->SetRecording(true);
    }
    void AttachBass(uint8_t channel) {
        tw::VirtualModuleOptions options;
        options.deviceIndex = 1;
        options.channel = channel;
        module = std::make_unique<tw::AttachedVirtualModule>(service, options);
    }
    TMainForm &OpenWith(const TSettingsValues &stored) {
        WriteSettings(Settings(), stored);
        TMainForm &w = Open();
        WaitForDetection();
        return w;
    }
    // The window's frame as placed: its place and size with the frame it was placed with.
    QRect Frame(const TMainForm &w) const { return {w.pos(), w.size().grownBy(kAssumedFrame)}; }
};

TEST_F(SettingsTest, ValuesOutOfRangeOrMissingReadAsTheDefaults) {
    EXPECT_EQ(ReadSettings(Settings()), TSettingsValues{});
    TSettingsValues kept;
    kept.DeviceIndex = 1;
    kept.MidiChannel = 15;
    kept.InputPort = QStringLiteral("Module In");
    kept.OutputPort = QStringLiteral("Module Out");
    kept.WindowPos = QPoint(-20, 7);
    kept.FileFolder = QStringLiteral("/home/u/patches");
    kept.LoadFolder = QStringLiteral("/home/u/patches/leads");
    WriteSettings(Settings(), kept);
    EXPECT_EQ(ReadSettings(Settings()), kept);

    Settings().setValue(QStringLiteral("device"), 2);
    Settings().setValue(QStringLiteral("midiChannel"), 16);
    EXPECT_EQ(ReadSettings(Settings()).DeviceIndex, 0);
    EXPECT_EQ(ReadSettings(Settings()).MidiChannel, 0);
    Settings().setValue(QStringLiteral("midiChannel"), QStringLiteral("five"));
    EXPECT_EQ(ReadSettings(Settings()).MidiChannel, 0);
}

TEST_F(SettingsTest, ANewRunStartsWhereTheLastLeftOffAndAsksOnlyTheModulesOutput) {
    service->AddOutputPort("Interface Out");
    AttachBass(4);
    service->AddOutputPort("Other Out");
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("leads")));
    const QString leads = folder.filePath(QStringLiteral("leads"));
    {
        TMainForm &w = Open();
        WaitForDetection();
        EXPECT_LT(w.State().DetectedOutPort, 0) << "a Bass II on channel 5 is no Synth on 1";
        w.TopStrip().ComboBoxDevice->setCurrentIndex(1);
        emit w.TopStrip().ComboBoxDevice->activated(1);
        WaitForDetection();
        w.TopStrip().SpinEdit_MIDIchannel->setValue(5);
        w.MidiSettingsPage().ButtonDetectMIDIconnection->click();
        WaitForDetection();
        ASSERT_EQ(w.State().DetectedOutPort, module->OutputIndex());
        w.FilePage().FolderTree->setCurrentIndex(w.FilePage().FolderTree->NodeOf(leads));
        ASSERT_EQ(w.FilePage().SyxFileList->Directory(), leads);
        w.move(kLargeScreen.topLeft() + QPoint(40, 30));
        w.close();
    }

    // The ports come in another order this time: the output is known by its name.
    Restart();
    service->AddOutputPort("Other Out");
    service->AddOutputPort("Interface Out");
    AttachBass(4);
    TMainForm &w = Open();
    Deliver();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.TopStrip().ComboBoxDevice->currentIndex(), 1);
    EXPECT_EQ(w.State().FamilyID, "020E");
    EXPECT_EQ(w.TopStrip().SpinEdit_MIDIchannel->value(), 5);
    EXPECT_EQ(w.State().MidiChannel, 4);
    EXPECT_EQ(w.State().DetectedOutPort, module->OutputIndex());
    EXPECT_EQ(w.State().DetectedInPort, module->InputIndex());
    EXPECT_TRUE(service->Sent(0).empty());
    EXPECT_TRUE(service->Sent(1).empty());
    EXPECT_EQ(service->Sent(module->OutputIndex()).size(), 1u);
    EXPECT_EQ(w.Timers().TimerTimeout->Interval(), 75 + 100 + 250) << "one output's timeout";
    EXPECT_EQ(w.pos(), kLargeScreen.topLeft() + QPoint(40, 30));
    EXPECT_EQ(w.FilePage().FolderTree->SelectedPath(), leads);
    EXPECT_EQ(w.FilePage().SyxFileList->Directory(), leads);
    WaitForDetection();
    EXPECT_TRUE(service->Sent(0).empty()) << "the timeout after the answer asks no one else";
}

TEST_F(SettingsTest, ARememberedOutputThatDoesNotAnswerIsFollowedByEveryOutput) {
    service->AddOutputPort("Interface Out");
    AttachModule(0);
    TSettingsValues stored;
    stored.OutputPort = QStringLiteral("Interface Out");
    WriteSettings(Settings(), stored);
    TMainForm &w = Open();
    Deliver();
    QCoreApplication::processEvents();
    EXPECT_EQ(service->Sent(0).size(), 1u);
    EXPECT_TRUE(service->Sent(module->OutputIndex()).empty());
    WaitForDetection(); // the first round's timeout, which starts the second round
    WaitForDetection();
    EXPECT_EQ(service->Sent(0).size(), 2u);
    EXPECT_EQ(service->Sent(module->OutputIndex()).size(), 1u);
    EXPECT_EQ(w.State().DetectedOutPort, module->OutputIndex());
    w.close();
    EXPECT_EQ(ReadSettings(Settings()).OutputPort,
              QString::fromStdString(tw::MidiOutput().DeviceList()[1]));
}

TEST_F(SettingsTest, AModuleNotFoundKeepsTheRememberedPortsAndResetForgetsEverything) {
    service->AddOutputPort("Silent Out");
    TSettingsValues stored;
    stored.DeviceIndex = 1;
    stored.MidiChannel = 6;
    stored.InputPort = QStringLiteral("Module In");
    stored.OutputPort = QStringLiteral("Module Out");
    stored.WindowPos = kLargeScreen.topLeft() + QPoint(10, 10);
    OpenWith(stored).close();
    const TSettingsValues after = ReadSettings(Settings());
    EXPECT_EQ(after.InputPort, stored.InputPort);
    EXPECT_EQ(after.OutputPort, stored.OutputPort);
    EXPECT_EQ(after.DeviceIndex, 1);
    EXPECT_EQ(after.MidiChannel, 6);

    Restart();
    service->AddOutputPort("Silent Out");
    tw::SetMidiService(service);
    TMainFormOptions options;
    options.Dialogs = &dialogs;
    options.ProgramFolder = folder.path();
    options.Settings = &Settings();
    options.ResetSettings = true;
    window = std::make_unique<TMainForm>(options);
    EXPECT_TRUE(Settings().allKeys().isEmpty());
    window->show();
    WaitForDetection();
    EXPECT_EQ(window->TopStrip().ComboBoxDevice->currentIndex(), 0);
    EXPECT_EQ(window->State().FamilyID, "0209");
    EXPECT_EQ(window->State().MidiChannel, 0);
    EXPECT_EQ(window->pos(), QPoint(550, 0)) << "the designed place, top edge at 0";
    EXPECT_EQ(window->Settings().FileFolder(), folder.path());
}

TEST(WindowPlacement, InsideTheAvailableAreaCentredWhenItDoesNotFit) {
    const QRect fullHd(0, 0, 1920, 1050); // a panel takes 30 pixels
    const QRect designed(550, 0, 1032, 848);
    struct Case {
        QRect wanted, available, placed;
    } cases[] = {
        {designed, fullHd, designed},
        {designed, QRect(0, 0, 1280, 1024), QRect(124, 88, 1032, 848)},
        {designed, QRect(0, 0, 1366, 768), QRect(167, 0, 1032, 768)},
        {designed, QRect(0, 0, 1024, 600), QRect(0, 0, 1024, 600)},
        // A second screen to the left, and the place of a screen no longer there.
        {QRect(-1500, 100, 1032, 848), QRect(-1920, 0, 1920, 1080), QRect(-1500, 100, 1032, 848)},
        {QRect(3000, 100, 1032, 848), fullHd, QRect(444, 101, 1032, 848)},
        {QRect(1000, 300, 1032, 848), fullHd, QRect(444, 101, 1032, 848)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PlaceWindow(c.wanted, c.available), c.placed) << c.available.width();
}

TEST_F(SettingsTest, OnASmallScreenTheContentScrollsAndTheWindowFitsOnALargeOneNothingChanges) {
    struct Case {
        QRect screen;
        bool scrolls;
    } cases[] = {{kLaptopScreen, true}, {kLargeScreen, false}, {kDesktopScreen, false}};
    for (const Case &c : cases) {
        Restart();
        TSettingsValues stored;
        stored.WindowPos = c.screen.topLeft() + QPoint(550, 0);
        TMainForm &w = OpenWith(stored);
        const QSize designed(1024, 792 + w.menuBar()->height());
        EXPECT_TRUE(c.screen.contains(Frame(w))) << c.screen.width();
        auto *scroll = qobject_cast<QScrollArea *>(w.centralWidget());
        EXPECT_EQ(scroll != nullptr, c.scrolls) << c.screen.width();
        if (scroll) {
            EXPECT_EQ(scroll->widget()->objectName(), QStringLiteral("MainFormClient"));
            EXPECT_EQ(scroll->widget()->size(), QSize(1024, 792));
            EXPECT_EQ(Frame(w).height(), c.screen.height());
            // Every part of the content can be scrolled into view.
            scroll->ensureWidgetVisible(w.BottomStrip().ButtonClose);
            EXPECT_TRUE(w.BottomStrip().ButtonClose->visibleRegion().isEmpty() == false);
        } else {
            EXPECT_EQ(w.centralWidget()->objectName(), QStringLiteral("MainFormClient"));
            EXPECT_EQ(w.size(), designed);
        }
    }
}

} // namespace
