// The open browser with the questions and name panels of its file operations,
// where the editor window holds it (240, 3, 481, 196), over each theme's full
// background at 962 x 411:
// build/review/browser-ops-overwrite-{dark,bright}.png: "Save" on a selected
//   preset asks "Overwrite the preset 'Tight'?";
// browser-ops-saveas-{dark,bright}.png: "Save as" with "New Preset" selected;
// browser-ops-rename-{dark,bright}.png: "Rename" on a selected preset, its name
//   selected in the field;
// browser-ops-deletefolder-{dark,bright}.png: "Delete" with a folder listed and
//   no row selected asks "Delete folder 'Vocals'?".

#include "ReviewSheet.h"

#include "editor/FilmStrip.h"
#include "editor/PictureSeam.h"
#include "platform/Locations.h"
#include "platform/MessageBox.h"
#include "presets/MPresetManager.h"
#include "processor/PluginProcessor.h"

#include <cstdio>
#include <memory>

namespace
{
    enum class Step
    {
        overwrite,
        saveAs,
        rename,
        deleteFolder
    };

    void writeFixture (const juce::File& presets)
    {
        juce::MemoryBlock state;
        {
            PluginProcessor processor;
            processor.getStateInformation (state);
        }

        for (auto* path : { "Drums/Kick Punch", "Drums/Snare Crack", "Drums/Tight", "Vocals/Lead Air",
                            "Vocals/Backing Soft", "Mixes/Bright Mix" })
        {
            const auto file = presets.getChildFile (juce::String (path) + Globals::PresetExtention);
            file.getParentDirectory().createDirectory();
            file.replaceWithData (state.getData(), state.getSize());
        }
    }

    juce::Image draw (int backgroundNumber, Step step)
    {
        struct Editor : public juce::Component
        {
            void paint (juce::Graphics& g) override
            {
                g.fillAll (juce::Colours::black);
                background.drawFrame (g, 0, getLocalBounds().toFloat());
            }

            FilmStrip background;
        };

        PluginProcessor processor;
        const auto presets = processor.presetsFolder;
        processor.setEXTRAState ("Drums/Tight", Globals::pPresetName, Globals::pEXTRATree);

        Editor editor;
        editor.background.setImage (backgroundNumber);
        editor.setSize (962, 411);

        auto browser = std::make_unique<MPresetManager> (processor);
        editor.addAndMakeVisible (*browser);
        browser->setBounds (240, 3, 481, 196);
        review::runPostedCalls();
        browser->presetNameButton.onClick();

        switch (step)
        {
            case Step::overwrite:
                browser->saveButton.onClick();
                break;
            case Step::saveAs:
                browser->saveAsButton.onClick();
                break;
            case Step::rename:
                browser->renameButton.onClick();
                break;
            case Step::deleteFolder:
                browser->rebuildTree (presets.getChildFile ("Vocals"));
                browser->presetList.deselectAllRows();
                browser->deleteButton.onClick();
                break;
        }

        review::runPostedCalls();
        auto image = review::snapshot (editor);
        browser.reset();
        processor.stopTimer (0);
        return image;
    }

    const review::Registration registration ("browser-ops", [] (const juce::File& output) {
        PictureSeam realPictures (false, true);

        // No display here for a real box; a box would mean the fixture is broken.
        platform::setMessageBoxForTesting ([] (const juce::String& title, const juce::String& message) { std::fprintf (stderr, "box: %s: %s\n", title.toRawUTF8(), message.toRawUTF8()); });
        writeFixture (platform::presetsFolder());

        const std::pair<Step, const char*> steps[] = {
            { Step::overwrite, "overwrite" },
            { Step::saveAs, "saveas" },
            { Step::rename, "rename" },
            { Step::deleteFolder, "deletefolder" }
        };

        for (const auto& [step, name] : steps)
        {
            review::writePng (draw (16, step), output, juce::String ("browser-ops-") + name + "-dark.png");
            review::writePng (draw (71, step), output, juce::String ("browser-ops-") + name + "-bright.png");
        }

        platform::setMessageBoxForTesting ({});
    });
}
