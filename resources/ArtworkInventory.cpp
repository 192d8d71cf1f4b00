/*
 * Holds the table of embedded pictures that the build generates and answers lookups on it by a
 * linear scan. It finds an entry by its number or, for a picture with a theme, the first entry
 * that shows the same Picture in the other theme.
 */
#include "resources/ArtworkInventory.h"

namespace artwork
{
    namespace
    {
        using P = Picture;
        constexpr auto S = Theme::shared;
        constexpr auto D = Theme::dark;
        constexpr auto B = Theme::bright;

        // Made by the build from resources/Artwork.list, the list the artwork
        // generator draws from too.
        const std::vector<ImageEntry> entries {
#include "ArtworkTable.inc"
        };
    }

    const std::vector<ImageEntry>& ArtworkInventory::all()
    {
        return entries;
    }

    const ImageEntry* ArtworkInventory::find (int number)
    {
        for (auto& e : entries)
            if (e.number == number)
                return &e;

        return nullptr;
    }

    const ImageEntry* ArtworkInventory::partnerOf (const ImageEntry& item)
    {
        // A shared picture is drawn in both themes, so it never has a partner.
        if (item.theme == Theme::shared)
            return nullptr;

        // Shared entries are skipped, so a themed picture is only ever paired with the other
        // theme.
        for (auto& e : entries)
            if (e.picture == item.picture && e.theme != item.theme && e.theme != Theme::shared)
                return &e;

        return nullptr;
    }
}
