#include "presets/PresetNames.h"

#include "platform/FileOperations.h"
#include "presets/PresetFormat.h"

namespace PresetNames
{
    juce::String makeLegalName (const juce::String& typed)
    {
        return juce::File::createLegalFileName (typed.trim())
            .trimCharactersAtStart (". ")
            .trimCharactersAtEnd (". ");
    }

    juce::String presetFileName (const juce::String& legalName)
    {
        if (legalName.endsWithIgnoreCase (Globals::PresetExtention))
            return legalName;

        return legalName + Globals::PresetExtention;
    }

    juce::File firstFreeName (const juce::File& file)
    {
        if (! platform::isOccupied (file))
            return file;

        // Numbered as the framework numbers free names, but every candidate is
        // looked for by its exact bytes: a name that is no text would be
        // looked for under another spelling by the framework's own check.
        const auto folder = file.getParentDirectory();
        const auto suffix = file.getFileExtension();
        auto prefix = file.getFileNameWithoutExtension();
        int number = 1;

        // A name that already ends in a bracketed number counts on from it.
        if (prefix.trim().endsWithChar (')'))
        {
            const auto open = prefix.lastIndexOfChar ('('), close = prefix.lastIndexOfChar (')');

            if (open > 0 && close > open && prefix.substring (open + 1, close).containsOnly ("0123456789"))
            {
                number = prefix.substring (open + 1, close).getIntValue();
                prefix = prefix.substring (0, open);
            }
        }

        for (;;)
        {
            const auto candidate = folder.getChildFile (prefix + "(" + juce::String (++number) + ")" + suffix);

            if (! platform::isOccupied (candidate))
                return candidate;
        }
    }
}
