#include "presets/PresetListing.h"

#include "processor/Globals.h"

#include <algorithm>
#include <deque>

namespace
{
    // The comparison the list has always used, letter by letter on upper case;
    // computed once per name instead of twice per comparison.
    std::vector<juce::juce_wchar> nameKey (const juce::File& file)
    {
        const auto name = file.getFileNameWithoutExtension();
        std::vector<juce::juce_wchar> key;
        key.reserve ((size_t) name.length());

        for (auto p = name.getCharPointer(); ! p.isEmpty();)
            key.push_back (juce::CharacterFunctions::toUpperCase (p.getAndAdvance()));

        return key;
    }

    // For each position, how many earlier entries have a strictly greater rank.
    std::vector<int> greaterBefore (const std::vector<int>& ranks, int numRanks)
    {
        std::vector<int> counts (ranks.size()), tree ((size_t) numRanks + 1, 0);
        int seen = 0;

        for (size_t i = 0; i < ranks.size(); ++i)
        {
            int notGreater = 0;

            for (int r = ranks[i] + 1; r > 0; r -= r & -r)
                notGreater += tree[(size_t) r];

            counts[i] = seen - notGreater;

            for (int r = ranks[i] + 1; r <= numRanks; r += r & -r)
                ++tree[(size_t) r];

            ++seen;
        }

        return counts;
    }

    /*  How one group of equal entries ends up after the passes. In a pass, the
        first entry of the group that no greater entry precedes is carried
        forward past its equals (they are exchanged too) until a greater entry
        takes over; every group member behind a greater entry moves one place
        towards the front. So a member joins the "front run" once the greater
        entries before it have all passed it (one per pass), and each pass
        rotates the front run by one. Members that never join keep their order
        behind it. */
    std::vector<int> settleGroup (const std::vector<int>& members, const std::vector<int>& blockers, int passes)
    {
        std::deque<int> front;
        size_t next = 0;
        int pass = 1;

        while (pass <= passes)
        {
            while (next < members.size() && blockers[next] <= pass - 1)
                front.push_back (members[next++]);

            const auto nextJoin = next < members.size() ? blockers[next] + 1 : passes + 1;
            const auto until = juce::jmin (nextJoin, passes + 1);

            if (! front.empty())
            {
                for (auto turns = (until - pass) % (int) front.size(); --turns >= 0;)
                {
                    front.push_back (front.front());
                    front.pop_front();
                }
            }

            pass = until;
        }

        std::vector<int> order (front.begin(), front.end());
        order.insert (order.end(), members.begin() + (std::ptrdiff_t) next, members.end());
        return order;
    }
}

namespace PresetListing
{
    bool hasPresetExtension (const juce::File& file)
    {
        return file.getFileExtension().equalsIgnoreCase (Globals::PresetExtention);
    }

    bool isDefaultName (const juce::File& file)
    {
        return file.getFileNameWithoutExtension().equalsIgnoreCase ("Default");
    }

    bool isHiddenName (const juce::File& file)
    {
        return file.getFileName().startsWith (".");
    }

    std::vector<int> exchangeSortOrder (const std::vector<int>& ranks)
    {
        const auto n = (int) ranks.size();
        std::vector<int> order;

        if (n < 2)
        {
            for (int i = 0; i < n; ++i)
                order.push_back (i);

            return order;
        }

        const auto numRanks = *std::max_element (ranks.begin(), ranks.end()) + 1;
        const auto blockers = greaterBefore (ranks, numRanks);

        std::vector<std::vector<int>> groups ((size_t) numRanks), groupBlockers ((size_t) numRanks);

        for (int i = 0; i < n; ++i)
        {
            groups[(size_t) ranks[(size_t) i]].push_back (i);
            groupBlockers[(size_t) ranks[(size_t) i]].push_back (blockers[(size_t) i]);
        }

        order.reserve ((size_t) n);

        for (size_t r = 0; r < groups.size(); ++r)
        {
            if (groups[r].size() < 2)
            {
                order.insert (order.end(), groups[r].begin(), groups[r].end());
                continue;
            }

            const auto settled = settleGroup (groups[r], groupBlockers[r], n - 1);
            order.insert (order.end(), settled.begin(), settled.end());
        }

        return order;
    }

    juce::Array<juce::File> sortedByName (const juce::Array<juce::File>& files)
    {
        const auto n = files.size();
        std::vector<std::vector<juce::juce_wchar>> keys;
        keys.reserve ((size_t) n);

        for (const auto& file : files)
            keys.push_back (nameKey (file));

        std::vector<int> byKey ((size_t) n);

        for (int i = 0; i < n; ++i)
            byKey[(size_t) i] = i;

        std::sort (byKey.begin(), byKey.end(), [&keys] (int a, int b) { return keys[(size_t) a] < keys[(size_t) b]; });

        std::vector<int> ranks ((size_t) n, 0);

        for (int i = 1; i < n; ++i)
        {
            const auto previous = byKey[(size_t) i - 1], current = byKey[(size_t) i];
            ranks[(size_t) current] = ranks[(size_t) previous] + (keys[(size_t) previous] == keys[(size_t) current] ? 0 : 1);
        }

        juce::Array<juce::File> sorted;
        sorted.ensureStorageAllocated (n);

        for (auto index : exchangeSortOrder (ranks))
            sorted.add (files.getReference (index));

        return sorted;
    }
}
