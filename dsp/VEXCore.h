#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <memory>

#include "dsp/MSmoother.h"

namespace vexcore
{
    /** A growable array of IIR coefficients: b0 ... b(order) followed by
        a1 ... a(order), already divided by a0. Storage never shrinks, so a set
        assigned into it again never reallocates.
    */
    class Coefficients
    {
    public:
        Coefficients() = default;
        Coefficients (std::initializer_list<double> values);
        Coefficients (const Coefficients& other);
        Coefficients& operator= (const Coefficients& other);

        /** Six raw values b0, b1, b2, a0, a1, a2: stores the normalised biquad. */
        Coefficients& assignImpl (const double* values) noexcept;

        void clearQuick() noexcept { used = 0; }
        void ensureStorageAllocated (int minNumValues);
        void add (double value);

        int size() const noexcept { return used; }
        int capacity() const noexcept { return allocated; }
        std::size_t getFilterOrder() const noexcept { return used > 0 ? static_cast<std::size_t> ((used - 1) / 2) : 0; }

        double* getRawDataPointer() noexcept { return data.get(); }
        const double* getRawDataPointer() const noexcept { return data.get(); }
        double operator[] (int index) const noexcept { return data[(std::size_t) index]; }

        bool isFinite() const noexcept;

    private:
        std::unique_ptr<double[]> data;
        int allocated = 0;
        int used = 0;
    };

    /** A transposed-direct-form-II IIR core whose coefficients glide to each new
        set one sample at a time.

        New sets may be handed in from any thread with setCoefficients(); the
        processing thread picks up the latest complete set at the start of its
        next block. A set that is not finite is refused, so the filter keeps its
        last good response. Outside preparation a set is taken only if it fits
        the storage already made (every biquad does), so processing never
        allocates.
    */
    class Filter
    {
    public:
        Filter();
        ~Filter();

        /** Resets the smoothers to a pass-through and the state to silence. */
        void prepare (const juce::dsp::ProcessSpec& spec);

        /** Hands over six raw biquad values b0, b1, b2, a0, a1, a2 from any thread.
            Returns false, changing nothing, when the normalised set is not finite.
        */
        bool setCoefficients (const double* rawBiquad) noexcept;

        /** Hands over an already normalised set of any order from any thread. */
        bool setCoefficients (const Coefficients& normalised);

        /** Preparation only: takes any pending set, makes the state for its order
            and clears it.
        */
        void resetState();

        /** Filters numSamples, in place when input == output. `coeffs` is this
            filter's own coefficient data; a pending set is taken into it first.
        */
        void processInternal (const double* input, double* output, int numSamples, double* coeffs) noexcept;

        /** Filters a stereo pair in place, one filter per channel, each taking its
            pending set first; the same samples as two processInternal calls. */
        static void processStereoInPlace (Filter& left, Filter& right, double* leftSamples, double* rightSamples,
                                          int numSamples) noexcept;

        /** True when every gliding coefficient has landed exactly on its target. */
        bool isOnTargets() const noexcept;

        /** Takes any pending set; true when this is a biquad on its targets. */
        bool readyForTargets() noexcept
        {
            // Asked of every detector filter every block: a landed biquad
            // with nothing pending answers here, without a call.
            if (landed && order == 2 && ! hasPendingSet())
                return true;

            return readyForTargetsAfterTaking();
        }

        /** Whether readyForTargets() would answer true with nothing to take:
            a biquad landed on its targets, no set pending. Reads only. */
        bool readyAsItStands() const noexcept { return landed & (order == 2) & ! hasPendingSet(); }

        /** Takes any pending set; true when this is a biquad, gliding or not. */
        bool readyAsBiquad() noexcept;

        /** Counts every change of the response or the state made other than
            by filtering or takeStateFrom: a set taken, a state made, a
            preparation. With no set pending and this count unchanged, a
            comparison with another filter that also stayed unchanged gives
            what it gave before, but for what filtering did since. */
        std::uint32_t changesMade() const noexcept { return changes; }

        /** Whether a set handed over waits to be taken. */
        bool hasPendingSet() const noexcept { return pending.load (std::memory_order_acquire) != pendingNone; }

        /** A stereo pair through up to four biquad pairs in series, in place, in
            one pass; every filter must be readyForTargets(). The same samples
            as running each pair in turn. */
        static void processPairsInSeriesOnTargets (Filter* const* lefts, Filter* const* rights, int count,
                                                   double* leftSamples, double* rightSamples, int numSamples) noexcept;

        static constexpr int maxStagesInSeries = 4;

        /** Clears state values that have decayed to nothing or are no longer finite. */
        void snapToZero() noexcept
        {
            for (std::size_t j = 0; j < order; ++j)
            {
                const auto magnitude = std::abs (state[j]);

                if (! (magnitude > snapBound && magnitude <= snapLargest))
                    state[j] = 0.0;
            }
        }

        /** State values whose magnitude is not above snapBound and at most
            snapLargest are cleared: tiny values would decay into denormals;
            values that are no longer finite would keep the filter silent for good. */
        static constexpr double snapBound = static_cast<double> (1.0e-8f);
        static constexpr double snapLargest = std::numeric_limits<double>::max();

        /** Processing thread only: takes any pending set on both, then tells
            whether the two filters have the same targets and glide. */
        bool hasSameResponseAs (Filter& other) noexcept;

        /** Whether the gliding coefficients and the state are the same, bit for
            bit; with the same response, the two then filter alike. */
        bool hasSameStateAs (const Filter& other) const noexcept;

        /** Takes over where the other filter's glide and state stand, keeping
            its own targets; a filter of another order is left as it is. */
        void takeStateFrom (const Filter& other) noexcept;

        double* getState() noexcept { return state.get(); }

        /** Target coefficients; owned by the processing side. */
        Coefficients coefficients { 1.0, 0.0, 0.0 };

        /** b0 to b3 glide in smoothers 0 to 3, a1 to a3 in smoothers 4 to 6. */
        MSmoother smoother[7];

    private:
        static constexpr int numSlots = 4;
        bool readyForTargetsAfterTaking() noexcept;

        static constexpr int pendingNone = -1;

        void makeState (std::size_t newOrder);
        void takePending (bool inPreparation);
        int claimSlot() noexcept;
        void publish (int slot) noexcept;

        std::unique_ptr<double[]> state;
        std::size_t stateCapacity = 0;
        std::size_t order = 0;

        std::uint32_t changes = 0;

        // Set once the glide was found on its targets, where filtering on the
        // targets keeps it; anything that may move a coefficient or a target
        // clears it.
        bool landed = false;

        // Hand-over: a writer fills a free slot and publishes its index; the
        // processing side exchanges the index out, copies the set and frees the
        // slot. A set superseded before it was taken is freed by the next writer.
        // The index sits beside the flags every block reads with it, so that
        // asking whether a filter is ready reads one line of it, not two.
        std::atomic<int> pending { pendingNone };
        Coefficients slots[numSlots];
        std::atomic<bool> slotBusy[numSlots];

        JUCE_DECLARE_NON_COPYABLE (Filter)
    };
}
