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

#include "PictureSeam.h"
#include "platform/Locations.h"
#include "browser/MPresetManager.h"
#include "presets/PresetFormat.h"
#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorSeam.h"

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

    juce::Image draw (int backgroundNumber, Step step)
    {
        PluginProcessor processor;
        const auto presets = processor.presetsFolder;
        PluginProcessorSeam::setEXTRAState (processor, "Drums/Tight", Globals::pPresetName, Globals::pEXTRATree);

        review::EditorBackdrop editor (backgroundNumber);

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
        PluginProcessorSeam::stopTimer (processor, 0);
        return image;
    }

    const review::Registration registration ("browser-ops", [] (const juce::File& output) {
        PictureSeam realPictures (false);

        const review::MessageBoxesToStderr boxes;
        review::writePresetFixture (platform::presetsFolder(), { "Drums/Kick Punch", "Drums/Snare Crack", "Drums/Tight", "Vocals/Lead Air",
                                                                 "Vocals/Backing Soft", "Mixes/Bright Mix" });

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
    });
}
