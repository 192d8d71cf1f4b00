/*
 * Lists what the browser shows of one folder: preset rows built from its files, and the
 * sub-folders it may display; with a preset root given, listings are read through that root.
 */
#include "presets/PresetFolderContents.h"

#include "platform/FileAttributes.h"
#include "platform/FolderListing.h"
#include "presets/PresetListing.h"
#include "presets/PresetPaths.h"
#include "platform/UntrustedFile.h"

namespace PresetFolderContents
{
    juce::Array<juce::File> presetRows (const juce::File& presetsRoot, const juce::File& folder)
    {
        // A folder link that leads out of the preset folder shows as empty.
        if (! platform::isFolder (folder) || (presetsRoot != juce::File() && ! PresetPaths::isInside (presetsRoot, folder)))
            return {};

        return PresetListing::folderRows (presetsRoot != juce::File() ? platform::listFolder (presetsRoot, folder).files
                                                                      : platform::listFolder (folder).files);
    }

    juce::Array<juce::File> visibleSubFolders (const juce::File& presetsRoot, const juce::File& folder, bool stopAtFirst)
    {
        juce::Array<juce::File> result;

        // An empty path lists nothing rather than being read.
        if (folder.getFullPathName().isEmpty())
            return result;

        for (const auto& subFolder : platform::listSubFolders (presetsRoot, folder))
        {
            // Dot names and system-hidden folders are passed over before stopAtFirst is checked,
            // so the one kept is the first visible.
            if (subFolder.getFileName().startsWithChar ('.') || platform::isHidden (subFolder))
                continue;

            result.add (subFolder);

            if (stopAtFirst)
                break;
        }

        return result;
    }
}
