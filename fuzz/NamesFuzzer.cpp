/*
 * Aborts on any input for which the name entry reports a broken property.
 */
#include "FuzzEntries.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (! fuzzentries::nameBytes (data, size))
        std::abort();

    return 0;
}
