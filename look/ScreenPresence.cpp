#include "look/ScreenPresence.h"

#include "look/PanelPicture.h"
#include "platform/WindowVisibility.h"

#include <algorithm>
#include <vector>

namespace
{
    std::function<bool (const juce::Component&)>& replacement()
    {
        static std::function<bool (const juce::Component&)> answer;
        return answer;
    }

    // Each answer is a round trip to the window system, and the meters and the
    // stars ask whenever they change. A window seen is taken as still seen for
    // a while (one just hidden is drawn a little longer, which costs nothing
    // anyone sees); one not seen is asked about again on the next tick, so
    // that it is drawn as soon as it shows again.
    struct LastAnswer
    {
        juce::ComponentPeer* peer = nullptr;
        juce::uint32 time = 0;
        bool viewable = false;
    };

    constexpr juce::uint32 seenLifetimeMs = 500, notSeenLifetimeMs = 20;

    bool isViewable (juce::ComponentPeer& peer)
    {
        // One answer per window, as several editors may be open at once; an
        // answer outlived by far is dropped, so closed windows leave nothing.
        static std::vector<LastAnswer> answers;
        const auto now = juce::Time::getMillisecondCounter();
        const auto age = [now] (const LastAnswer& a) { return now - a.time; };

        for (auto& answer : answers)
            if (answer.peer == &peer && age (answer) < (answer.viewable ? seenLifetimeMs : notSeenLifetimeMs))
                return answer.viewable;

        answers.erase (std::remove_if (answers.begin(), answers.end(),
                                       [&] (const LastAnswer& a) { return a.peer == &peer || age (a) >= 2 * seenLifetimeMs; }),
                       answers.end());
        answers.push_back ({ &peer, now, platform::isNativeWindowViewable (peer.getNativeHandle()) });
        return answers.back().viewable;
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
