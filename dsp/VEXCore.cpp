/*
 * Holds recursive filters whose coefficient sets pass between threads and glide sample by sample
 * toward their targets. A setter claims a free slot, writes and checks a normalised set there, and
 * publishes the slot's index in pending. The block that next asks, through takePending, copies
 * that set into coefficients, remakes the state when the order changes, and frees the slot. Orders
 * 1 to 3 glide each coefficient in its own smoother until all of them sit on their targets bit for
 * bit. After that, landed biquads can run as stereo pairs and in series, one register per stage.
 * prepare starts the smoothers from a wire, with output equal to input.
 */
#include "dsp/VEXCore.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vexcore
{
    //==============================================================================
    Coefficients::Coefficients (std::initializer_list<double> values)
    {
        // Reserves once for all the values, so the adds below never grow the storage midway.
        ensureStorageAllocated (static_cast<int> (values.size()));

        for (auto v : values)
            add (v);
    }

    // Copies through operator=, which writes into storage of this set's own rather than sharing
    // the other's.
    Coefficients::Coefficients (const Coefficients& other)
    {
        *this = other;
    }

    Coefficients& Coefficients::operator= (const Coefficients& other)
    {
        // Self-assignment is skipped. Storage only grows, so assigning a set that fits never
        // reallocates and the raw data pointer stays the same.
        if (this != &other)
        {
            ensureStorageAllocated (other.used);
            std::copy (other.data.get(), other.data.get() + other.used, data.get());
            used = other.used;
        }

        return *this;
    }

    void Coefficients::ensureStorageAllocated (int minNumValues)
    {
        if (minNumValues <= allocated)
            return;

        // Grows by half again, rounded to eight, and never below sixteen: a
        // biquad's five values and every later set fit the first allocation.
        const int newSize = std::max (16, (minNumValues + minNumValues / 2 + 8) & ~7);
        // For 20 values, 20 + 10 + 8 = 38 rounds down to 32. For 5 values, 15 rounds down to 8, so
        // sixteen is taken instead.
        auto newData = std::make_unique<double[]> (static_cast<std::size_t> (newSize));

        // Only the used values are carried over; make_unique value-initialises the rest of the new
        // storage to zero.
        if (used > 0)
            std::copy (data.get(), data.get() + used, newData.get());

        data = std::move (newData);
        allocated = newSize;
    }

    void Coefficients::add (double value)
    {
        ensureStorageAllocated (used + 1);
        data[(std::size_t) used++] = value;
    }

    Coefficients& Coefficients::assignImpl (const double* values) noexcept
    {
        // The raw set is b0, b1, b2, a0, a1, a2. Dividing by a0 leaves the five values a step
        // reads, with a1 and a2 in places 3 and 4. An a0 of zero makes the factor zero.
        const auto a0 = values[3];
        const auto inv = a0 != 0.0 ? 1.0 / a0 : 0.0;

        clearQuick();
        // Eight is more than the five written below, so those writes stay within the storage.
        ensureStorageAllocated (8);

        data[0] = values[0] * inv;
        data[1] = values[1] * inv;
        data[2] = values[2] * inv;
        data[3] = values[4] * inv;
        data[4] = values[5] * inv;
        used = 5;
        return *this;
    }

    bool Coefficients::isFinite() const noexcept
    {
        // One NaN or infinity anywhere rejects the whole set; an empty set counts as finite.
        for (int i = 0; i < used; ++i)
            if (! std::isfinite (data[(std::size_t) i]))
                return false;

        return true;
    }

    //==============================================================================
    Filter::Filter()
    {
        // Every slot is reserved up front, so writing a biquad into one never allocates.
        for (auto& slot : slots)
            slot.ensureStorageAllocated (16);

        for (auto& busy : slotBusy)
            busy.store (false, std::memory_order_relaxed);

        // State is sized for the starting set's order, with at least the four values makeState
        // always reserves.
        makeState (coefficients.getFilterOrder());
    }

    Filter::~Filter() = default;

    void Filter::prepare (const juce::dsp::ProcessSpec& spec)
    {
        // Every smoother starts at zero except smoother 0 (b0), which starts at one. The first
        // block therefore glides from a wire toward the targets.
        for (auto& s : smoother)
        {
            s.prepare (spec);
            s.current = 0.0;
        }

        smoother[0].current = 1.0;
        // Bumping the change count and clearing landed make the readiness checks look again before
        // any pair runs on targets.
        ++changes;
        landed = false;

        // Takes any waiting set even if it needs more storage, since allocating is allowed here,
        // then zeroes the state.
        resetState();
    }

    void Filter::resetState()
    {
        takePending (true);
        makeState (coefficients.getFilterOrder());
    }

    void Filter::makeState (std::size_t newOrder)
    {
        // At least four values whatever the order: order 2 needs 4, and order 5 needs 6.
        const auto needed = std::max<std::size_t> (newOrder, 3) + 1;

        // Storage only grows; a smaller order reuses what is there.
        if (needed > stateCapacity)
        {
            state = std::make_unique<double[]> (needed);
            stateCapacity = needed;
        }

        // Zeroes the whole capacity, not only the new order's part, so comparisons and copies that
        // span the capacity find no stale values.
        std::fill (state.get(), state.get() + stateCapacity, 0.0);
        order = newOrder;
        ++changes;
    }

    //==============================================================================
    int Filter::claimSlot() noexcept
    {
        // At most one set waits and one is being read, so with fewer than three
        // writers at once a free slot is always there on the first pass.
        for (;;)
        {
            for (int i = 0; i < numSlots; ++i)
            {
                bool expected = false;

                // Acquire pairs with the release that freed the slot, so the previous use of the
                // slot is finished before the new set is written.
                if (slotBusy[i].compare_exchange_strong (expected, true, std::memory_order_acquire))
                    return i;
            }

            // Gives up the thread's turn when every slot is taken, rather than spinning hard.
            std::this_thread::yield();
        }
    }

    void Filter::publish (int slot) noexcept
    {
        // The newest set replaces any set still waiting. The waiting set was never read, so its
        // slot is freed at once.
        const auto superseded = pending.exchange (slot, std::memory_order_acq_rel);

        if (superseded != pendingNone)
            slotBusy[superseded].store (false, std::memory_order_release);
    }

    bool Filter::setCoefficients (const double* rawBiquad) noexcept
    {
        const auto slot = claimSlot();
        // The set is normalised in the slot, not in the live set, so the audio thread never sees a
        // half-written set.
        slots[slot].assignImpl (rawBiquad);

        if (! slots[slot].isFinite())
        {
            // A rejected set frees its slot and leaves any already pending set in place.
            slotBusy[slot].store (false, std::memory_order_release);
            return false;
        }

        publish (slot);
        return true;
    }

    bool Filter::setCoefficients (const Coefficients& normalised)
    {
        // Checked before a slot is claimed, so a rejected set never holds one.
        if (! normalised.isFinite())
            return false;

        const auto slot = claimSlot();
        // Copy-assignment grows the slot only when the set has more values than the slot holds,
        // sixteen at first.
        slots[slot] = normalised;
        publish (slot);
        return true;
    }

    void Filter::takePending (bool inPreparation)
    {
        // Every block asks; a set is rarely there. A plain read answers the
        // usual case without the locked exchange.
        if (pending.load (std::memory_order_acquire) == pendingNone)
            return;

        // The exchange takes the set and clears pending in one step, so a set published since the
        // load is the one taken, not lost.
        const auto slot = pending.exchange (pendingNone, std::memory_order_acq_rel);

        // Pending may have emptied between the load and the exchange; then nothing is taken.
        if (slot == pendingNone)
            return;

        const auto& set = slots[slot];

        // Outside preparation a set is taken only when it fits the storage
        // already made: a filter that started as a wire (its first setting
        // refused) still takes its first biquad, and processing never allocates.
        const auto stateNeeded = std::max<std::size_t> (set.getFilterOrder(), 3) + 1;
        // A third-order set needs the four state values a biquad made. A fifth-order set needs
        // six, so outside preparation it cannot fit and is dropped.
        const bool fits = set.size() <= coefficients.capacity() && stateNeeded <= stateCapacity;

        if (inPreparation || fits)
        {
            // Assigning a set that fits reuses the existing storage, so this copy does not
            // allocate while processing.
            coefficients = set;
            ++changes;
            landed = false;
            const auto newOrder = coefficients.getFilterOrder();

            // Only a change of order clears the state. A new set of the same order keeps the
            // state, and its smoothers glide on from where they stand.
            if (newOrder != order)
                makeState (newOrder);
        }

        // The slot is freed whether the set was taken or dropped.
        slotBusy[slot].store (false, std::memory_order_release);
    }

    //==============================================================================
    namespace
    {
        // The same values bit for bit. A loop rather than memcmp: these runs
        // are a handful of values, compared every block, where a library call
        // costs more than the comparison.
        bool sameBits (const double* a, const double* b, std::size_t count) noexcept
        {
            bool same = true;

            for (std::size_t k = 0; k < count; ++k)
            {
                std::uint64_t x, y;
                std::memcpy (&x, a + k, sizeof x);
                std::memcpy (&y, b + k, sizeof y);
                // Using & rather than && keeps the loop free of branches. Zeros of opposite sign,
                // or NaNs with different bits, count as different.
                same &= x == y;
            }

            return same;
        }

        // Every coefficient exactly on its target, compared bit for bit.
        bool onTargets (const double* current, const double* target, int count) noexcept
        {
            return sameBits (current, target, (std::size_t) count);
        }

        // One step of an order 1 to 3 section on fixed coefficients c: b(k) in
        // c[k], a(k) in c[order + k].
        template <int order>
        inline double filterStep (const double* c, double* st, double x) noexcept
        {
            // Transposed direct form II: the output needs only the first state, and each state
            // then takes the next one's along with this sample's terms.
            const auto y = c[0] * x + st[0];

            for (int j = 0; j + 1 < order; ++j)
                st[j] = c[j + 1] * x - c[order + 1 + j] * y + st[j + 1];

            // For order 2, this gives y = c0 x + st0, then st0 = c1 x - c3 y + st1, then st1 = c2
            // x - c4 y.
            st[order - 1] = c[order] * x - c[2 * order] * y;
            return y;
        }

        // How often a glide checks whether it has landed.
        constexpr int landingCheckInterval = 32;

        // Orders 1 to 3: every coefficient in use glides in its own smoother
        // before each sample is filtered. b(k) lives in smoother k, a(k) in 3 + k.
        // Once all of them sit exactly on their targets a glide step leaves them
        // there, so the rest is filtered on the targets directly.
        template <int order>
        void processSmoothed (MSmoother* smoother, const double* target, double* s,
                              const double* input, double* output, int numSamples) noexcept
        {
            // A biquad glides 5 values, an order 1 section 3, and an order 3 section 7.
            constexpr int count = 2 * order + 1;
            constexpr auto n = static_cast<std::size_t> (count);
            double current[n], stepSize[n], snap[n], st[static_cast<std::size_t> (order)];

            // For order 2, b0..b2 map to smoothers 0..2, and a1, a2 (k = 3, 4) map to 4 and 5. So
            // a(j) stays in smoother 3 + j whatever the order.
            const auto smootherFor = [smoother] (int k) -> MSmoother& { return smoother[k <= order ? k : 3 + k - order]; };

            // Copied to locals so the per-sample loop works on plain arrays rather than on the
            // smoother objects.
            for (int k = 0; k < count; ++k)
            {
                current[k] = smootherFor (k).current;
                stepSize[k] = smootherFor (k).step;
                snap[k] = smootherFor (k).minimum;
            }

            for (int j = 0; j < order; ++j)
                st[j] = s[j];

            int i = 0;

            // Landing is checked before each run of 32 samples. With 100 samples landing at sample
            // 40, the checks at 0, 32 and 64 find it at 64, and samples 64 to 99 run on the
            // targets.
            while (i < numSamples && ! onTargets (current, target, count))
            {
                for (const auto end = std::min (numSamples, i + landingCheckInterval); i < end; ++i)
                {
                    for (int k = 0; k < count; ++k)
                        MSmoother::advance (current[k], target[k], stepSize[k], snap[k]);

                    output[i] = filterStep<order> (current, st, input[i]);
                }
            }

            for (; i < numSamples; ++i)
                output[i] = filterStep<order> (target, st, input[i]);

            // Written back so the next block resumes the glide where this one stopped.
            for (int k = 0; k < count; ++k)
                smootherFor (k).current = current[k];

            for (int j = 0; j < order; ++j)
                s[j] = st[j];
        }

        // Pairs of biquads on their targets in series, one of each pair per
        // channel, in one loop: the recursions of both channels and of every
        // stage run side by side instead of one after another.
        template <int stages>
        void processPairsInSeries (Filter* const* lefts, Filter* const* rights, double* left, double* right,
                                   int numSamples) noexcept
        {
#if defined(__SSE2__)
            // Left sits in the low lane and right in the high one, because _mm_set_pd takes the
            // high lane first.
            constexpr auto n = static_cast<std::size_t> (stages);
            __m128d b0[n], b1[n], b2[n], a1[n], a2[n], s0[n], s1[n];

            for (int k = 0; k < stages; ++k)
            {
                // These are the targets, not the smoothers' values, so this path is only for
                // filters already on their targets.
                const auto* ca = lefts[k]->coefficients.getRawDataPointer();
                const auto* cb = rights[k]->coefficients.getRawDataPointer();
                const auto* sa = lefts[k]->getState();
                const auto* sb = rights[k]->getState();
                b0[k] = _mm_set_pd (cb[0], ca[0]);
                b1[k] = _mm_set_pd (cb[1], ca[1]);
                b2[k] = _mm_set_pd (cb[2], ca[2]);
                a1[k] = _mm_set_pd (cb[3], ca[3]);
                a2[k] = _mm_set_pd (cb[4], ca[4]);
                s0[k] = _mm_set_pd (sb[0], sa[0]);
                s1[k] = _mm_set_pd (sb[1], sa[1]);
            }

            for (int i = 0; i < numSamples; ++i)
            {
                auto x = _mm_set_pd (right[i], left[i]);

                for (int k = 0; k < stages; ++k)
                {
                    const auto y = _mm_add_pd (_mm_mul_pd (b0[k], x), s0[k]);
                    s0[k] = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1[k], x), _mm_mul_pd (a1[k], y)), s1[k]);
                    s1[k] = _mm_sub_pd (_mm_mul_pd (b2[k], x), _mm_mul_pd (a2[k], y));
                    // Each stage's output is the next stage's input within the same sample.
                    x = y;
                }

                _mm_storel_pd (left + i, x);
                _mm_storeh_pd (right + i, x);
            }

            // States go back unsnapped; processPairsInSeriesOnTargets snaps them afterwards.
            for (int k = 0; k < stages; ++k)
            {
                auto* sa = lefts[k]->getState();
                auto* sb = rights[k]->getState();
                _mm_storel_pd (sa, s0[k]);
                _mm_storeh_pd (sb, s0[k]);
                _mm_storel_pd (sa + 1, s1[k]);
                _mm_storeh_pd (sb + 1, s1[k]);
            }
