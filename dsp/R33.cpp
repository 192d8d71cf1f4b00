/*
 * Runs a peak filter on the main signal, and two compressor detectors set that filter's gain from
 * a band-limited copy of the side chain. parameterChanged stores each parameter in params and
 * passes it straight on to the filters or detectors. A block runs in three steps. First
 * beginBlock, or beginInSeries for two instances sharing one stereo pass, filters the signals and
 * records blockChannels and blockSamples. Then detectTogether and endBlock read those fields.
 * endBlock turns the detectors' gains into the peak gain for the following block, so the gain
 * trails detection by one block, and it may replace main with the filtered side chain.
 */
#include "dsp/R33.h"
#include "dsp/WrittenWhole.h"

#include "dsp/StereoBiquad.h"

#include <cmath>
#include <cstring>

namespace
{
    // Indexed by R33Params. The constructor stores these into params before any change arrives.
    constexpr float defaults[R33::numParams] = { 1.0f, 20.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                 0.0f, 0.0f, 0.0f, 20000.0f, 20.0f, 0.0f };

    // Zero or negative frequencies are raised to 5 Hz: 0 and -3 both give 5, while 440 stays 440.
    float frequencyOrFloor (float hz) noexcept
    {
        return hz <= 0.0f ? 5.0f : hz;
    }

    // Single precision, so an idle detector gives exactly the static gain.
    float dbToGain (float db) noexcept
    {
        // Anything at or below -100 dB is silence (gain 0). Otherwise the gain is 10^(db/20), so
        // -6 dB gives about 0.501.
        return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
    }

    // The two stores are separate, so a reader running between them can see the channels differ.
    void setBothChannels (std::atomic<float> (&field)[2], float value) noexcept
    {
        field[0].store (value);
        field[1].store (value);
    }

    // Compares bit patterns, not values: 0.0 and -0.0 count as different, and a NaN matches an
    // identical NaN.
    bool sameBits (float a, float b) noexcept
    {
        return std::memcmp (&a, &b, sizeof a) == 0;
    }

    // The move is held to [-3, 0] dB, and a NaN or infinite gain counts as 0. For example, -5
    // gives -3 and 1 gives 0.
    float detectorMove (float gainDb) noexcept
    {
        return std::isfinite (gainDb) ? juce::jlimit (-3.0f, 0.0f, gainDb) : 0.0f;
    }
}

// Every parameter starts at its default. Each of the three filters is also handed filterChanges,
// whose count beginInSeries compares to decide whether to ask the filters again.
R33::R33()
{
    for (int i = 0; i < numParams; ++i)
        params[i].store (defaults[i]);

    for (auto* f : { &peakFilter, &lowPassFilter, &highPassFilter })
        f->alsoCountDesignsIn (filterChanges);
}

R33::~R33() = default;

// Must run before any block. The low- and high-pass filters get a Q of 0.707 before their first
// design. The work buffer gets at least two channels even when prepared mono, which beginInSeries
// requires.
void R33::prepare (juce::dsp::ProcessSpec newSpec)
{
    spec = newSpec;
    peakFilter.prepare (spec);

    for (auto* f : { &lowPassFilter, &highPassFilter })
    {
        f->prepare (spec);
        setBothChannels (f->q, 0.707f);
        f->updateCoefficients();
    }

    detector1.prepare (spec);
    detector2.prepare (spec);

    sideChainWork.setSize (juce::jmax (2, (int) spec.numChannels), (int) spec.maximumBlockSize);
    writeWhole (sideChainWork);
    sideChainWork.clear();

    // Preparing made new states and responses; they are asked for afresh.
    standingSeen = false;
}

