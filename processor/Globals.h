/*
 * Holds the host-parameter identifier strings, the stepped-control tables and the lookup that
 * turns a value into a table index. Each stepped control pairs a label table with a point table of
 * the same length, so an index found in one names the matching entry in the other. nearestIndex
 * finds the entry closest to any finite value, and linkStepIndex applies it to truncated link
 * values against linksArray; that index then picks the text from linkLabelArray.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

// Host-parameter identifiers, in host order. These strings are stored in every
// host project and preset file: they never change.
// clang-format off
inline const juce::String pInfoDump          { "tq_r46_infodump_btn" };
// Renaming a variable is harmless, but changing its string loses the value in saved projects.
// Several strings differ from their variable's wording, such as pBiasSldr stored under a txgain
// string, so match saved data by the string.
inline const juce::String pBypassBtn         { "tq_r46_bypass_btn" };
inline const juce::String pPhaseBtn          { "tq_r46_phaseflip_btn" };
inline const juce::String pOSBtn             { "tq_r46_os_btn" };
inline const juce::String pOSTypeSldr        { "tq_r46_ostype_sldr" };
inline const juce::String pSCBtn             { "tq_r46_sc_btn" };
inline const juce::String pLookAheadBtn      { "tq_r46_lookahead_btn" };
inline const juce::String pRatioFeelBtn      { "tq_r46_ratiofeel_btn" };
inline const juce::String pScHpfFeelBtn      { "tq_r46_schpffeel_btn" };
inline const juce::String pODSldr            { "tq_r46_overdrive_sldr" };
inline const juce::String pThresholdSldr     { "tq_r46_threshold_sldr" };
inline const juce::String pAttackSldr        { "tq_r46_attack_sldr" };
inline const juce::String pReleaseSldr       { "tq_r46_release_sldr" };
inline const juce::String pKneeSldr          { "tq_r46_knee_sldr" };
inline const juce::String pRatioSldr         { "tq_r46_ratio_sldr" };
inline const juce::String pDynamicsSldr      { "tq_r46_limiter_sldr" };
inline const juce::String pTxInSldr          { "tq_r46_input_sldr" };
inline const juce::String pTrimOutSldr       { "tq_r46_trimout_sldr" };
inline const juce::String pBiasSldr          { "tq_r46_txgain_sldr" };
inline const juce::String pMixSldr           { "tq_r46_mix_sldr" };
inline const juce::String pMakeupSldr        { "tq_r46_cleanout_sldr" };
inline const juce::String pScHpfFreq         { "tq_r46_schpf_freq_sldr" };
inline const juce::String pPSISldr           { "tq_r46_psi_sldr" };
inline const juce::String pLinkSldr          { "tq_r46_link_sldr" };
inline const juce::String pLinkStepContBtn   { "tq_r508_linkstepcont_btn" };
inline const juce::String pSoulBtn           { "tq_r46_soul_btn" };
inline const juce::String pBWLimiterModeSldr { "tq_r46_bwlimitermode_sldr" };
inline const juce::String pBWLimiterThrSldr  { "tq_r46_bwlimiterthr_sldr" };
inline const juce::String pBWLimiterRlsSldr  { "tq_r46_bwlimiterrls_sldr" };
inline const juce::String pHWBtn             { "tq_r508_hiss_btn" };
inline const juce::String pHammerSldr        { "tq_r508_hammer_sldr" };
inline const juce::String pStepContBtn       { "tq_r508_stepcont_btn" };
inline const juce::String pSubBtn            { "tq_r508_sub_btn" };
inline const juce::String pClipperKneeSldr   { "tq_r46_clpknee_sldr" };
inline const juce::String pGRMeter           { "tq_r46_gainreduction_val" };
// clang-format on

namespace Globals
{
    /** What calculateLevel measures over a channel of a block. */
    enum class LevelType
    {
        // The values are given explicitly, so adding a member does not renumber rms or peak.
        rms = 0,
        peak = 2
    };

    // Stepped-control tables. A label table holds what a control shows; the
    // point table of the same control holds what the processing uses.
    inline const juce::Array<juce::String> ratioLabelPointsArray { "1.5", "2.5", "4", "7", "10", "20", "40" };
    // Matched by index with ratioLabelPointsArray: index 2 shows "4" while the processing uses
    // 4.23606.
    inline const juce::Array<float> ratioPointsArray { 1.618033f, 2.61803f, 4.23606f, 6.85408f, 11.0901f, 22.1802f, 35.888f };
    // A second point table over the same seven ratio labels; index 0 here is 2.157377 against
    // 1.618033 in ratioPointsArray.
    inline const juce::Array<float> ratioFeelPointsArray { 2.157377f, 3.23606f, 4.854099f, 6.472132f, 12.9442f, 25.888f, 51.776f };

    // Sixteen entries, matched by index with attackLabelPointsArray: index 8 applies 11.0901 and
    // shows 11.
    inline const juce::Array<float> attackPointsArray { 1.618033f, 2.157377f, 2.61803f, 3.23606f, 4.23606f, 4.854099f, 6.472132f, 6.85408f,
                                                        11.0901f, 12.9442f, 22.1802f, 25.888f, 35.888f, 51.776f, 83.774f, 135.55f };
    inline const juce::Array<float> attackLabelPointsArray { 1.5f, 2.0f, 2.5f, 3.0f, 4.0f, 5.0f, 6.5f, 7.0f,
                                                             11.0f, 13.0f, 22.0f, 26.0f, 36.0f, 51.0f, 85.0f, 135.0f };

    // Twenty-two entries, matched by index with releaseLabelPointsArray; a label can stray from
    // its point, as index 19 applies 929.0826 but shows 1000.
    inline const juce::Array<float> releasePointsArray { 1.618033f, 2.157377f, 2.61803f, 3.23606f, 4.23606f, 4.854099f, 6.472132f, 6.85408f,
                                                         11.0901f, 12.9442f, 22.1802f, 25.888f, 35.888f, 51.776f, 83.7753f, 135.5513f,
                                                         219.3266f, 354.8779f, 574.2046f, 929.0826f, 1503.2872f, 2432.3699f };
    inline const juce::Array<float> releaseLabelPointsArray { 1.5f, 2.0f, 2.5f, 3.0f, 4.0f, 5.0f, 6.5f, 7.0f, 11.0f, 13.0f, 22.0f,
                                                              26.0f, 36.0f, 51.0f, 85.0f, 135.0f, 220.0f, 355.0f, 575.0f, 1000.0f,
                                                              1500.0f, 2430.0f };

    // Entry 0 is 0 in both point tables and in the label table, and the text for value 0 is OFF.
    inline const juce::Array<float> sideChainHpfPointsArray { 0.0f, 11.7488f, 19.035f, 30.757f, 49.75f, 65.148f, 80.575f, 130.24f, 214.63f, 346.68f };
    inline const juce::Array<float> sideChainHpfFeelPointsArray { 0.0f, 12.706f, 20.49f, 25.34f, 53.63f, 70.229f, 86.777f, 140.409f, 231.369f, 373.696f };
    inline const juce::Array<int> sideChainHpfLabelPointsArray { 0, 10, 20, 30, 50, 70, 80, 130, 220, 350 };

    inline const juce::Array<float> kneePointsArray { 0.0f, 1.112f, 2.912f, 4.712f, 7.625f };
    inline const juce::Array<float> kneeLabelArray { 0.0f, 1.1f, 3.0f, 5.0f, 7.0f };

    // Labels and applied links differ, so step boundaries lie midway between linksArray entries: a
    // link of 29 is 8.05 from 37.05 and 8.598 from 20.40198, so it takes step 2 and reads 40,
    // though 20 is the nearer label.
    inline const juce::Array<float> linkLabelArray { 0.0f, 20.0f, 40.0f, 60.0f, 80.0f, 100.0f };
    inline const juce::Array<float> linksArray { 0.0f, 20.40198f, 37.05f, 59.95f, 82.848f, 97.0f };

    // One step value per ratio entry and per knee entry: seven and five.
    inline const juce::Array<float> ratioStepValues { 0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f };
    inline const juce::Array<float> kneeStepValues { 0.0f, 1.0f, 2.0f, 3.0f, 4.0f };

    /** Index of the entry nearest to value; of equally near entries the first wins.
        However far beyond the table a finite value lies, its nearest entry is
        found: a typed 200000 Hz is the top frequency, not the first entry. */
    template <typename Table>
    int nearestIndex (const Table& table, float value) noexcept
    {
        // Starting at infinity lets the first finite distance win; with an empty table or a NaN
        // value no distance is smaller, so 0 comes back.
        float bestDistance = std::numeric_limits<float>::infinity();
        int best = 0;

        for (int i = 0; i < table.size(); ++i)
        {
            // The cast lets int tables such as sideChainHpfLabelPointsArray be searched with a
            // float value.
            const auto distance = std::abs ((float) table.getUnchecked (i) - value);

            // The strict comparison keeps the earlier of equal distances: 10 against
            // linkLabelArray is 10 from both 0 and 20 and yields index 0.
            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = i;
            }
        }

        return best;
    }

    /** The step of linksArray that a "link" value applies while its steps are
        on; linkLabelArray at the same index names it. */
    inline int linkStepIndex (float value) noexcept
    {
        // Truncation moves the boundary: 48.6 is nearer 59.95 than 37.05, but truncated to 48 it
        // falls below the midpoint 48.5, so it gives step 2, not 3.
        return nearestIndex (linksArray, std::trunc (value));
    }
}
