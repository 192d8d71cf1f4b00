#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "AudioPathRig.h"
#include "platform/Clock.h"
#include "support/PinnedEngineKernels.h"
#include "processor/PluginProcessorSeam.h"

using namespace audiotest;

// Every processing path renders a fixed programme as the engine rendered it
// before its transcendental functions went through the vector kernels: within
// -120 dBFS of each sample and 0.01 dB of each meter reading, with the vector
// kernels and with the scalar ones. The reference is rendered afresh with a
// pinned copy of the former functions, and the hashes below pin that reference
// to the former output bit for bit. A change that alters output on purpose
// updates the hashes of the scenarios it affects in the same commit and says why.
namespace
{
    constexpr double sampleBound = 1.0e-6; // -120 dBFS
    constexpr double meterBoundDb = 0.01;

    using Settings = std::vector<std::pair<const juce::String*, float>>;

    // A setting handed to the second section alone, at the start of a chunk
    // (chunk 0: right after preparation). The processor always hands both
    // sections the same settings; these make the two detectors part ways, so
    // anything the sections share must split and, where they meet again, stay
    // apart until their states agree.
    struct SectionTwoMove
    {
        int chunk;
        SubProcessor::SubProcessorParams param;
        float value;
    };

    struct Scenario
    {
        const char* name;
        bool mono;
        bool keyed; // a separate signal on the side-chain input
        double rate;
        int blockSize;
        bool floatHost;
        Settings settings; // before preparation
        Settings automation; // moved at the start of the third chunk
        std::uint64_t outputHash;
        std::uint64_t meterHash;
        std::vector<SectionTwoMove> sectionTwoMoves {};
        bool square = false; // a full-scale square, then silence into denormal tails
    };

    // FNV-1a over the bit patterns of the values.
    struct Hash
    {
        void add (double value) noexcept
        {
            std::uint64_t bits;
            std::memcpy (&bits, &value, sizeof bits);

            for (int byte = 0; byte < 8; ++byte)
            {
                h ^= (bits >> (8 * byte)) & 0xffu;
                h *= 0x100000001b3ull;
            }
        }

        std::uint64_t h = 0xcbf29ce484222325ull;
    };

    // A second of programme: noise and a tone under a swell from nothing to
    // well over the thresholds, a quiet stretch, silence, then loud again, so
    // every follower attacks, releases and decays to rest.
    Signal programme (int numChannels, int numSamples, std::int64_t seed)
    {
        auto signal = noise (numChannels, numSamples, 1.0, seed);

        for (size_t c = 0; c < signal.size(); ++c)
        {
            for (size_t i = 0; i < signal[c].size(); ++i)
            {
                const auto t = (double) i / (double) numSamples;
                const auto tone = std::sin (0.031 * (double) i + (double) c);
                const auto swell = t < 0.3 ? t / 0.3 * 1.4 : t < 0.5 ? 0.05
                                                         : t < 0.65  ? 0.0
                                                                     : 0.9;
                signal[c][i] = swell * (0.6 * tone + 0.4 * signal[c][i]);
            }
        }

        return signal;
    }

    // A 100 Hz square at full scale for 0.4 s, then silence for the followers,
    // filters and saturators to decay through denormal levels.
    Signal squareThenSilence (int numChannels, int numSamples, double rate)
    {
        Signal signal ((size_t) numChannels, std::vector<double> ((size_t) numSamples));
        const auto period = rate / 100.0;

        for (auto& channel : signal)
            for (int i = 0; i < (int) (0.4 * rate) && i < numSamples; ++i)
                channel[(size_t) i] = std::fmod ((double) i, period) < period / 2.0 ? 1.0 : -1.0;

        return signal;
    }

    std::atomic<std::uint32_t> clockMs { 100000 };

    struct Rendering
    {
        std::vector<double> samples, meters;
        std::uint64_t outputHash = 0, meterHash = 0;
    };

