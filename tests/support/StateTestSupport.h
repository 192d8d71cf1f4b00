/*
 * Helpers for state and preset tests. They build state XML as text, wrap it in an envelope blob
 * with StateEnvelope::write, and write it as a preset file. They also parse files, or a
 * processor's state, back into XML through StateEnvelope::parse. File work stays in the preset
 * folder of the temporary home, which freshPresetsFolder checks and empties. finishPresetUpkeep
 * waits for the processor's file worker to go idle, and the parameter helpers read and set values
 * through the processor's apvts.
 */
#pragma once

#include <gtest/gtest.h>

#include "TestEnvironment.h"
#include "platform/Locations.h"
#include "processor/PluginProcessor.h"
#include "presets/PresetFileWriter.h"
#include "presets/StateBlob.h"
#include "presets/StateEnvelope.h"
#include "presets/PresetOptionWorkerSeam.h"

namespace statetest
{
    // The preset folder of the temporary home, emptied. Refuses any folder
    // outside the temporary home, so a broken environment cannot touch real presets.
    inline juce::File freshPresetsFolder()
    {
        const auto folder = platform::presetsFolder();
        const juce::File home (testenv::temporaryHome());

        // An empty temporary home, or a folder outside it, aborts the whole run before
        // deleteRecursively can remove whatever folder platform::presetsFolder names.
        if (testenv::temporaryHome().empty() || ! folder.isAChildOf (home))
        {
            ADD_FAILURE() << "preset folder outside the temporary home: " << folder.getFullPathName();
            std::abort();
        }

        // The folder is only deleted; writePreset creates it again when it writes a file.
        folder.deleteRecursively();
        return folder;
    }

    inline juce::String paramXml (const juce::String& id, const juce::String& value)
    {
        // Values are pasted in without escaping, so ids and values must not contain quotes or
        // angle brackets.
        return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
    }

    inline juce::String entryXml (const juce::String& id, const juce::String& value, const juce::String& tag = "EXTRA")
    {
        return "<" + tag + " id=\"" + id + "\" value=\"" + value + "\"/>";
    }

    inline juce::String stateText (const juce::String& children, const juce::String& root = "R46")
    {
        // For example, stateText (paramXml ("gain", "0.5")) gives <R46><PARAM id="gain"
        // value="0.5"/></R46>.
        return "<" + root + ">" + children + "</" + root + ">";
    }

    inline juce::MemoryBlock blobOf (const juce::String& xmlText)
    {
        juce::MemoryBlock blob;
        // The parse result is dereferenced directly, so xmlText must be well-formed XML.
        StateEnvelope::write (*juce::parseXML (xmlText), blob);
        return blob;
    }

    inline void writePreset (const juce::File& file, const juce::String& xmlText)
    {
        file.getParentDirectory().createDirectory();
        const auto blob = blobOf (xmlText);
        // On failure, ASSERT_TRUE returns only from this helper; the calling test carries on
        // unless it checks for a fatal failure.
        ASSERT_TRUE (file.replaceWithData (blob.getData(), blob.getSize()));
    }

    inline juce::MemoryBlock fileBytes (const juce::File& file)
    {
        juce::MemoryBlock content;
        // A missing or unreadable file gives an empty block.
        file.loadFileAsData (content);
        return content;
    }

    inline std::unique_ptr<juce::XmlElement> presetXml (const juce::File& file)
    {
        const auto content = fileBytes (file);
        // The file must hold what StateEnvelope::write produces, since it is read back through the
        // envelope.
        return StateEnvelope::parse (content.getData(), content.getSize());
    }

    inline juce::MemoryBlock stateOf (PluginProcessor& processor)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return blob;
    }

    inline std::unique_ptr<juce::XmlElement> stateXml (PluginProcessor& processor)
    {
        const auto blob = stateOf (processor);
        return StateEnvelope::parse (blob.getData(), blob.getSize());
    }

    /** The "value" of every child tagged EXTRA whose id is id, in order. */
    inline juce::StringArray entryValues (const juce::XmlElement& xml, const juce::String& id)
    {
        juce::StringArray values;

        for (auto* child : xml.getChildIterator())
            if (child->hasTagName ("EXTRA") && child->getStringAttribute ("id") == id)
                values.add (child->getStringAttribute ("value"));

        return values;
    }

    inline float parameterValue (PluginProcessor& processor, const juce::String& id)
    {
        // Returns the parameter's plain value rather than its 0–1 form; id must name a parameter
        // of the apvts.
        return processor.apvts.getRawParameterValue (id)->load();
    }
}

namespace statetest
{
    /** Waits until the processor's file worker has done what it was given: the
        start-up upkeep of the top-level presets runs there. */
    inline void finishPresetUpkeep (PluginProcessor& processor)
    {
        // Checks every millisecond, up to 30000 times, so the wait lasts at least about 30
        // seconds.
        for (int i = 0; i < 30000 && PresetOptionWorkerSeam::isBusy (processor.presetFileWriter); ++i)
            juce::Thread::sleep (1);

        ASSERT_FALSE (PresetOptionWorkerSeam::isBusy (processor.presetFileWriter)) << "the preset upkeep did not finish";
    }

    inline void setParameterValue (PluginProcessor& processor, const juce::String& id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        // value is given in the parameter's own range and is normalised before it is set and
        // reported to the host.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}
