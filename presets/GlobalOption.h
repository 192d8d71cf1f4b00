#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Writing one extra entry (an option that holds for every preset, such as the
    theme choice) into the preset files on disk. */
namespace GlobalOption
{
    /** Sets the entry in a parsed preset: every child tagged treeName (any letter
        case) whose first attribute is id gets "value" = valueText; when no child
        of any tag carries id, one is appended with initialText first. A root that
        is not ours, or one without any child tagged treeName, is left alone.
        True when the element changed. */
    bool applyTo (juce::XmlElement& xml, const juce::String& valueText, const juce::String& id,
                  const juce::String& treeName, const juce::String& initialText);

    struct Outcome
    {
        int written = 0; // files that now hold the new value
        int failed = 0; // preset files that could not be read whole or replaced
        int readOnly = 0; // read-only presets, left as they are
    };

    /** applyTo for every preset file in folder and its sub-folders. Links are
        never followed (what they lead to inside the folder is reached on its own
        path; what lies outside is not ours), hidden files and folders are passed
        over, files that are not states of ours or need no change keep every
        byte, read-only files are left as they are, and each file is replaced
        whole or not at all (mode and owner kept), and only while it is still
        the file that was read: one saved meanwhile is read again. shouldStop is asked
        between files. */
    Outcome writeIntoTree (const juce::File& folder, const juce::String& valueText, const juce::String& id,
                           const juce::String& treeName, const juce::String& initialText,
                           const std::function<bool()>& shouldStop = nullptr);
}
