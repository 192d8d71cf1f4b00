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

        return file.getParentDirectory().getNonexistentChildFile (file.getFileNameWithoutExtension(),
                                                                  file.getFileExtension(), true);
    }
}
