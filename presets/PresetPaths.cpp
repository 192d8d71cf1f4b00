/*
 * Turns path text into absolute lists of steps and decides containment by comparing those lists.
 * resolve resolves the "." and ".." steps of a relative path against the folder's own steps and
 * joins the result. isInside does the same for both the item and the preset folder, passes each
 * through platform::realLocation, and then checks that the folder's steps are a prefix of the
 * item's steps, matching case the way the file system does. holdsItem judges the folder that holds
 * an item rather than the item itself.
 */
#include "presets/PresetPaths.h"

#include "platform/FolderLinks.h"

namespace PresetPaths
{
    namespace
    {
        // The steps of a path after "." and ".." are applied; an empty result is the root.
        juce::StringArray resolvedSteps (const juce::String& path, juce::StringArray steps = {})
        {
            // The path is split on the separator with no quote characters. An empty step, from a
            // leading or doubled separator, is skipped like ".". For example, "/a/b/../c" gives
            // [a, c].
            const auto separator = juce::File::getSeparatorString();

            for (const auto& step : juce::StringArray::fromTokens (path, separator, {}))
            {
                if (step.isEmpty() || step == ".")
                    continue;

                if (step == "..")
                {
                    // A ".." at the root has nothing to remove, so "/../x" gives [x].
                    if (! steps.isEmpty())
                        steps.remove (steps.size() - 1);

                    continue;
                }

                steps.add (step);
            }

            return steps;
        }

        juce::String joined (const juce::StringArray& steps)
        {
            const auto separator = juce::File::getSeparatorString();
            // With no steps this gives the separator alone, so a path that resolves to nothing
            // names the root.
            return separator + steps.joinIntoString (separator);
        }

        bool sameStep (const juce::String& a, const juce::String& b)
        {
            return juce::File::areFileNamesCaseSensitive() ? a == b : a.equalsIgnoreCase (b);
        }

        // Steps are compared whole, so "/Presets2/x" is not inside "/Presets", although the first
        // text starts with the second.
        bool startsWithSteps (const juce::StringArray& path, const juce::StringArray& folder)
        {
            if (path.size() < folder.size())
                return false;

            for (int i = 0; i < folder.size(); ++i)
                if (! sameStep (path[i], folder[i]))
                    return false;

            return true;
        }

        juce::StringArray absoluteSteps (const juce::File& folder, const juce::String& path)
        {
            // A path is taken on its own only when it is absolute and also begins with the
            // separator. Every other path is added to the folder's resolved steps.
            if (juce::File::isAbsolutePath (path) && path.startsWith (juce::File::getSeparatorString()))
                return resolvedSteps (path);

            return resolvedSteps (path, resolvedSteps (folder.getFullPathName()));
        }
    }

    juce::File resolve (const juce::File& folder, const juce::String& path)
    {
        if (path.isEmpty() || folder == juce::File())
            return {};

        return juce::File (joined (absoluteSteps (folder, path)));
    }

    bool isInside (const juce::File& presetsFolder, const juce::String& path)
    {
        if (path.isEmpty() || presetsFolder == juce::File())
            return false;

        const auto item = platform::realLocation (juce::File (joined (absoluteSteps (presetsFolder, path))));
        // The folder is resolved through links too, so a preset folder reached through a link
        // still matches the item's real location.
        const auto folder = platform::realLocation (juce::File (joined (resolvedSteps (presetsFolder.getFullPathName()))));

        // If realLocation gives no file for either side, the item counts as outside.
        if (item == juce::File() || folder == juce::File())
            return false;

        return startsWithSteps (resolvedSteps (item.getFullPathName()), resolvedSteps (folder.getFullPathName()));
    }

    bool isInside (const juce::File& presetsFolder, const juce::File& file)
    {
        return file != juce::File() && isInside (presetsFolder, file.getFullPathName());
    }

    bool holdsItem (const juce::File& presetsFolder, const juce::File& item)
    {
        if (item == juce::File() || presetsFolder == juce::File())
            return false;

        const auto textual = resolve (presetsFolder, item.getFullPathName());

        // The preset folder itself is checked directly, because its parent lies outside it.
        if (textual == resolve (presetsFolder, presetsFolder.getFullPathName()))
            return isInside (presetsFolder, textual);

        // Only the parent is followed through links, so a link inside the folder is judged by
        // where it sits, not by what it leads to.
        return isInside (presetsFolder, textual.getParentDirectory());
    }
}