// Out-of-range indices are ignored. The raw value is stored and then handed to whatever part it
// drives. gainDirection and peakGainDb are also read back from params in endBlock.
void R33::parameterChanged (R33Params param, float value)
{
    if (param < 0 || param >= numParams)
        return;

    params[param].exchange (value);

    switch (param)
    {
        case peakOn:
            // A bypass change designs nothing, so it raises filterChanges itself to make
            // beginInSeries ask the filters afresh.
            peakFilter.bypassed = (value == 0.0f);
            filterChanges.fetch_add (1, std::memory_order_acq_rel);
            break;
        case peakFrequency:
            setBothChannels (peakFilter.frequency, frequencyOrFloor (value));
            peakFilter.updateCoefficients();
            break;
        case peakQ:
            setBothChannels (peakFilter.q, value);
            peakFilter.updateCoefficients();
            break;
        case peakGainDb:
            // endBlock overwrites this gain after the next block, combining params[peakGainDb]
            // with the detector moves.
            setBothChannels (peakFilter.gain, dbToGain (value));
            peakFilter.updateCoefficients();
            break;
        case detectorThreshold:
            detector1.setThreshold (value);
            detector2.setThreshold (value);
            break;
        case detectorAttack:
            detector1.setAttack (value);
            detector2.setAttack (value);
            break;
        case detectorRelease:
            detector1.setRelease (value);
            detector2.setRelease (value);
            break;
        case detectorRatio:
            detector1.setRatio (value);
            detector2.setRatio (value);
            break;
        case detectorKnee:
            detector1.setKnee (value);
            detector2.setKnee (value);
            break;
        case detectorLowPass:
            setBothChannels (lowPassFilter.frequency, frequencyOrFloor (value));
            lowPassFilter.updateCoefficients();
            break;
        case detectorHighPass:
            setBothChannels (highPassFilter.frequency, frequencyOrFloor (value));
            highPassFilter.updateCoefficients();
            break;
        case gainDirection:
        case listen:
        case numParams:
            break;
    }
}

// Single-instance order: filter, detect, then set the next block's peak gain.
void R33::process (juce::AudioBuffer<double>& main, const juce::AudioBuffer<double>& sideChain) noexcept
{
    beginBlock (main, sideChain);
    detectTogether ({ this });
    endBlock (main);
}

void R33::beginBlock (juce::AudioBuffer<double>& main, const juce::AudioBuffer<double>& sideChain) noexcept
{
    // Filtered with the gain endBlock chose after the previous block. The side chain is copied
    // before filtering, so the caller's buffer stays untouched.
    peakFilter.process (main);

    const auto numChannels = sideChain.getNumChannels();
    const auto numSamples = sideChain.getNumSamples();

    // Sized in prepare; only a block longer than prepared for grows it.
    if (numChannels > sideChainWork.getNumChannels() || numSamples > sideChainWork.getNumSamples())
        sideChainWork.setSize (juce::jmax (numChannels, sideChainWork.getNumChannels()),
                               juce::jmax (numSamples, sideChainWork.getNumSamples()), false, false, true);

    for (int ch = 0; ch < numChannels; ++ch)
        sideChainWork.copyFrom (ch, 0, sideChain, ch, 0, numSamples);

    juce::dsp::AudioBlock<double> filtered (sideChainWork.getArrayOfWritePointers(), (size_t) numChannels, (size_t) numSamples);
    // The low-pass is listed first. The band left over feeds the detectors and, when listening,
    // replaces main.
    MSIIR::processInSeries ({ &lowPassFilter, &highPassFilter }, filtered);

    // detectTogether and listenIfAsked read these. A side chain with no channels leaves
    // blockChannels at 0, and detectTogether then skips this instance.
    blockChannels = numChannels;
    blockSamples = numSamples;
}

