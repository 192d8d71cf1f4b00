/*
 * Prepares state for a preset file and writes it in three ways. saveAs writes into a folder inside
 * the preset folder and never replaces anything. overwrite replaces a preset the preset folder
 * holds. saveChosen writes wherever the save dialog pointed. Each returns the outcome together
 * with the file that was meant to be written.
 */
#include "presets/PresetSaving.h"

#include "platform/FileOperations.h"
#include "presets/PresetFormat.h"
#include "presets/PresetNames.h"
#include "presets/PresetPaths.h"
#include "presets/StateBlob.h"
#include "presets/StateEnvelope.h"
#include "platform/UntrustedFile.h"

namespace PresetSaving
{
    juce::MemoryBlock asSaved (const juce::MemoryBlock& state)
    {
        // State that does not parse is returned exactly as it came.
        auto xml = StateEnvelope::parse (state.getData(), state.getSize());

        if (xml == nullptr)
            return state;

        auto* mark = xml->getChildByAttribute ("id", Globals::pRedDotState);

        // If the child carrying the pRedDotState id is missing or has another tag, a new
        // pEXTRATree child with that id is added. Its value is then set to 0 either way.
        if (mark == nullptr || ! mark->hasTagName (Globals::pEXTRATree))
        {
            mark = xml->createNewChildElement (Globals::pEXTRATree);
            mark->setAttribute ("id", Globals::pRedDotState);
        }

        mark->setAttribute ("value", 0);

        juce::MemoryBlock saved;
        StateEnvelope::write (*xml, saved);
        return saved;
    }

    Result saveAs (const juce::File& presetsRoot, const juce::File& folder, const juce::String& typedName,
                   const juce::MemoryBlock& content)
    {
        if (folder.getFullPathName().isEmpty() || ! PresetPaths::isInside (presetsRoot, folder) || ! platform::isFolder (folder))
            return { Outcome::invalidDestination, {} };

        const auto legal = PresetNames::makeLegalName (typedName);

        if (legal.isEmpty())
            return { Outcome::emptyName, {} };

        auto target = folder.getChildFile (PresetNames::presetFileName (legal));

        // A taken name moves on to the first free numbered variant, so the write below never needs
        // to replace anything.
        if (platform::isRegularFile (target))
            target = PresetNames::firstFreeName (target);

        if (! platform::writeFileSafely (presetsRoot, target, content, false))
            return { Outcome::writeFailed, target };

        return { Outcome::saved, target };
    }

    bool overwrite (const juce::File& presetsRoot, const juce::File& preset, const juce::MemoryBlock& content)
    {
        // holdsItem is used instead of isInside because the preset file itself is what gets
        // replaced.
        return preset.getFullPathName().isNotEmpty() && PresetPaths::holdsItem (presetsRoot, preset)
               && platform::writeFileSafely (presetsRoot, preset, content, true);
    }

    Result saveChosen (const juce::File& chosen, const juce::MemoryBlock& content)
    {
        // Leading dots are stripped, so ".Bass" becomes "Bass", while a name made only of dots
        // becomes empty.
        const auto name = chosen.getFileName().trimCharactersAtStart (".");

        if (name.isEmpty())
            return { Outcome::emptyName, {} };

        auto file = chosen.getSiblingFile (name);

        if (! file.hasFileExtension (Globals::PresetExtention))
            file = file.withFileExtension (Globals::PresetExtention);

        // This holds only when neither the dots nor the extension changed the file. Only then did
        // the dialog's replace question cover it, and only then may the write replace what is
        // there.
        const bool askedAbout = file == chosen;

        if (! askedAbout)
            file = PresetNames::firstFreeName (file);

        if (! platform::writeFileSafely (file, content, askedAbout))
            return { Outcome::writeFailed, file };

        return { Outcome::saved, file };
    }
}
