/*
 * Tracks, in one static record, how many begin() calls are open and how many frames each member
 * still waits for, and tells every member together once nothing is open or awaited.
 */
#include "look/LookChange.h"

#include <juce_events/juce_events.h>

#include <vector>

namespace
{
    struct Changing
    {
        int beginnings = 0;
        std::map<LookChange::Member*, int> members; // frames each still waits for
    };

    Changing& changing()
    {
        static Changing s;
        return s;
    }
}

LookChange::Member::~Member()
{
    LookChange::leave (*this);
}

void LookChange::begin()
{
    JUCE_ASSERT_MESSAGE_THREAD
    ++changing().beginnings;
}

void LookChange::end()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (changing().beginnings > 0)
        --changing().beginnings;

    finishIfComplete();
}

bool LookChange::isPending() noexcept
{
    return changing().beginnings > 0 || ! changing().members.empty();
}

void LookChange::join (Member& member)
{
    JUCE_ASSERT_MESSAGE_THREAD
    changing().members.try_emplace (&member, 0);
}

void LookChange::waitFor (Member& member)
{
    JUCE_ASSERT_MESSAGE_THREAD
    ++changing().members[&member];
}

void LookChange::arrived (Member& member)
{
    auto& members = changing().members;
    const auto found = members.find (&member);

    // An arrival for a member outside the change, or for one waiting for nothing, is ignored, so
    // no count drops below zero.
    if (found == members.end() || found->second == 0)
        return;

    --found->second;
    finishIfComplete();
}

void LookChange::leave (Member& member)
{
    if (changing().members.erase (&member) > 0)
        finishIfComplete();
}

bool LookChange::isMember (const Member& member)
{
    return changing().members.count (const_cast<Member*> (&member)) > 0;
}

void LookChange::finishIfComplete()
{
    auto& s = changing();

    if (s.beginnings > 0)
        return;

    for (auto& [member, waiting] : s.members)
        if (waiting > 0)
            return;

    // Everyone is told in the same message, so their repaints come together.
    std::vector<Member*> told;

    for (auto& [member, waiting] : s.members)
        told.push_back (member);

    // Emptied before anyone is told, so a join or waitFor made from inside a callback starts a new
    // change, and changes to the map cannot disturb the list being walked.
    s.members.clear();

    for (auto* member : told)
        member->lookChanging();

    for (auto* member : told)
        member->lookChanged();
}
