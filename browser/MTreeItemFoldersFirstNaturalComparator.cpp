/*
 * Orders the sub-folder items of the preset tree: items whose folder exists on disk come first,
 * then names compared naturally. isExistingFolder asks the disk once per item and keeps the answer
 * in the map, so compareElements gives the same answer for a pair throughout one sort.
 * compareNaturally walks both names a character at a time, comparing ASCII letters without regard
 * to case and digit runs by their value.
 */
#include "browser/MTreeItemFoldersFirstNaturalComparator.h"

#include "browser/MTreeViewItem.h"
#include "platform/UntrustedFile.h"

#include <cstdint>

namespace
{
    // The C locale's classes, whatever locale the host has set, so that the
    // order never depends on the machine.
    bool isDecimalDigit (juce::juce_wchar c)
    {
        // Only ASCII digits count; digits of other scripts are compared as plain characters.
        return c >= '0' && c <= '9';
    }

    int32_t toLowerCase (juce::juce_wchar c)
    {
        // Only A to Z are folded, so an accented capital such as É (0xC9) keeps its code point and
        // sorts after every ASCII lower-case letter.
        if (c >= 'A' && c <= 'Z')
            return (int32_t) (c + ('a' - 'A'));

        return (int32_t) c;
    }

    // Digit runs wrap modulo 2^64 and are then compared as signed numbers, so a
    // run of 2^63 or more sorts before small ones; kept so that an order users
    // have seen does not change.
    uint64_t readDigitRun (juce::String::CharPointerType& p)
    {
        uint64_t value = 0;

        while (! p.isEmpty() && isDecimalDigit (*p))
        {
            // For the run "12": 0*10+1 = 1, then 1*10+2 = 12.
            value = value * 10u + (uint64_t) (*p - '0');
            ++p;
        }

        return value;
    }

    void skipZeros (juce::String::CharPointerType& p)
    {
        while (! p.isEmpty() && *p == '0')
            ++p;
    }

    int compareNaturally (const juce::String& first, const juce::String& second)
    {
        auto a = first.getCharPointer();
        auto b = second.getCharPointer();

        for (;;)
        {
            // A name that is a prefix of the other sorts first: "Pad" before "Pad 2".
            if (a.isEmpty())
                return b.isEmpty() ? 0 : -1;

            if (b.isEmpty())
                return 1;

            if (isDecimalDigit (*a) && isDecimalDigit (*b))
            {
                // Leading zeros are skipped, so "007" and "7" both read as 7 and compare equal;
                // "Bass 2" comes before "Bass 10" because 2 < 10.
                skipZeros (a);
                skipZeros (b);

                const auto valueA = (int64_t) readDigitRun (a);
                const auto valueB = (int64_t) readDigitRun (b);

                if (valueA != valueB)
                    return valueA < valueB ? -1 : 1;

                // Equal numbers go on to the characters after the runs.
                continue;
            }

            const auto lowerA = toLowerCase (*a);
            const auto lowerB = toLowerCase (*b);

            if (lowerA != lowerB)
                return lowerA < lowerB ? -1 : 1;

            ++a;
            ++b;
        }
    }
}

bool MTreeItemFoldersFirstNaturalComparator::isExistingFolder (MTreeViewItem* item) const
{
    const auto known = existing.find (item);

    if (known != existing.end())
        return known->second;

    const auto& folder = item->folder;
    // An item with an empty path counts as not a folder without asking the disk.
    const bool isFolder = folder.getFullPathName().isNotEmpty() && platform::isFolder (folder);
    existing.emplace (item, isFolder);
    return isFolder;
}

int MTreeItemFoldersFirstNaturalComparator::compareElements (MTreeViewItem* first, MTreeViewItem* second) const
{
    const auto firstIsFolder = isExistingFolder (first);
    const auto secondIsFolder = isExistingFolder (second);

    if (firstIsFolder != secondIsFolder)
        return firstIsFolder ? -1 : 1;

    // Only the last path component is compared.
    return compareNaturally (first->folder.getFileName(), second->folder.getFileName());
}
