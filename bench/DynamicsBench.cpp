/*
 * Times each dynamics processor, and the oversampler in three modes, over the shared stereo block
 * harness, all fed the same hot programme; each figure is the per_frame counter.
 */
#include "BlockBench.h"

#include "dsp/MClipper.h"
#include "dsp/MCompressor.h"
#include "dsp/MLimiter.h"
#include "dsp/M_OS.h"
#include "dsp/R33.h"

using namespace blockbench;

namespace
{
    // Hot enough that the limiter and clipper work on every block.
    template <typename Process>
    void runBlocks (benchmark::State& state, Process&& process)
    {
        // Qualified so it reaches blockbench's version rather than this overload. With amplitude
        // 1.4 and the swell at sin(0.0021 × 511) ≈ 0.88, peaks approach about 1.23 by the block's
        // end, above the −1 dB (≈0.89) settings below.
        blockbench::runBlocks (state, programme (1.4, 0.013, 0.0021), std::forward<Process> (process));
    }
}

static void BM_MCompressor (benchmark::State& state)
{
    MCompressor<double> comp ("noID");
    comp.prepare (setup);
    comp.setThreshold (-12.0);
    comp.setRatio (4.0);
    comp.setKnee (6.0);

    runBlocks (state, [&] (juce::AudioBuffer<double>& buffer) {
        juce::dsp::AudioBlock<double> block (buffer);
        comp.process (juce::dsp::ProcessContextReplacing<double> (block));
    });
}
BENCHMARK (BM_MCompressor);

static void BM_MLimiter (benchmark::State& state)
{
    MLimiter<double> limiter;
    limiter.thresholdDb = -1.0;
    limiter.prepare (setup);

    runBlocks (state, [&] (juce::AudioBuffer<double>& buffer) {
        juce::dsp::AudioBlock<double> block (buffer);
        limiter.process (juce::dsp::ProcessContextReplacing<double> (block));
    });
}
BENCHMARK (BM_MLimiter);

static void BM_MClipper (benchmark::State& state)
{
    MClipper clipper;
    clipper.prepare (rate);
    clipper.ceilingDb = -1.0;
    clipper.kneeDb = 3.0;

    runBlocks (state, [&] (juce::AudioBuffer<double>& buffer) {
        juce::dsp::AudioBlock<double> block (buffer);
        clipper.process (block);
        // Steps gainReductionDb on by one block's worth of samples inside the timed loop, so that
        // work is timed with the clipper.
        clipper.gainReductionDb.skip (blockSize);
    });
}
BENCHMARK (BM_MClipper);

static void BM_R33 (benchmark::State& state)
{
    R33 eq;
    eq.prepare (setup);
    eq.parameterChanged (R33::peakFrequency, 130.0f);
    eq.parameterChanged (R33::peakGainDb, 2.0f);
    eq.parameterChanged (R33::detectorThreshold, -20.0f);
    eq.parameterChanged (R33::detectorRatio, 3.0f);
    eq.parameterChanged (R33::detectorLowPass, 400.0f);
    eq.parameterChanged (R33::detectorHighPass, 60.0f);
    juce::AudioBuffer<double> sideChain (2, blockSize);

    runBlocks (state, [&] (juce::AudioBuffer<double>& buffer) {
        // The side chain is the programme itself, copied on every iteration and timed along with
        // the process.
        for (int ch = 0; ch < 2; ++ch)
            sideChain.copyFrom (ch, 0, buffer, ch, 0, blockSize);

        eq.process (buffer, sideChain);
    });
}
BENCHMARK (BM_R33);

static void BM_M_OS (benchmark::State& state)
{
    M_OS os;
    os.enabled = true;
    os.mode = (int) state.range (0);
    os.prepareOS (setup);

    runBlocks (state, [&] (juce::AudioBuffer<double>& buffer) {
        // The inner process only keeps the block's pointer from being optimised away, so the time
        // is os.process's own work around it.
        os.process (buffer, [] (juce::dsp::AudioBlock<double>& block) { benchmark::DoNotOptimize (block.getChannelPointer (0)); });
    });
}
BENCHMARK (BM_M_OS)->ArgName ("mode")->Arg (0)->Arg (1)->Arg (2);