// Runs two instances in one stereo pass. Main feeds first's side-chain filters and first's peak.
// First's peaked output feeds second's side chain and second's peak, which writes main. Returns
// false without filtering in any of these cases: main is not stereo or is marked clear, a work
// buffer is too small, or a filter is bypassed or not ready.
bool R33::beginInSeries (R33& first, R33& second, juce::AudioBuffer<double>& main) noexcept
{
    const auto numSamples = main.getNumSamples();

    // A buffer marked clear is copied by other rules than its samples.
    if (main.getNumChannels() != 2 || main.hasBeenCleared())
        return false;

    bool fits = true;

    for (auto* eq : { &first, &second })
        fits &= (eq->sideChainWork.getNumChannels() >= 2) & (eq->sideChainWork.getNumSamples() >= numSamples);

    if (! fits)
        return false;

    // Nearly always nothing was handed to any filter since all of them last
    // stood ready, and none is asked.
    const auto firstChanges = first.filterChanges.load (std::memory_order_acquire);
    const auto secondChanges = second.filterChanges.load (std::memory_order_acquire);
    // prepare clears standingSeen, so the first block after preparing always asks.
    const bool stillStanding = first.standingSeen & (firstChanges == first.standingAtChanges) & second.standingSeen
                               & (secondChanges == second.standingAtChanges);

    if (! stillStanding && ! askReadyInSeries (first, second, firstChanges, secondChanges)) [[unlikely]]
        return false;

    using vexcore::Stereo;
    using Pair = vexcore::StereoBiquadOn<const vexcore::BiquadPairTargets&>;

    // Each pair steps a filter's two channel biquads together, using the targets gathered by
    // keepPairTargets.
    const auto pairOf = [] (MSIIR& f, const vexcore::BiquadPairTargets& targets) {
        return Pair (f.filter[0], f.filter[1], targets);
    };

    auto firstPeak = pairOf (first.peakFilter, first.pairTargets[0]),
         firstLowPass = pairOf (first.lowPassFilter, first.pairTargets[1]),
         firstHighPass = pairOf (first.highPassFilter, first.pairTargets[2]);
    auto secondPeak = pairOf (second.peakFilter, second.pairTargets[0]),
         secondLowPass = pairOf (second.lowPassFilter, second.pairTargets[1]),
         secondHighPass = pairOf (second.highPassFilter, second.pairTargets[2]);

    auto* left = main.getWritePointer (0);
    auto* right = main.getWritePointer (1);
    auto* firstLeft = first.sideChainWork.getWritePointer (0);
    auto* firstRight = first.sideChainWork.getWritePointer (1);
    auto* secondLeft = second.sideChainWork.getWritePointer (0);
    auto* secondRight = second.sideChainWork.getWritePointer (1);

    // first's side chain takes the input before any peak, while second's takes first's peaked
    // output.
    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = Stereo::of (left[i], right[i]);
        firstHighPass.step (firstLowPass.step (x)).storeTo (firstLeft + i, firstRight + i);
        const auto y = firstPeak.step (x);
        secondHighPass.step (secondLowPass.step (y)).storeTo (secondLeft + i, secondRight + i);
        secondPeak.step (y).storeTo (left + i, right + i);
    }

    for (auto* pair : { &firstPeak, &firstLowPass, &firstHighPass, &secondPeak, &secondLowPass, &secondHighPass })
        pair->keep();

    for (auto* eq : { &first, &second })
    {
        // Both side chains now hold stereo results of this length, as detectTogether and
        // listenIfAsked expect.
        eq->blockChannels = 2;
        eq->blockSamples = numSamples;
    }

    return true;
}

// Records, per instance, whether all three filters stood ready without being asked. An instance
// not standing has every filter asked readyForTargets. A bypassed or unready filter makes the call
// fail; on success both instances refresh their pair targets.
bool R33::askReadyInSeries (R33& first, R33& second, unsigned int firstChanges, unsigned int secondChanges) noexcept
{
    // Every filter stands ready as it is, or each is asked, so that each takes
    // any response handed over meanwhile.
    const auto standsAsItIs = [] (R33& eq) {
        bool standing = true;

        for (auto* f : { &eq.peakFilter, &eq.lowPassFilter, &eq.highPassFilter })
            standing &= ! f->bypassed.load() & f->filter[0].readyAsItStands() & f->filter[1].readyAsItStands();

        return standing;
    };

    bool ready = true;

    for (auto* eq : { &first, &second })
    {
        eq->standingSeen = standsAsItIs (*eq);
        // Stores the count read before asking, so a change arriving during the asking shows up as
        // a new count on the next block.
        eq->standingAtChanges = eq == &first ? firstChanges : secondChanges;

        if (! eq->standingSeen)
            for (auto* f : { &eq->peakFilter, &eq->lowPassFilter, &eq->highPassFilter })
                ready &= ! f->bypassed.load() & f->filter[0].readyForTargets() & f->filter[1].readyForTargets();
    }

    if (! ready)
        return false;

    first.keepPairTargets();
    second.keepPairTargets();
    return true;
}

// Gathers afresh when targets were never gathered or any filter's changesMade count has moved
// since the last gathering.
void R33::keepPairTargets() noexcept
{
    // A filter's targets change only with its count of changes.
    const bool same = pairTargetsGathered & (peakFilter.changesMade() == pairChangesSeen[0])
                      & (lowPassFilter.changesMade() == pairChangesSeen[1])
                      & (highPassFilter.changesMade() == pairChangesSeen[2]);

    if (! same) [[unlikely]]
        gatherPairTargets();
}

void R33::gatherPairTargets() noexcept
{
    int k = 0;

    // The slot order is peak, low-pass, high-pass. This matches pairTargets as read by
    // beginInSeries and pairChangesSeen as compared above.
    for (auto* f : { &peakFilter, &lowPassFilter, &highPassFilter })
    {
        pairTargets[k] = vexcore::BiquadPairTargets::of (f->filter[0], f->filter[1]);
        pairChangesSeen[k++] = f->changesMade();
    }

    pairTargetsGathered = true;
}

