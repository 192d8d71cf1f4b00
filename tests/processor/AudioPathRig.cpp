/*
 * Runs a PluginProcessor on a test bench whose output repeats from run to run. The constructor
 * installs a fixed millisecond clock, builds the processor with stereo main and side-chain inputs
 * and a main output, and seeds both sub-processors' drift sources. prepare seeds the bands' shared
 * drift random before preparing. run and runBypassed share one template, stream, which cuts the
 * input into blocks, copies main then side-chain channels in, calls the processor, and copies the
 * main channels back out as double. Free helpers build silence, impulses, sines and seeded noise,
 * and measure onset and RMS.
 */
#include "AudioPathRig.h"

#include <cmath>

#include "dsp/RIZ5500.h"
#include "platform/Clock.h"

namespace audiotest
{
    AudioPathRig::AudioPathRig (juce::AudioChannelSet main, juce::AudioChannelSet sideChain)
    {
        // A frozen clock keeps the slow equaliser drifts where the seeds put them.
        platform::setMillisecondCounterForTesting ([] { return (std::uint32_t) 100000; });

        // The processor is built after the clock override, so anything it reads from the clock
        // during construction sees the fixed value.
        instance = std::make_unique<PluginProcessor>();

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (main);
        layout.inputBuses.add (sideChain);
        layout.outputBuses.add (main);
        // The layout is set before any prepare, so prepareToPlay sees the side-chain bus.
        instance->setBusesLayout (layout);

        instance->subProcessor1.driftSource.setSeed (461);
        instance->subProcessor2.driftSource.setSeed (508);
    }

    // The processor is destroyed while the fixed clock is still installed; only then is the
    // override cleared.
    AudioPathRig::~AudioPathRig()
    {
        instance.reset();
        platform::setMillisecondCounterForTesting ({});
    }

