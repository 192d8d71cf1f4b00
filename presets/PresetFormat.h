#pragma once

#include <juce_core/juce_core.h>

// Names of the preset file and of the state's extra entries. Every saved
// project and preset holds them: they never change.
namespace Globals
{
    // clang-format off
    inline const juce::String PresetExtention         { ".R46Preset" };
    inline const juce::String PluginNameInPresetFile  { "R46" };
    inline const juce::String ProjectName             { "R46 Tarnwell" };
    inline const juce::String PluginFolderName        { "R46 Tarnwell" };
    inline const int NumOfCharsToDrop                 { PresetExtention.length() };
    inline const juce::String pEXTRATree              { "EXTRA" };
    // clang-format on

    // Extra entries of the plug-in state.
    // clang-format off
    inline const juce::String pVersion       { "tq_r46_version" };
    inline const juce::String pPresetIndex   { "tq_r46_presetindex" };
    inline const juce::String pRedDotState   { "tq_r46_reddotstate" };
    inline const juce::String pWindowHeight  { "tq_r46_height" };
    inline const juce::String pWindowWidth   { "tq_r46_width" };
    inline const juce::String pThemeBtn      { "tq_r46_theme_btn" };
    inline const juce::String pThemeOpt      { "tq_r46_globaltheme_opt" };
    static const juce::String pPresetName    { "tq_r46_presetname" };
    static const juce::String pIOMeterMode   { "tq_r46_iometermode_btn" };
    static const juce::String pEasyBtn       { "tq_r508_easy_btn" };
    // clang-format on
}
