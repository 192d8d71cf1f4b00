#pragma once

/** Four doubles in one value, for sums that run side by side in registers:
    one AVX register, or two SSE2 ones where the build runs without AVX. The
    arithmetic is the same per lane as on plain doubles, so a lane gives what
    the same steps on one double give. */
using DoubleQuad = double __attribute__ ((vector_size (4 * sizeof (double))));

/** The same in memory, at any double's alignment and read as doubles. */
using DoubleQuadInMemory = double __attribute__ ((vector_size (4 * sizeof (double)), aligned (alignof (double)), may_alias));

/** The four doubles from `first` on, read or written as one quad. */
inline const DoubleQuadInMemory& quadAt (const double* first) noexcept
{
    return *reinterpret_cast<const DoubleQuadInMemory*> (first);
}

inline DoubleQuadInMemory& quadAt (double* first) noexcept
{
    return *reinterpret_cast<DoubleQuadInMemory*> (first);
}
