/*
 * Round-trip tests for the publish options kept in two files. Values written by
 * CAppSettings::SaveConfig and CProgramState::WriteFile are read back with LoadConfig and
 * ReadFile, then ApplyProgramPublishSettings copies both objects into a CPublishSettings.
 * StoreProgramPublishSettings goes the other way: it fills the config and state objects from a
 * CPublishSettings, and only then are the objects saved. Each test builds its settings folder on a
 * fresh CTempDir.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "publish/PublishSettings.h"
#include "settings/AppSettings.h"
#include "settings/ProgramState.h"
#include "settings/PublishOptions.h"
#include "settings/SettingsFolder.h"
#include "tests/support/TempDir.h"

namespace {

// The values a publish takes from "config.txt" and the program state file, read back from the
// files as the program writes them; absent files leave the publisher's defaults.
TEST(PublishOptions, ConfigAndStateFilesReachThePublishSettings) {
    CTempDir dir;
    // The folder's path is the temporary directory, so the config and state files written below go
    // there.
    const CSettingsFolder folder("", nullptr, dir.Path().string());
    CAppSettings written;
    // Seven and 50 differ from the defaults checked further down (0 and 200), so a value that was
    // not read back from the file would fail the test.
    written.m_nNoiseFilter = 7;
    written.m_nZoomPanRate = 50;
    ASSERT_TRUE(written.SaveConfig(folder.Path()));
    CProgramState state;
    // Both flags are the opposite of their defaults (off and on), for the same reason.
    state.m_bControlsOverDemo = 1;
    state.m_bZoomBeforeFrame = 0;
    ASSERT_TRUE(state.WriteFile(folder.File(CProgramState::kFileName)));

    CAppSettings config;
    ASSERT_TRUE(config.LoadConfig(folder));
    CProgramState read;
    ASSERT_TRUE(read.ReadFile(folder.File(CProgramState::kFileName)));
    CPublishSettings settings;
    ApplyProgramPublishSettings(config, read, settings);
    EXPECT_EQ(settings.m_nNoiseFilter, 7u);
    EXPECT_EQ(settings.m_nZoomPanRate, 50);
    EXPECT_TRUE(settings.m_bControlsOverDemo);
    EXPECT_FALSE(settings.m_bZoomBeforeFrame);

    CPublishSettings defaults;
    // Default-constructed objects that were never loaded give these values: controls-over-demo
    // off, zoom-before-frame on, a zoom-pan rate of 200 and a noise filter of 0.
    ApplyProgramPublishSettings(CAppSettings(), CProgramState(), defaults);
    EXPECT_FALSE(defaults.m_bControlsOverDemo);
    EXPECT_TRUE(defaults.m_bZoomBeforeFrame);
    EXPECT_EQ(defaults.m_nZoomPanRate, 200);
    EXPECT_EQ(defaults.m_nNoiseFilter, 0u);
}

// What the options dialog changed goes back to the files it came from.
TEST(PublishOptions, StoredValuesAreReadBackFromTheFiles) {
    CTempDir dir;
    const CSettingsFolder folder("", nullptr, dir.Path().string());
    CPublishSettings changed;
    changed.m_bControlsOverDemo = true;
    changed.m_bZoomBeforeFrame = false;
    changed.m_nNoiseFilter = 12;
    changed.m_nZoomPanRate = 80;
    changed.m_bContinuePlaying = true;
    changed.m_bSecureLoad = true;
    // The trailing slash is part of the value and must come back unchanged at the comparison
    // below.
    changed.m_strTempFolder = dir.Path().string() + "/";
    CAppSettings config;
    CProgramState state;
    // Storing must happen before SaveConfig and WriteFile, because those calls write whatever the
    // two objects hold.
    StoreProgramPublishSettings(changed, config, state);
    ASSERT_TRUE(config.SaveConfig(folder.Path()));
    ASSERT_TRUE(state.WriteFile(folder.File(CProgramState::kFileName)));

    CAppSettings readConfig;
    ASSERT_TRUE(readConfig.LoadConfig(folder));
    CProgramState readState;
    ASSERT_TRUE(readState.ReadFile(folder.File(CProgramState::kFileName)));
    CPublishSettings read;
    ApplyProgramPublishSettings(readConfig, readState, read);
    EXPECT_TRUE(read.m_bControlsOverDemo);
    EXPECT_FALSE(read.m_bZoomBeforeFrame);
    EXPECT_EQ(read.m_nNoiseFilter, 12u);
    EXPECT_EQ(read.m_nZoomPanRate, 80);
    EXPECT_TRUE(read.m_bContinuePlaying);
    EXPECT_TRUE(read.m_bSecureLoad);
    EXPECT_EQ(read.m_strTempFolder, changed.m_strTempFolder);
}

}  // namespace
