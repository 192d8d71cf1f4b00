/*
 * Each benchmark times one DSP unit block by block: it configures the unit, prepares it with the
 * shared setup, then hands blockbench's runner a lambda that processes one buffer in place. The
 * local runBlocks only adds the material, so each unit gets the same input from programme with the
 * same arguments.
 */
#include <juce_events/juce_events.h>

#include "BlockBench.h"

#include "dsp/MSIIR.h"
#include "dsp/MasterGain.h"
#include "dsp/MixUtil.h"
#include "dsp/R752.h"
#include "dsp/RIZ5500.h"

using namespace blockbench;

namespace
{
    juce::AudioBuffer<double> material()
    {
        return programme (0.9, 0.017, 0.0023);
    }

    template <typename Process>
    void runBlocks (benchmark::State& state, Process&& process)
    {
        blockbench::runBlocks (state, material(), std::forward<Process> (process));
    }

    void MSIIR_Peak (benchmark::State& state)
    {
        MSIIR filter (MSIIR::peak);
        // Both entries of each array are set, so the two channels get the same 800 Hz peak.
        filter.frequency[0] = filter.frequency[1] = 800.0f;
        filter.gain[0] = filter.gain[1] = 1.5f;
        filter.prepare (setup);

        // Recomputed every block, as the drifting peaks and dynamic equalisers do.
        runBlocks (state, [&] (auto& b) {
            filter.updateCoefficients();
            filter.process (b);
        });
    }
    BENCHMARK (MSIIR_Peak);

    void R_752_Curve (benchmark::State& state)
    {
        stk::Stk context;
        context.setSampleRate (rate);
        R_752 sat (context);
        sat.prepare (setup);
        sat.setDCBlockerFc (20.0f);
        // The benchmark's argument picks the mode; 0 and 1 are the two runs registered below,
        // labelled after the loop.
        sat.setSatMode ((int) state.range (0));
        sat.setVolume (0.5f);

        runBlocks (state, [&] (auto& b) {
            for (int ch = 0; ch < 2; ++ch)
            {
                auto* samples = b.getWritePointer (ch);

                for (int i = 0; i < blockSize; ++i)
                    (sat.*sat.render) (samples[i], ch);
            }
        });

        state.SetLabel (state.range (0) == 0 ? "clip cascade" : "stage cascade");
    }
    BENCHMARK (R_752_Curve)->Arg (0)->Arg (1);

    void RIZ5500_Bell (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI messageThread; // the band owns a drift timer
        RIZ5500<double> band ("TXTR");
        band.prepare (setup);
        band.setCutoffFrequency (18.0);
        band.setResonance (1.41);
        band.baseGain = 1.377;
        band.driftAmount = 1.6;
        // The drift callback runs once by hand before timing, rather than waiting for the timer to
        // fire.
        band.timerCallback (band.timerId);

        runBlocks (state, [&] (auto& b) {
            for (int ch = 0; ch < 2; ++ch)
            {
                auto* samples = b.getWritePointer (ch);

                for (int i = 0; i < blockSize; ++i)
                    samples[i] = band.processSample (ch, samples[i]);
            }

            band.snapToZero();
        });
    }
    BENCHMARK (RIZ5500_Bell);

    void MasterGain_Ramp (benchmark::State& state)
    {
        MasterGain gain;
        bool up = false;

        // A new target every block, so every block ramps.
        runBlocks (state, [&] (auto& b) {
            // Because up starts false, the targets go 1.2, 0.8, 1.2, and so on.
            gain.targetGain = (up = ! up) ? 1.2 : 0.8;
            gain.process (b);
        });
    }
    BENCHMARK (MasterGain_Ramp);

    void DSPMixer_Mix (benchmark::State& state)
    {
        DSPMixer mixer;
        mixer.prepare (setup);
        mixer.setWetMixProportion (0.7);
        // Built once before the loop, so the dry input to every mix is the same unaltered
        // material.
        const auto dry = material();

        runBlocks (state, [&] (auto& b) { mixer.mix (dry, b); });
    }
    BENCHMARK (DSPMixer_Mix);
}
