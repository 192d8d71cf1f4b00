#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <vector>

namespace testsignal
{
    inline juce::dsp::ProcessSpec specAt (double rate, int channels = 2)
    {
        return { rate, 512, (juce::uint32) channels };
    }

    /** Every sample of every channel at one value. */
    inline juce::AudioBuffer<double> constantBlock (int channels, int samples, double value)
    {
        juce::AudioBuffer<double> buffer (channels, samples);

        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, samples);

        return buffer;
    }

    inline bool allFinite (const juce::AudioBuffer<double>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return false;

        return true;
    }

    /** The same channels and samples, bit for bit. */
    inline bool sameBits (const juce::AudioBuffer<double>& a, const juce::AudioBuffer<double>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (double) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }

    /** Seeded white noise, louder on the left than on the right. */
    inline juce::AudioBuffer<double> stereoNoise (int length, int seed)
    {
        juce::AudioBuffer<double> buffer (2, length);
        juce::Random random (seed);

        for (int i = 0; i < length; ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, (ch == 0 ? 0.9 : 0.4) * (random.nextDouble() * 2.0 - 1.0));

        return buffer;
    }

    inline void fill (juce::AudioBuffer<double>& buffer, const std::function<double (int channel, int index)>& f)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, f (ch, i));
    }

    /** Steady-state gain of a mono process at one frequency: settles for
        settleSamples, then correlates a whole number of cycles with the input.
        The process is fed a block at a time.
    */
    inline double measureGain (const std::function<void (juce::AudioBuffer<double>&)>& process,
                               double frequency, double sampleRate, int blockSize = 512)
    {
        const int settleSamples = (int) sampleRate;
        const int measureSamples = (int) sampleRate; // a whole number of cycles for whole-hertz frequencies
        const double w = 2.0 * juce::MathConstants<double>::pi * frequency / sampleRate;

        juce::AudioBuffer<double> block (1, blockSize);
        std::complex<double> correlation;
        int position = 0;

        while (position < settleSamples + measureSamples)
        {
            for (int i = 0; i < blockSize; ++i)
                block.setSample (0, i, std::cos (w * (position + i)));

            process (block);

            for (int i = 0; i < blockSize && position + i < settleSamples + measureSamples; ++i)
                if (position + i >= settleSamples)
                    correlation += block.getSample (0, i) * std::polar (1.0, -w * (position + i));

            position += blockSize;
        }

        // At DC and at Nyquist the input has no quadrature part to share the energy with.
        const bool realOnly = frequency == 0.0 || std::abs (frequency - sampleRate / 2.0) < 1.0e-9;
        return std::abs (correlation) * (realOnly ? 1.0 : 2.0) / measureSamples;
    }
}