    Rendering render (const Scenario& s)
    {
        const auto layout = s.mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        AudioPathRig rig (layout, layout);

        // The drift clock moves only between chunks, so the drifts fire at the
        // same samples however the chain is computed.
        clockMs = 100000;
        platform::setMillisecondCounterForTesting ([] { return clockMs.load(); });

        for (const auto& [id, value] : s.settings)
            rig.set (*id, value);

        rig.prepare (s.rate, s.blockSize);

        const auto numChannels = s.mono ? 1 : 2;
        const auto total = (int) s.rate;
        const auto input = s.square ? squareThenSilence (numChannels, total, s.rate) : programme (numChannels, total, 20);
        const auto key = s.keyed ? programme (numChannels, total, 31) : Signal {};
        const auto chunk = s.blockSize * juce::jmax (1, 8192 / s.blockSize);

        auto& p = rig.processor();
        Rendering result;
        Hash output, meters;

        const auto addSample = [&] (double value) {
            output.add (value);
            result.samples.push_back (value);
        };

        const auto addMeter = [&] (double value) {
            meters.add (value);
            result.meters.push_back (value);
        };

        for (int start = 0, index = 0; start < total; start += chunk, ++index)
        {
            if (index == 2)
                for (const auto& [id, value] : s.automation)
                    rig.set (*id, value);

            for (const auto& move : s.sectionTwoMoves)
                if (move.chunk == index)
                    p.subProcessor2.parameterChanged (move.param, move.value);

            const auto length = juce::jmin (chunk, total - start);
            const auto slice = [&] (const Signal& whole) {
                Signal part;

                for (const auto& channel : whole)
                    part.emplace_back (channel.begin() + start, channel.begin() + start + length);

                return part;
            };

            const auto out = rig.run (slice (input), s.blockSize, s.floatHost, slice (key));

            for (const auto& channel : out)
                for (auto sample : channel)
                    addSample (sample);

            for (auto* section : { &p.subProcessor1, &p.subProcessor2 })
            {
                addMeter (section->getGainReductionLeft());
                addMeter (section->getGainReductionRight());
                addMeter (section->getGainReductionMean());
                addMeter (section->compressor->gainReductionDb.getCurrentValue());
            }

            addMeter (p.outputGrSmoother.getCurrentValue());
            addMeter (PluginProcessorSeam::outputLimiter (p)->getGainReductionDb());
            addMeter (PluginProcessorSeam::outputClipper (p)->gainReductionDb.getCurrentValue());

            for (int c = 0; c < 2; ++c)
            {
                addMeter (p.inputPeakLevels[(size_t) c].getCurrentValue());
                addMeter (p.outputPeakLevels[(size_t) c].getCurrentValue());
                addMeter (p.inputRms[c].load());
                addMeter (p.outputRms[c].load());
            }

            clockMs += 50;
        }

        result.outputHash = output.h;
        result.meterHash = meters.h;
        return result;
    }

