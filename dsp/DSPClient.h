#pragma once

namespace stk
{
    /** Base of blocks that want to hear when the shared sample rate changes. */
    class DSPClient
    {
    public:
        virtual ~DSPClient();

        virtual void sampleRateChanged (double newRate, double oldRate);
    };
}
