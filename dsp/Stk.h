#pragma once

#include <vector>

#include "dsp/DSPClient.h"

namespace stk
{
    /** The sample-rate context an instance shares between its sections and
        saturators. Blocks read the rate when they are prepared; clients in the
        list are told of every change, in list order.
    */
    class Stk
    {
    public:
        /** Ignores rates at or below 0 and the current rate. */
        void setSampleRate (double rate);

        double sampleRate = 44100.0;
        std::vector<DSPClient*> clients; // not owned
    };
}
