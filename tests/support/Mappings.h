#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace testmappings
{
    /** One mapping of this process, as the system lists it. */
    struct Mapping
    {
        uintptr_t start = 0, end = 0;
        bool found = false;
        bool largePagesEligible = false; // the system may back it with large pages
    };

    /** The mapping that holds an address, from /proc/self/smaps. */
    inline Mapping mappingHolding (const void* address)
    {
        const auto at = (uintptr_t) address;
        std::ifstream smaps ("/proc/self/smaps");
        Mapping mapping;
        std::string line;

        while (std::getline (smaps, line))
        {
            uintptr_t start = 0, end = 0;
            char dash = 0;
            std::istringstream range (line);

            if (line.find ('-') != std::string::npos && (range >> std::hex >> start >> dash >> end) && dash == '-' && line.find (':') > line.find (' '))
            {
                if (mapping.found)
                    break;

                if (start <= at && at < end)
                    mapping = { start, end, true, false };

                continue;
            }

            if (mapping.found && line.rfind ("THPeligible:", 0) == 0)
                mapping.largePagesEligible = line.find ('1') != std::string::npos;
        }

        return mapping;
    }

    /** True where the system offers large pages to memory that asks for them. */
    inline bool largePagesOffered()
    {
        std::ifstream setting ("/sys/kernel/mm/transparent_hugepage/enabled");
        std::string text;
        std::getline (setting, text);
        return ! text.empty() && text.find ("[never]") == std::string::npos;
    }

    /** Where a picture's pixels begin. */
    inline const void* pixelsOf (const juce::Image& image)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        return pixels.data;
    }
}