#else
            constexpr auto n = static_cast<std::size_t> (stages);
            double stA[n][2], stB[n][2];

            for (int k = 0; k < stages; ++k)
            {
                std::copy (lefts[k]->getState(), lefts[k]->getState() + 2, stA[k]);
                std::copy (rights[k]->getState(), rights[k]->getState() + 2, stB[k]);
            }

            for (int i = 0; i < numSamples; ++i)
            {
                for (int k = 0; k < stages; ++k)
                {
                    left[i] = filterStep<2> (lefts[k]->coefficients.getRawDataPointer(), stA[k], left[i]);
                    right[i] = filterStep<2> (rights[k]->coefficients.getRawDataPointer(), stB[k], right[i]);
                }
            }

            for (int k = 0; k < stages; ++k)
            {
                std::copy (stA[k], stA[k] + 2, lefts[k]->getState());
                std::copy (stB[k], stB[k] + 2, rights[k]->getState());
            }
#endif
        }
    }

    bool Filter::readyForTargetsAfterTaking() noexcept
    {
        // Any waiting set is taken first, so landed refers to the set actually in use.
        takePending (false);

        if (order != 2)
            return false;

        // Once set, landed holds until a new set, a prepare or takeStateFrom clears it, which
        // spares the per-coefficient comparison each block.
        if (! landed)
            landed = isOnTargets();

        return landed;
    }

    bool Filter::readyAsBiquad() noexcept
    {
        takePending (false);
        // Unlike readyForTargetsAfterTaking, this ignores whether the glide has landed.
        return order == 2;
    }

    void Filter::processPairsInSeriesOnTargets (Filter* const* lefts, Filter* const* rights, int count,
                                                double* leftSamples, double* rightSamples, int numSamples) noexcept
    {
        switch (count)
        {
            case 1:
                processPairsInSeries<1> (lefts, rights, leftSamples, rightSamples, numSamples);
                break;
            case 2:
                processPairsInSeries<2> (lefts, rights, leftSamples, rightSamples, numSamples);
                break;
            case 3:
                processPairsInSeries<3> (lefts, rights, leftSamples, rightSamples, numSamples);
                break;
            case 4:
                processPairsInSeries<4> (lefts, rights, leftSamples, rightSamples, numSamples);
                break;
            default:
                // Counts outside 1 to 4 leave both the samples and the states untouched.
                jassertfalse;
                return;
        }

        // Snapped once after the whole block, as processInternal does.
        for (int k = 0; k < count; ++k)
        {
            lefts[k]->snapToZero();
            rights[k]->snapToZero();
        }
    }

    bool Filter::isOnTargets() const noexcept
    {
        // Order 0 and orders above 3 keep no smoothers, so they count as on their targets.
        if (order < 1 || order > 3)
            return true;

        const auto* target = coefficients.getRawDataPointer();
        const auto count = 2 * (int) order + 1;

        for (int k = 0; k < count; ++k)
        {
            const auto& s = smoother[k <= (int) order ? k : 3 + k - (int) order];

            // Compared bitwise, like onTargets in processing, so landed agrees with where the
            // glide loop switched to the targets.
            if (std::memcmp (&s.current, target + k, sizeof (double)) != 0)
                return false;
        }

        return true;
    }

    void Filter::processStereoInPlace (Filter& left, Filter& right, double* leftSamples, double* rightSamples,
                                       int numSamples) noexcept
    {
        // Uses & rather than && so that both filters take their pending sets, even when the left
        // one is not ready.
        if (left.readyForTargets() & right.readyForTargets())
        {
            Filter* lefts[] = { &left };
            Filter* rights[] = { &right };
            // With both filters on their targets, one register runs both channels.
            processPairsInSeriesOnTargets (lefts, rights, 1, leftSamples, rightSamples, numSamples);
            return;
        }

        // Otherwise each channel glides on its own smoothers.
        left.processInternal (leftSamples, leftSamples, numSamples, left.coefficients.getRawDataPointer());
        right.processInternal (rightSamples, rightSamples, numSamples, right.coefficients.getRawDataPointer());
    }

    void Filter::processInternal (const double* input, double* output, int numSamples, double* coeffs) noexcept
    {
        takePending (false);

        const auto* c = coeffs;
        auto* s = state.get();

        switch (order)
        {
            case 0:
            {
                // An order 0 set with no values passes samples unchanged; otherwise its single
                // value scales them.
                const auto gain = coefficients.size() > 0 ? c[0] : 1.0;

                for (int i = 0; i < numSamples; ++i)
                    output[i] = gain * input[i];

                break;
            }

            case 1:
                processSmoothed<1> (smoother, c, s, input, output, numSamples);
                break;
            case 2:
                processSmoothed<2> (smoother, c, s, input, output, numSamples);
                break;
            case 3:
                processSmoothed<3> (smoother, c, s, input, output, numSamples);
                break;

            default:
            {
                // Higher orders run on the targets directly: no smoothers are kept for them.
                const auto n = order;

                for (int i = 0; i < numSamples; ++i)
                {
                    const auto x = input[i];
                    const auto y = c[0] * x + s[0];

                    for (std::size_t j = 0; j + 1 < n; ++j)
                        s[j] = c[j + 1] * x - c[n + 1 + j] * y + s[j + 1];

                    s[n - 1] = c[n] * x - c[2 * n] * y;
                    output[i] = y;
                }

                break;
            }
        }

        // The states of every order are snapped after the block.
        snapToZero();
    }

    bool Filter::hasSameResponseAs (Filter& other) noexcept
    {
        // Pending sets are taken first, so the comparison is between the sets in use.
        takePending (false);
        other.takePending (false);

        if (order != other.order || coefficients.size() != other.coefficients.size())
            return false;

        if (! sameBits (coefficients.getRawDataPointer(), other.coefficients.getRawDataPointer(),
                        (std::size_t) coefficients.size()))
            return false;

        // Glide steps and snap sizes must match too, but not the current values, which belong to
        // the state.
        for (int k = 0; k < (int) std::size (smoother); ++k)
            if (! sameBits (&smoother[k].step, &other.smoother[k].step, 1)
                || ! sameBits (&smoother[k].minimum, &other.smoother[k].minimum, 1))
                return false;

        return true;
    }

    bool Filter::hasSameStateAs (const Filter& other) const noexcept
    {
        // Compares only the part of the state storage both filters have, then every smoother's
        // current value.
        if (order != other.order
            || ! sameBits (state.get(), other.state.get(), std::min (stateCapacity, other.stateCapacity)))
            return false;

        for (int k = 0; k < (int) std::size (smoother); ++k)
            if (! sameBits (&smoother[k].current, &other.smoother[k].current, 1))
                return false;

        return true;
    }

    void Filter::takeStateFrom (const Filter& other) noexcept
    {
        if (order != other.order)
            return;

        // Copies the states and the glide positions, so this filter carries on from where the
        // other stands.
        std::copy (other.state.get(), other.state.get() + std::min (stateCapacity, other.stateCapacity), state.get());

        for (int k = 0; k < (int) std::size (smoother); ++k)
            smoother[k].current = other.smoother[k].current;

        // The copied glide positions may not sit on this filter's targets, so readiness is checked
        // again.
        landed = false;
    }
}
