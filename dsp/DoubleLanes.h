#pragma once

/** Eight doubles in one value, for sums that run side by side in registers:
    one AVX-512 register, two AVX ones, or four SSE2 ones, as the code is
    built for. The arithmetic is the same per lane as on plain doubles, so a
    lane gives what the same steps on one double give. */
using DoubleLanes = double __attribute__ ((vector_size (8 * sizeof (double))));

constexpr int doublesPerLanes = 8;

/** The same in memory, at any double's alignment and read as doubles. */
using DoubleLanesInMemory = double __attribute__ ((vector_size (8 * sizeof (double)), aligned (alignof (double)), may_alias));

/** The eight doubles from `first` on, read or written as one value. */
inline const DoubleLanesInMemory& lanesAt (const double* first) noexcept
{
    return *reinterpret_cast<const DoubleLanesInMemory*> (first);
}

inline DoubleLanesInMemory& lanesAt (double* first) noexcept
{
    return *reinterpret_cast<DoubleLanesInMemory*> (first);
}
