/*
 * Changes the shared sample rate and tells each listed client the new and previous rates.
 */
#include "dsp/Stk.h"

namespace stk
{
    void Stk::setSampleRate (double rate)
    {
        if (! (rate > 0.0) || rate == sampleRate)
            return;

        const auto previousRate = sampleRate;
        sampleRate = rate;

        for (auto* client : clients)
            client->sampleRateChanged (rate, previousRate);
    }
}
