#include "look/ScreenPresence.h"

#include "look/PanelPicture.h"
#include "platform/WindowVisibility.h"

namespace
{
    std::function<bool (const juce::Component&)>& replacement()
    {
        static std::function<bool (const juce::Component&)> answer;
        return answer;
    }

    // Each tick several meters ask about the same window: one round trip to the
    // window system answers them all.
    struct LastAnswer
    {
        juce::ComponentPeer* peer = nullptr;
        juce::uint32 time = 0;
        bool viewable = false;
    };

    constexpr juce::uint32 answerLifetimeMs = 20;

    bool isViewable (juce::ComponentPeer& peer)
    {
        static LastAnswer last;
        const auto now = juce::Time::getMillisecondCounter();

        if (last.peer != &peer || now - last.time >= answerLifetimeMs)
            last = { &peer, now, platform::isNativeWindowViewable (peer.getNativeHandle()) };

        return last.viewable;
    }
}

bool ScreenPresence::isOnScreen (const juce::Component& component)
{
    if (auto& answer = replacement())
        return answer (component);

    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;

    auto* peer = component.getPeer();
    return peer != nullptr && isViewable (*peer);
}

bool ScreenPresence::repaintIfSeen (juce::Component& component, juce::Rectangle<int> area)
{
    if (isOnScreen (component))
    {
        component.repaint (area);
        return true;
    }

    for (auto* c = &component; c != nullptr && ! area.isEmpty(); c = c->getParentComponent())
    {
        if (auto* kept = dynamic_cast<PanelPicture*> (c->getCachedComponentImage()))
            kept->invalidate (area);

        if (auto* parent = c->getParentComponent())
            area = parent->getLocalArea (c, area);
    }

    return false;
}

void ScreenPresence::setAnswerForTesting (std::function<bool (const juce::Component&)> answer)
{
    replacement() = std::move (answer);
}