    const std::vector<Scenario>& scenarios()
    {
        static const std::vector<Scenario> table {
            { "defaults", false, false, 48000.0, 512, true, {}, {}, 0x04d5d8d23aac7fdbull, 0x08550d5bb7db156cull },
            { "OS SW, OS Type 0", false, false, 48000.0, 512, true, { { &pOSBtn, 1.0f }, { &pOSTypeSldr, 0.0f } }, {}, 0x085bdd3291886653ull, 0x6161306bbcc516e5ull },
            { "OS SW, OS Type 1", false, false, 48000.0, 512, true, { { &pOSBtn, 1.0f }, { &pOSTypeSldr, 1.0f } }, {}, 0x085bdd3291886653ull, 0x6161306bbcc516e5ull },
            { "look-ahead", false, false, 48000.0, 512, true, { { &pLookAheadBtn, 1.0f } }, {}, 0xa897f0dda2b0b350ull, 0x9a41fd09065941fcull },
            { "Soul", false, false, 48000.0, 512, true, { { &pSoulBtn, 1.0f } }, {}, 0xf78244c4b1af0316ull, 0x44029a9a67693961ull },
            { "Soul with OS Type 0", false, false, 48000.0, 512, true, { { &pSoulBtn, 1.0f }, { &pOSBtn, 1.0f }, { &pOSTypeSldr, 0.0f } }, {}, 0x7a549ea015f31115ull, 0x51b927a4504cafdbull },
            { "Soul with OS Type 1 and OverDrive", false, false, 48000.0, 512, true, { { &pSoulBtn, 1.0f }, { &pOSBtn, 1.0f }, { &pOSTypeSldr, 1.0f }, { &pODSldr, 60.0f } }, {}, 0xf06b0dd903ebdbe0ull, 0xdf42c85dfc7eee50ull },
            { "44.1 kHz blocks of 64: clipper, knee, Hammer 1", false, false, 44100.0, 64, false, { { &pBWLimiterModeSldr, 2.0f }, { &pClipperKneeSldr, 2.5f }, { &pKneeSldr, 3.0f }, { &pHammerSldr, 1.0f }, { &pThresholdSldr, -30.0f }, { &pRatioSldr, 5.0f } }, {}, 0x6af1afa8ca29133bull, 0x4fc8cf5bba7eebfcull },
            { "96 kHz blocks of 2048: mix, bias, gains, phase", false, false, 96000.0, 2048, false, { { &pMixSldr, 30.0f }, { &pBiasSldr, 6.0f }, { &pTxInSldr, 3.0f }, { &pTrimOutSldr, -2.0f }, { &pMakeupSldr, 4.0f }, { &pPhaseBtn, 1.0f } }, {}, 0x5e9a0c1c33195e06ull, 0x0256c876859757b6ull },
            { "mono", true, false, 48000.0, 256, true, {}, {}, 0xc30aaf538ef89fe7ull, 0x4f336f10487b4a45ull },
            { "mono with Soul, OS Type 0 and look-ahead", true, false, 48000.0, 256, false, { { &pSoulBtn, 1.0f }, { &pOSBtn, 1.0f }, { &pOSTypeSldr, 0.0f }, { &pLookAheadBtn, 1.0f } }, {}, 0xd5db418249be866bull, 0x24caad9402e73deeull },
            { "side-chain key, Sc/HPF, Dynamics, partial link", false, true, 48000.0, 512, true, { { &pSCBtn, 1.0f }, { &pScHpfFreq, 4.0f }, { &pDynamicsSldr, 60.0f }, { &pLinkSldr, 50.0f }, { &pLinkStepContBtn, 0.0f }, { &pScHpfFeelBtn, 0.0f }, { &pRatioFeelBtn, 0.0f } }, {}, 0xa8627ff265b43e38ull, 0x6a7c0cee35517484ull },
            { "88.2 kHz blocks of 100: Hammer 2, limiter off, Sub, no hiss", false, false, 88200.0, 100, false, { { &pHammerSldr, 2.0f }, { &pBWLimiterModeSldr, 0.0f }, { &pSubBtn, 1.0f }, { &pHWBtn, 0.0f }, { &pPSISldr, 5.0f }, { &pAttackSldr, 30.0f }, { &pReleaseSldr, 400.0f }, { &pStepContBtn, 0.0f } }, {}, 0x31dd2862c9890da6ull, 0x4c3b1734f8fd8aafull },
            { "look-ahead with OS Type 1 and a low limiter threshold", false, false, 44100.0, 1024, true, { { &pLookAheadBtn, 1.0f }, { &pOSBtn, 1.0f }, { &pOSTypeSldr, 1.0f }, { &pBWLimiterThrSldr, -6.0f }, { &pBWLimiterRlsSldr, 8.0f } }, {}, 0x5fe01b9b3a6fc6acull, 0x224cb8dcb1becf58ull },
            { "controls moved while playing", false, false, 48000.0, 512, true, {}, { { &pThresholdSldr, -35.0f }, { &pRatioSldr, 6.0f }, { &pScHpfFreq, 7.0f }, { &pKneeSldr, 4.0f }, { &pSoulBtn, 1.0f }, { &pOSBtn, 1.0f }, { &pBWLimiterThrSldr, -3.0f }, { &pLinkSldr, 20.0f } }, 0xd60790477f651fe7ull, 0xaa5016497512f4b0ull },
            { "side-chain key, OverDrive, second section on its own side-chain filter", false, true, 48000.0, 512, true, { { &pSCBtn, 1.0f }, { &pODSldr, 50.0f }, { &pScHpfFreq, 3.0f } }, {}, 0x53e37f2f5c5c6f3full, 0x734be23c8315e151ull, { { 0, SubProcessor::ScHpf, 6.0f } } },
            { "side-chain key, OverDrive, second section's attack apart for two chunks", false, true, 48000.0, 512, true, { { &pSCBtn, 1.0f }, { &pODSldr, 50.0f }, { &pThresholdSldr, -25.0f } }, {}, 0xb2caa7ca70830140ull, 0xc33458a33d55aabdull, { { 1, SubProcessor::Attack, 1.0f }, { 3, SubProcessor::Attack, 6.85408f } } },
            { "OverDrive, second section's Dynamics and link apart, then back", false, false, 48000.0, 512, true, { { &pODSldr, 80.0f }, { &pDynamicsSldr, 50.0f }, { &pLinkSldr, 60.0f }, { &pLinkStepContBtn, 0.0f } }, {}, 0x6f6fd967b4a2f8deull, 0x8664baf9a4d52ed8ull, { { 1, SubProcessor::Dynamics, -2.0f }, { 1, SubProcessor::Link, 10.0f }, { 3, SubProcessor::Dynamics, -10.0f }, { 3, SubProcessor::Link, 60.0f } } },
            { "OverDrive brought in while playing", false, false, 48000.0, 512, true, {}, { { &pODSldr, 60.0f } }, 0x0e1589522434c444ull, 0x1019f8ef53e7eac8ull },
            { "full-scale square into silence", false, false, 48000.0, 512, true, {}, {}, 0xa75a4b35cfc4213dull, 0xee1414b8a1bea4e0ull, {}, true },
            { "full-scale square into silence: Soul, OS Type 1, clipper, OverDrive", false, false, 44100.0, 256, false, { { &pSoulBtn, 1.0f }, { &pOSBtn, 1.0f }, { &pOSTypeSldr, 1.0f }, { &pBWLimiterModeSldr, 2.0f }, { &pODSldr, 40.0f } }, {}, 0xcc7f51237ae51655ull, 0x65c30bcbe3a7a31aull, {}, true },
        };

        return table;
    }