    void AudioPathRig::set (const juce::String& parameterID, float value)
    {
        auto* parameter = instance->apvts.getParameter (parameterID);
        jassert (parameter != nullptr);
        // convertTo0to1 maps a value given in the parameter's own units to the normalised value
        // the parameter takes. The ID must name a parameter in the tree.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void AudioPathRig::prepare (double sampleRate, int maximumBlockSize)
    {
        // Preparation draws the bands' first drift on this thread.
        RIZ5500<double>::getDriftRandom().setSeed (4608);
        // Both the host details and prepareToPlay get the same rate and maximum block size.
        instance->setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
        instance->prepareToPlay (sampleRate, maximumBlockSize);
    }

    int AudioPathRig::bufferChannels() const
    {
        // With stereo main and stereo side chain this is max(4, 2) = 4, so the buffer carries the
        // side chain after the main channels.
        return juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    }

    int AudioPathRig::mainChannels() const
    {
        return instance->getMainBusNumInputChannels();
    }

    namespace
    {
        template <typename Sample, typename Process>
        Signal stream (AudioPathRig& rig, const Signal& mainInput, const Signal& sideChainInput,
                       int blockSize, Process&& process)
        {
            const auto numMain = rig.mainChannels();
            // The length comes from the first main channel. mainInput must not be empty, and every
            // main and side-chain channel must be at least this long.
            const auto numSamples = (int) mainInput.front().size();
            Signal output ((size_t) numMain, std::vector<double> ((size_t) numSamples));

            juce::AudioBuffer<Sample> buffer (rig.bufferChannels(), blockSize);
            juce::MidiBuffer midi;

            for (int start = 0; start < numSamples; start += blockSize)
            {
                // The last block may be short: 1000 samples in blocks of 256 run as 256, 256, 256
                // and 232.
                const auto length = juce::jmin (blockSize, numSamples - start);
                // avoidReallocating keeps the first allocation when the last block is shorter.
                // clear zeroes any channel the copies below leave unfilled.
                buffer.setSize (rig.bufferChannels(), length, false, false, true);
                buffer.clear();

                for (int c = 0; c < numMain; ++c)
                    for (int i = 0; i < length; ++i)
                        buffer.setSample (c, i, (Sample) mainInput[(size_t) c][(size_t) (start + i)]);

                // Side-chain channel s lands in buffer channel numMain + s. Copying stops at
                // whichever of the side-chain input or the buffer runs out first, so an empty side
                // chain leaves those channels silent.
                for (size_t s = 0; s < sideChainInput.size() && numMain + (int) s < buffer.getNumChannels(); ++s)
                    for (int i = 0; i < length; ++i)
                        buffer.setSample (numMain + (int) s, i, (Sample) sideChainInput[s][(size_t) (start + i)]);

                process (buffer, midi);

                // Only main channels are returned; float samples are widened to double.
                for (int c = 0; c < numMain; ++c)
                    for (int i = 0; i < length; ++i)
                        output[(size_t) c][(size_t) (start + i)] = (double) buffer.getSample (c, i);
            }

            return output;
        }
    }

    Signal AudioPathRig::run (const Signal& mainInput, int blockSize, bool floatHost, const Signal& sideChainInput)
    {
        auto& p = *instance;

        // Only the buffer's sample type differs between the two branches; both call processBlock.
        if (floatHost)
            return stream<float> (*this, mainInput, sideChainInput, blockSize,
                                  [&p] (juce::AudioBuffer<float>& b, juce::MidiBuffer& m) { p.processBlock (b, m); });

        return stream<double> (*this, mainInput, sideChainInput, blockSize,
                               [&p] (juce::AudioBuffer<double>& b, juce::MidiBuffer& m) { p.processBlock (b, m); });
    }

    Signal AudioPathRig::runBypassed (const Signal& mainInput, int blockSize)
    {
        auto& p = *instance;
        // Always a double buffer, with no side-chain input.
        return stream<double> (*this, mainInput, {}, blockSize,
                               [&p] (juce::AudioBuffer<double>& b, juce::MidiBuffer& m) { p.processBlockBypassed (b, m); });
    }

    void AudioPathRig::settle (int numSamples, int blockSize)
    {
        // Output is discarded; only the state the silence leaves in the processor matters.
        run (silence (mainChannels(), numSamples), blockSize);
    }

    //==============================================================================
    Signal silence (int numChannels, int numSamples)
    {
        return Signal ((size_t) numChannels, std::vector<double> ((size_t) numSamples));
    }

    // The same position is set in every channel; position must lie below numSamples.
    Signal impulse (int numChannels, int numSamples, int position, double height)
    {
        auto signal = silence (numChannels, numSamples);

        for (auto& channel : signal)
            channel[(size_t) position] = height;

        return signal;
    }

    // Phase is zero at sample 0 in every channel, so all channels are identical.
    Signal sine (int numChannels, int numSamples, double frequency, double sampleRate, double amplitude)
    {
        auto signal = silence (numChannels, numSamples);

        for (auto& channel : signal)
            for (size_t i = 0; i < channel.size(); ++i)
                channel[i] = amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * (double) i / sampleRate);

        return signal;
    }

    // Draws in [-amplitude, amplitude), one channel after another from one generator, so channels
    // differ but the same seed repeats the signal.
    Signal noise (int numChannels, int numSamples, double amplitude, std::int64_t seed)
    {
        juce::Random random (seed);
        auto signal = silence (numChannels, numSamples);

        for (auto& channel : signal)
            for (auto& sample : channel)
                sample = amplitude * (2.0 * random.nextDouble() - 1.0);

        return signal;
    }

    // Scans sample by sample across all channels, so the earliest index on any channel wins. The
    // signal must have at least one channel.
    int firstNonZero (const Signal& signal, double threshold)
    {
        for (size_t i = 0; i < signal.front().size(); ++i)
            for (const auto& channel : signal)
                if (std::abs (channel[i]) > threshold)
                    return (int) i;

        return -1;
    }

    double rms (const std::vector<double>& channel, int from)
    {
        double sum = 0.0;

        for (size_t i = (size_t) from; i < channel.size(); ++i)
            sum += channel[i] * channel[i];

        // The mean runs over the samples from from onward. For example, from 24000 in 48000
        // samples averages 24000 squares; an empty range divides by 1.
        return std::sqrt (sum / (double) juce::jmax ((size_t) 1, channel.size() - (size_t) from));
    }
}
