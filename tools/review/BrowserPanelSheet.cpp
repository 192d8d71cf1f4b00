// The whole preset browser where the editor window holds it (240, 3, 481, 196),
// over each theme's full background at 962 x 411:
// build/review/browser-panel-closed-{dark,bright}.png: the name between the
//   arrows with the red dot of a modified preset;
// browser-panel-folder-{dark,bright}.png: opened by its name button on a
//   fixture folder: the folder selected in the tree, the preset's row selected,
//   filled and hollow stars;
// browser-panel-favourites-{dark,bright}.png: the favourites node selected,
//   a favourite picked ("Delete" enabled, "New Folder" disabled).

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
    enum class View
    {
        closed,
        folder,
        favourites
    };

    void writeFixture (const juce::File& presets)
    {
        review::writePresetFixture (presets, { "Drums/Kick Punch", "Drums/Snare Crack", "Drums/Tight", "Drums/Room Verb Crush",
                                               "Vocals/Lead Air", "Vocals/Backing Soft", "Mixes/Bright Mix", "Mixes/Glue Bus",
                                               "Mixes/A very long preset name that never fits in its row" });

        presets.getChildFile ("Vocals/Takes").createDirectory();
    }

    juce::Image draw (int backgroundNumber, View view)
    {
        PluginProcessor processor;
        const auto presets = processor.presetsFolder;
        PluginProcessorSeam::setEXTRAState (processor, "Drums/Tight", Globals::pPresetName, Globals::pEXTRATree);

        review::EditorBackdrop editor (backgroundNumber);

        auto browser = std::make_unique<MPresetManager> (processor);
        editor.addAndMakeVisible (*browser);
        browser->setBounds (240, 3, 481, 196);
        browser->listModel.setFavorite (presets.getChildFile ("Drums/Tight.R46Preset"));
        browser->listModel.setFavorite (presets.getChildFile ("Mixes/Bright Mix.R46Preset"));
        browser->listModel.setFavorite (presets.getChildFile ("Mixes/Glue Bus.R46Preset"));
        review::runPostedCalls();

        if (view == View::closed)
        {
            processor.extraState.redDot.store (true);
        }
        else
        {
            browser->presetNameButton.onClick();

            if (view == View::favourites)
            {
                browser->favoritesItem->setSelected (true, true);
                browser->presetList.selectRow (1);
                browser->listModel.onPresetClicked (presets.getChildFile ("Mixes/Glue Bus.R46Preset"));
            }
        }

        review::runPostedCalls();
        auto image = review::snapshot (editor);
        browser.reset();
        PluginProcessorSeam::stopTimer (processor, 0);
        return image;
    }

    const review::Registration registration ("browser-panel", [] (const juce::File& output) {
        PictureSeam realPictures (false);

        const review::MessageBoxesToStderr boxes;
        writeFixture (platform::presetsFolder());

        const std::pair<View, const char*> views[] = {
            { View::closed, "closed" },
            { View::folder, "folder" },
            { View::favourites, "favourites" }
        };

        for (const auto& [view, name] : views)
        {
            review::writePng (draw (16, view), output, juce::String ("browser-panel-") + name + "-dark.png");
            review::writePng (draw (71, view), output, juce::String ("browser-panel-") + name + "-bright.png");
        }
    });
}