    // The largest difference of two renderings' samples and of their meter
    // readings (all in dB).
    struct Differences
    {
        double sample = 0.0, meterDb = 0.0;
    };

    Differences compare (const Rendering& a, const Rendering& b)
    {
        Differences d;

        for (size_t i = 0; i < a.samples.size(); ++i)
            d.sample = std::max (d.sample, std::abs (a.samples[i] - b.samples[i]));

        for (size_t i = 0; i < a.meters.size(); ++i)
            if (a.meters[i] != b.meters[i]) // equal infinities too
                d.meterDb = std::max (d.meterDb, std::isnan (a.meters[i] - b.meters[i]) ? HUGE_VAL : std::abs (a.meters[i] - b.meters[i]));

        return d;
    }

    std::string scenarioName (const testing::TestParamInfo<size_t>& info)
    {
        std::string name;

        for (const char* c = scenarios()[info.param].name; *c != 0; ++c)
            name += std::isalnum ((unsigned char) *c) ? *c : '_';

        return name;
    }

    class NullTest : public testing::TestWithParam<size_t>
    {
    };
}

TEST_P (NullTest, EveryPathRendersWithinTheBoundsOfItsFormerSamplesAndMeterReadings)
{
    const auto& s = scenarios()[GetParam()];

    Rendering reference;
    {
        testsupport::ScopedEngineKernels former (testsupport::pinnedEngineKernels());
        reference = render (s);
    }

    EXPECT_EQ (reference.outputHash, s.outputHash) << "output hash now 0x" << std::hex << reference.outputHash;
    EXPECT_EQ (reference.meterHash, s.meterHash) << "meter hash now 0x" << std::hex << reference.meterHash;

    // The wide form is the default where the processor has it.
    for (const auto* kernels : { &EngineKernels::wideVector(), &EngineKernels::vector(), &EngineKernels::scalar() })
    {
        const auto form = kernels == &EngineKernels::scalar() ? "scalar" : kernels == &EngineKernels::vector() ? "vector"
                                                                                                               : "wide vector";
        SCOPED_TRACE (form);
        testsupport::ScopedEngineKernels chosen (*kernels);
        const auto rendering = render (s);

        ASSERT_EQ (rendering.samples.size(), reference.samples.size());
        ASSERT_EQ (rendering.meters.size(), reference.meters.size());

        const auto d = compare (rendering, reference);
        EXPECT_LE (d.sample, sampleBound);
        EXPECT_LE (d.meterDb, meterBoundDb);
        std::printf ("%s, %s: worst sample %.1f dBFS, worst meter %.2g dB\n", s.name, form,
                     d.sample > 0.0 ? 20.0 * std::log10 (d.sample) : -HUGE_VAL, d.meterDb);
    }
}

INSTANTIATE_TEST_SUITE_P (Scenarios, NullTest, testing::Range ((size_t) 0, scenarios().size()), scenarioName);

TEST (NullTests, RenderingTwiceGivesTheSameSamples)
{
    // Guards the check itself: unseeded randomness or a running clock would
    // make every stored hash and every comparison meaningless.
    const auto& s = scenarios()[6];
    const auto first = render (s);
    const auto second = render (s);
    EXPECT_EQ (first.samples, second.samples);
    EXPECT_EQ (first.meters, second.meters);
}
