#include "look/SizeSettle.h"

#include <juce_events/juce_events.h>

#include <map>
#include <set>

namespace
{
    struct Settling
    {
        std::map<const void*, int> movers; // size changes since each last held still
        std::set<SizeSettle::Member*> waiting;
        std::set<SizeSettle::Member*> telling; // not told yet in this settling
    };

    Settling& settling()
    {
        static Settling s;
        return s;
    }
}

SizeSettle::Member::~Member()
{
    SizeSettle::leave (*this);
}

void SizeSettle::moved (const void* mover)
{
    JUCE_ASSERT_MESSAGE_THREAD
    ++settling().movers[mover];
}

void SizeSettle::settled (const void* mover)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& s = settling();
    s.movers.erase (mover);

    if (isMoving())
        return;

    // Told from a list of their own: a member told may wait again, or let
    // another one go.
    s.telling.merge (s.waiting);
    s.waiting.clear();

    while (! s.telling.empty())
    {
        auto* member = *s.telling.begin();
        s.telling.erase (s.telling.begin());
        member->sizeSettled();
    }
}

bool SizeSettle::isMoving() noexcept
{
    for (auto& [mover, changes] : settling().movers)
        if (changes > 1)
            return true;

    return false;
}

void SizeSettle::waitFor (Member& member)
{
    JUCE_ASSERT_MESSAGE_THREAD
    settling().waiting.insert (&member);
}

void SizeSettle::leave (Member& member)
{
    settling().waiting.erase (&member);
    settling().telling.erase (&member);
}
