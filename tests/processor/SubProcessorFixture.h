#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/Clock.h"
#include "processor/SubProcessor.h"
#include "dsp/SignalTestUtils.h"

namespace sectiontest
{
    constexpr double sampleRate = 48000.0;
    constexpr int sectionBlockSize = 512;

    // A clock that only moves when a test moves it, so drifts fire exactly
    // when a test wants them to.
    struct ManualClock
    {
        ManualClock()
        {
            now() = 1000000;
            platform::setMillisecondCounterForTesting ([] { return now(); });
        }
        ~ManualClock() { platform::setMillisecondCounterForTesting ({}); }

        static std::uint32_t& now()
        {
            static std::uint32_t value = 0;
            return value;
        }

        void advance (std::uint32_t ms) { now() += ms; }
    };

    /** One section on a context of its own, seeded, prepared for stereo at 48 kHz. */
    struct Section
    {
        explicit Section (const juce::String& name = "processor1", int index = 0)
            : section (context, name)
        {
            section.sectionIndex = index;
            section.driftSource.setSeed (1234);
        }

        // The bands draw their drift at preparation from the thread's band
        // generator; seeding it here gives every section the same bands.
        void prepare (int channels = 2, int maxBlock = sectionBlockSize)
        {
            RIZ5500<double>::getDriftRandom().setSeed (99);
            context.setSampleRate (sampleRate);
            section.prepareToPlay ({ sampleRate, (juce::uint32) maxBlock, (juce::uint32) channels });
        }

        void set (SubProcessor::SubProcessorParams which, float value) { section.parameterChanged (which, value); }

        stk::Stk context;
        SubProcessor section;
    };

    inline juce::AudioBuffer<double> sine (int channels, int samples, double hz, double amplitude, int offset = 0)
    {
        juce::AudioBuffer<double> buffer (channels, samples);

        for (int c = 0; c < channels; ++c)
            for (int s = 0; s < samples; ++s)
                buffer.setSample (c, s, amplitude * std::sin (juce::MathConstants<double>::twoPi * hz * (s + offset) / sampleRate));

        return buffer;
    }

    inline juce::AudioBuffer<double> constant (int channels, int samples, double value)
    {
        juce::AudioBuffer<double> buffer (channels, samples);

        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, samples);

        return buffer;
    }

    inline bool identical (const juce::AudioBuffer<double>& a, const juce::AudioBuffer<double>& b)
    {
        return testsignal::sameBits (a, b);
    }
}
