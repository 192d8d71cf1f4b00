/*
 * Plain element-wise loops over n entries; n of 0 writes nothing, and no pointer is checked.
 * scaledAdd with src 2, scale 0.5 and add 3 gives 1 + 3 = 4.
 */
#include "platform/VectorOps.h"

namespace platform
{
    void clear (double* dest, std::size_t n) noexcept
    {
        for (std::size_t i = 0; i < n; ++i)
            dest[i] = 0.0;
    }

    void clear (float* dest, std::size_t n) noexcept
    {
        for (std::size_t i = 0; i < n; ++i)
            dest[i] = 0.0f;
    }

    void scale (const double* src, double scale, double* dest, std::size_t n) noexcept
    {
        for (std::size_t i = 0; i < n; ++i)
            dest[i] = src[i] * scale;
    }

    void scaledAdd (const double* src, double scale, const double* add, double* dest, std::size_t n) noexcept
    {
        // Multiply and add stay two rounded steps (no fused multiply-add), as
        // the DSP is built with contraction off.
        for (std::size_t i = 0; i < n; ++i)
        {
            const double product = src[i] * scale;
            dest[i] = product + add[i];
        }
    }

    void add (const double* a, const double* b, double* dest, std::size_t n) noexcept
    {
        for (std::size_t i = 0; i < n; ++i)
            dest[i] = a[i] + b[i];
    }
}
