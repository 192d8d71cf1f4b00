#pragma once

#include <limits>

// What a host, a preset or a broken calculation may hand over instead of a number.
template <typename Number>
constexpr Number notANumber = std::numeric_limits<Number>::quiet_NaN();

template <typename Number>
constexpr Number infinity = std::numeric_limits<Number>::infinity();
