#pragma once

#include <cstddef>

// Vector operations on sample buffers. On macOS these are the jobs the system's
// vector library does; here they are plain loops the compiler can vectorise.
namespace platform
{
    void clear (double* dest, std::size_t n) noexcept;
    void clear (float* dest, std::size_t n) noexcept;

    /** dest[i] = src[i] * scale */
    void scale (const double* src, double scale, double* dest, std::size_t n) noexcept;

    /** dest[i] = src[i] * scale + add[i] */
    void scaledAdd (const double* src, double scale, const double* add, double* dest, std::size_t n) noexcept;

    /** dest[i] = a[i] + b[i] */
    void add (const double* a, const double* b, double* dest, std::size_t n) noexcept;
}
