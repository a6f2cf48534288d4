/*
 * Tests the table of the two devices chosen by index, and the texts built from the program's
 * title, version and build date.
 */
#include "synth/devices.h"

#include <gtest/gtest.h>

#include <string>

#include "synth/sysex.h"

namespace tw {
namespace {

// DeviceByIndex returns null for any index outside 0 and 1.
TEST(Devices, WhatTheDeviceChoiceDecides) {
    const DeviceInfo *synth = DeviceByIndex(0);
    ASSERT_NE(synth, nullptr);
    EXPECT_EQ(synth->index, 0);
    EXPECT_STREQ(synth->name, "Synth");
    EXPECT_STREQ(synth->familyID, "0209");
    EXPECT_STREQ(synth->romTableFile, "PeaveySpectrumSynthPatches.dbf");
    EXPECT_EQ(synth->noteOffset, 0);
    EXPECT_STREQ(synth->architectureCaption, "Peavey Spectrum Synth  architecture");
    EXPECT_STREQ(synth->pictureResource, "SYNTH");
    EXPECT_EQ(synth->waveshapeMax, 123);

    const DeviceInfo *bass = DeviceByIndex(1);
    ASSERT_NE(bass, nullptr);
    EXPECT_EQ(bass->index, 1);
    EXPECT_STREQ(bass->name, "Bass II");
    EXPECT_STREQ(bass->familyID, "020E");
    EXPECT_STREQ(bass->romTableFile, "PeaveySpectrumBass2Patches.dbf");
    EXPECT_EQ(bass->noteOffset, 12);
    EXPECT_STREQ(bass->architectureCaption, "Peavey Spectrum Bass II  architecture");
    EXPECT_STREQ(bass->pictureResource, "BASSII");
    EXPECT_EQ(bass->waveshapeMax, 77);

    EXPECT_EQ(DeviceByIndex(-1), nullptr);
    EXPECT_EQ(DeviceByIndex(2), nullptr);
}

// The name FamilyName gives for each family ID must match the device's name in the table.
TEST(Devices, HeaderCheckNamesEachDeviceAsTheDeviceBoxDoes) {
    for (int i = 0; i < DeviceCount; ++i)
        EXPECT_EQ(FamilyName(DeviceByIndex(i)->familyID), DeviceByIndex(i)->name);
}

TEST(AppTexts, TitleVersionAndBuildDate) {
    EXPECT_STREQ(kAppTitle, "Tonewright");
    EXPECT_STREQ(kVersion, "V 1.00");
    EXPECT_STREQ(kBuildDate, "2021/01/17");
    // The build date text is kBuildDate with its slashes turned into dashes. The program name text
    // ends in two spaces, which the window caption fills with that date text.
    EXPECT_EQ(BuildDateText(), "2021-01-17");
    EXPECT_EQ(ProgramNameText(), "Tonewright  V 1.00  ");
    EXPECT_EQ(WindowCaptionText(), "Tonewright  V 1.00  2021-01-17");
}

} // namespace
} // namespace tw
