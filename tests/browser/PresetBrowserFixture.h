#pragma once

#include "presets/PresetFormat.h"
#include "support/BrowserTestSupport.h"
#include "support/MessageBoxRecorder.h"
#include "support/StateTestSupport.h"

#include "presets/BrowserSettings.h"
#include "browser/MPresetManager.h"
#include "processor/PluginProcessorSeam.h"

#include <memory>

namespace browsertest
{
    /** What a drag of one preset file from the list carries. */
    inline juce::DragAndDropTarget::SourceDetails presetDrag (const juce::File& preset)
    {
        auto description = std::make_unique<juce::DynamicObject>();
        description->setProperty ("kind", "files");
        description->setProperty ("paths", juce::Array<juce::var> { preset.getFullPathName() });
        return { juce::var (description.release()), nullptr, {} };
    }

    /** A processor over a preset folder the test fills first, and the browser at
        the size the editor window gives it. */
    struct BrowserRig
    {
        BrowserRig() : folder (statetest::freshPresetsFolder())
        {
            // Tests of one process share the temporary home, and so the settings file.
            platform::browserSettingsFile().deleteFile();
        }

        ~BrowserRig()
        {
            browser.reset();

            if (processor != nullptr)
                PluginProcessorSeam::stopTimer (*processor, 0);
        }

        /** Writes a preset whose threshold tells it apart. */
        juce::File preset (const juce::String& relativePath, float threshold)
        {
            const auto file = folder.getChildFile (relativePath + Globals::PresetExtention);
            statetest::writePreset (file, statetest::stateText (statetest::paramXml (pThresholdSldr, juce::String (threshold))));
            return file;
        }

        PluginProcessor& startProcessor()
        {
            processor = std::make_unique<PluginProcessor>();
            return *processor;
        }

        MPresetManager& open (int width = 481, int height = 196)
        {
            if (processor == nullptr)
                startProcessor();

            browser = std::make_unique<MPresetManager> (*processor);
            browser->setBounds (0, 0, width, height);
            return *browser;
        }

        void show (const juce::File& shown) { browser->onFolderSelected (shown); }

        /** Selects the list's row of the file, as a click does. */
        void select (const juce::File& file)
        {
            const int row = browser->listModel.indexOfFile (file);
            ASSERT_GE (row, 0) << file.getFullPathName();
            browser->presetList.selectRow (row);
        }

        void setEntry (const juce::String& id, const juce::var& value)
        {
            PluginProcessorSeam::setEXTRAState (*processor, value, id, Globals::pEXTRATree);
        }

        juce::String entry (const juce::String& id) const
        {
            return PluginProcessorSeam::getEXTRAState (*processor, id, Globals::pEXTRATree).toString();
        }

        float threshold() const { return statetest::parameterValue (*processor, pThresholdSldr); }

        void setThreshold (float value) { statetest::setParameterValue (*processor, pThresholdSldr, value); }

        juce::File folder;
        testenv::MessageBoxRecorder boxes;
        std::unique_ptr<PluginProcessor> processor;
        std::unique_ptr<MPresetManager> browser;
    };

    inline juce::KeyPress key (int code, juce::ModifierKeys modifiers = {})
    {
        return juce::KeyPress (code, modifiers, 0);
    }

    inline const juce::ModifierKeys command { juce::ModifierKeys::commandModifier };
}
