#include "presets/PresetListing.h"

#include "presets/PresetFormat.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>

namespace
{
    // Upper case as the framework's case-blind comparisons make it (the C
    // library's, which follows the locale), with the ASCII answers looked up
    // once per listing instead of asked for every letter of every name.
    struct UpperCase
    {
        UpperCase()
        {
            for (juce::juce_wchar c = 0; c < 128; ++c)
                ascii[(size_t) c] = juce::CharacterFunctions::toUpperCase (c);
        }

        juce::juce_wchar operator() (juce::juce_wchar c) const
        {
            return c >= 0 && c < 128 ? ascii[(size_t) c] : juce::CharacterFunctions::toUpperCase (c);
        }

        std::array<juce::juce_wchar, 128> ascii {};
    };

    // Where a file's name, its extension and its name without extension lie in
    // the bytes of its path, by the framework's rules: the extension starts at
    // the name's last dot, even a leading one, while a leading dot never ends
    // the name without extension. Separators and dots never occur inside a
    // multi-byte character, so the bytes can be searched directly.
    struct NameParts
    {
        explicit NameParts (const juce::File& file)
        {
            const auto* path = file.getFullPathName().toRawUTF8();
            const auto separator = (char) juce::File::getSeparatorChar();
            end = path + std::strlen (path);
            name = end;

            while (name > path && name[-1] != separator)
                --name;

            const char* dot = end;

            while (dot > name && *dot != '.')
                --dot;

            extension = *dot == '.' ? dot : end;
            stemEnd = extension > name ? extension : end;
        }

        const char* name;
        const char* extension;
        const char* stemEnd;
        const char* end;
    };

    void appendUpperCase (std::vector<juce::juce_wchar>& out, const char* begin, const char* end, const UpperCase& upper)
    {
        for (juce::CharPointer_UTF8 p (begin); p.getAddress() < end && ! p.isEmpty();)
            out.push_back (upper (p.getAndAdvance()));
    }

    bool equalsIgnoringCase (const char* begin, const char* end, const std::vector<juce::juce_wchar>& upperText, const UpperCase& upper)
    {
        size_t i = 0;

        for (juce::CharPointer_UTF8 p (begin); p.getAddress() < end && ! p.isEmpty(); ++i)
            if (i >= upperText.size() || upper (p.getAndAdvance()) != upperText[i])
                return false;

        return i == upperText.size();
    }

    std::vector<juce::juce_wchar> upperCaseOf (const juce::String& text, const UpperCase& upper)
    {
        std::vector<juce::juce_wchar> result;
        appendUpperCase (result, text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8(), upper);
        return result;
    }

    // The comparison the list has always used, letter by letter on upper case:
    // the keys of all names in one buffer, each computed once.
    struct NameKeys
    {
        void add (const NameParts& parts, const UpperCase& upper)
        {
            starts.push_back (letters.size());
            appendUpperCase (letters, parts.name, parts.stemEnd, upper);
        }

        size_t size() const { return starts.size(); }

        bool less (size_t a, size_t b) const
        {
            return std::lexicographical_compare (begin (a), end (a), begin (b), end (b));
        }

        bool equal (size_t a, size_t b) const
        {
            return std::equal (begin (a), end (a), begin (b), end (b));
        }

        const juce::juce_wchar* begin (size_t i) const { return letters.data() + starts[i]; }
        const juce::juce_wchar* end (size_t i) const { return letters.data() + (i + 1 < starts.size() ? starts[i + 1] : letters.size()); }

        std::vector<juce::juce_wchar> letters;
        std::vector<size_t> starts;
    };

    // Dense ranks of the keys: equal keys, equal ranks.
    std::vector<int> ranksOf (const NameKeys& keys)
    {
        const auto n = keys.size();
        std::vector<int> byKey (n), ranks (n, 0);

        for (size_t i = 0; i < n; ++i)
            byKey[i] = (int) i;

        std::sort (byKey.begin(), byKey.end(), [&keys] (int a, int b) { return keys.less ((size_t) a, (size_t) b); });

        for (size_t i = 1; i < n; ++i)
        {
            const auto previous = (size_t) byKey[i - 1], current = (size_t) byKey[i];
            ranks[current] = ranks[previous] + (keys.equal (previous, current) ? 0 : 1);
        }

        return ranks;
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
        behind it. The members come in input order. */
    void settleGroup (const int* members, size_t count, const std::vector<int>& blockers, int passes, std::vector<int>& order)
    {
        std::deque<int> front;
        size_t next = 0;
        int pass = 1;

        while (pass <= passes)
        {
            while (next < count && blockers[(size_t) members[next]] <= pass - 1)
                front.push_back (members[next++]);

            const auto nextJoin = next < count ? blockers[(size_t) members[next]] + 1 : passes + 1;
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

        order.insert (order.end(), front.begin(), front.end());
        order.insert (order.end(), members + next, members + count);
    }

    juce::Array<juce::File> inKeyOrder (const juce::Array<juce::File>& files, const NameKeys& keys)
    {
        juce::Array<juce::File> sorted;
        sorted.ensureStorageAllocated (files.size());

        for (auto index : PresetListing::exchangeSortOrder (ranksOf (keys)))
            sorted.add (files.getReference (index));

        return sorted;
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

        // The positions grouped by rank, each group in input order.
        std::vector<int> groupStart ((size_t) numRanks + 1, 0), grouped ((size_t) n);

        for (auto rank : ranks)
            ++groupStart[(size_t) rank + 1];

        for (size_t r = 1; r < groupStart.size(); ++r)
            groupStart[r] += groupStart[r - 1];

        auto fill = groupStart;

        for (int i = 0; i < n; ++i)
            grouped[(size_t) fill[(size_t) ranks[(size_t) i]]++] = i;

        order.reserve ((size_t) n);

        for (size_t r = 0; r + 1 < groupStart.size(); ++r)
        {
            const auto* members = grouped.data() + groupStart[r];
            const auto count = (size_t) (groupStart[r + 1] - groupStart[r]);

            if (count < 2)
                order.insert (order.end(), members, members + count);
            else
                settleGroup (members, count, blockers, n - 1, order);
        }

        return order;
    }

    juce::Array<juce::File> sortedByName (const juce::Array<juce::File>& files)
    {
        const UpperCase upper;
        NameKeys keys;

        for (const auto& file : files)
            keys.add (NameParts (file), upper);

        return inKeyOrder (files, keys);
    }

    juce::Array<juce::File> folderRows (const juce::Array<juce::File>& listing)
    {
        const UpperCase upper;
        const auto extension = upperCaseOf (Globals::PresetExtention, upper);
        const auto defaultName = upperCaseOf ("Default", upper);

        juce::Array<juce::File> presets, defaults;
        NameKeys keys;

        for (const auto& file : listing)
        {
            const NameParts parts (file);

            if (*parts.name == '.' || ! equalsIgnoringCase (parts.extension, parts.end, extension, upper))
                continue;

            if (equalsIgnoringCase (parts.name, parts.stemEnd, defaultName, upper))
            {
                defaults.insert (0, file);
                continue;
            }

            presets.add (file);
            keys.add (parts, upper);
        }

        defaults.addArray (inKeyOrder (presets, keys));
        return defaults;
    }
}
