/*
 * Gives the client base an out-of-line destructor and a sample-rate handler that ignores both
 * rates.
 */
#include "dsp/DSPClient.h"

namespace stk
{
    DSPClient::~DSPClient() = default;

    void DSPClient::sampleRateChanged (double, double) {}
}