// Batches detectors that share one block length into calls of at most maxSideBySide. An instance
// with another length, or one that would overflow the batch, first flushes what has gathered. For
// example, with a limit of 4, two stereo instances of 256 samples make one call of four; with a
// limit of 3 they make two calls of two.
void R33::detectTogether (std::initializer_list<R33*> equalisers) noexcept
{
    // Each equaliser's first channel feeds its first detector; a stereo one's
    // second channel feeds its second.
    MCompressor_v2<double>* compressors[MCompressor_v2<double>::maxSideBySide] {};
    const double* detectors[MCompressor_v2<double>::maxSideBySide] {};
    int count = 0;
    // Stays -1 until an instance sets it. flush runs only when count is above 0, so -1 is never
    // passed on.
    int numSamples = -1;

    const auto flush = [&] {
        MCompressor_v2<double>::detectSideBySide (compressors, detectors, count, numSamples);
        count = 0;
    };

    for (auto* eq : equalisers)
    {
        if (eq->blockChannels <= 0)
            continue;

        // Only an exactly stereo side chain feeds detector2. Any other channel count feeds
        // detector1 alone.
        const auto needed = eq->blockChannels == 2 ? 2 : 1;

        if (count > 0 && (numSamples != eq->blockSamples || count + needed > MCompressor_v2<double>::maxSideBySide))
            flush();

        numSamples = eq->blockSamples;
        compressors[count] = &eq->detector1;
        detectors[count++] = eq->sideChainWork.getReadPointer (0);

        if (needed == 2)
        {
            compressors[count] = &eq->detector2;
            detectors[count++] = eq->sideChainWork.getReadPointer (1);
        }
    }

    if (count > 0)
        flush();
}

// With gainDirection at 1 the move (0 to -3 dB) is added to the static gain; otherwise it is
// subtracted. So a -2 dB move on a +4 dB static gain gives +2 or +6 dB.
void R33::endBlock (juce::AudioBuffer<double>& main) noexcept
{
    const auto g1 = detectorMove (detector1.gainDb);
    const auto g2 = detectorMove (detector2.gainDb);
    const auto staticGainDb = params[peakGainDb].load();
    const auto cuts = params[gainDirection].load() == 1.0f;

    // Each channel keeps its last dB and linear gain, so pow runs only when the dB's bits change.
    const auto gainFor = [] (float db, HeldGain& held) noexcept {
        if (! sameBits (db, held.db))
            held = { db, dbToGain (db) };

        return held.gain;
    };

    const auto lin1 = gainFor (cuts ? staticGainDb + g1 : staticGainDb - g1, heldGains[0]);
    // When lin2 is 0 (a sum at or below -100 dB) or NaN, the right channel takes lin1.
    const auto lin2 = gainFor (cuts ? staticGainDb + g2 : staticGainDb - g2, heldGains[1]);

    // These gains shape the next block; this one was filtered above. The
    // same gains with no design handed over by anyone else since ours would
    // design the response the filter has already been given.
    const auto right = lin2 > 0.0f ? lin2 : lin1;
    const auto designsBefore = peakFilter.designsMade();

    // peakDesignSeen stays false until the first design here, so the first endBlock always
    // designs.
    if (peakDesignSeen && designsBefore == peakDesignsSeen && sameBits (peakFilter.gain[0].load(), lin1)
        && sameBits (peakFilter.gain[1].load(), right))
    {
        listenIfAsked (main);
        return;
    }

    // Both gains are stored before updateCoefficients, so the design sees the pair together.
    peakFilter.gain[0].store (lin1);
    peakFilter.gain[1].store (right);
    peakFilter.updateCoefficients();

    // Ours is counted as designsBefore + 1; a higher count may come from a
    // design on another thread that read the gains before they were stored.
    peakDesignsSeen = designsBefore + 1;
    peakDesignSeen = true;
    listenIfAsked (main);
}

// When listens() holds, main is sized to this block's channels and samples and takes the filtered
// side chain in place of the peaked signal. It reallocates only when its capacity falls short.
void R33::listenIfAsked (juce::AudioBuffer<double>& main) noexcept
{
    const auto numChannels = blockChannels;
    const auto numSamples = blockSamples;

    if (listens())
    {
        main.setSize (numChannels, numSamples, false, false, true);

        for (int ch = 0; ch < numChannels; ++ch)
            main.copyFrom (ch, 0, sideChainWork, ch, 0, numSamples);
    }
}
