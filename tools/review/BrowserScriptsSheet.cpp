// Names in other scripts, in the whole preset browser at twice the editor's
// size, over each theme's full background:
// build/review/browser-scripts-{dark,bright}.png: a Japanese folder selected in
//   the tree, its Japanese, Chinese and emoji presets in the list, the emoji
//   preset current in the name bar;
// browser-scripts-name-{dark,bright}.png: the same with the name panel open on
//   a name mixing Japanese, Latin and an emoji;
// browser-scripts-world-{dark,bright}.png: a folder of Hebrew, Arabic, mixed
//   Hebrew and Latin, Korean, Thai and Devanagari names in the list, the Arabic
//   one current in the name bar: right-to-left names read from the right,
//   Arabic letters joined, no empty boxes;
// browser-scripts-namebars-{dark,bright}.png: the name bar showing each of
//   those names in turn, one under the other.

#include "ReviewSheet.h"

#include "PictureSeam.h"
#include "platform/Locations.h"
#include "browser/MPresetManager.h"
#include "presets/PresetFormat.h"
#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorSeam.h"

#include <iterator>
#include <memory>

namespace
{
    juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

    const char* const japaneseFolder = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xe3\x83\x97\xe3\x83\xaa\xe3\x82\xbb\xe3\x83\x83\xe3\x83\x88";
    const char* const emojiPreset = "\xf0\x9f\x8e\xb8 Guitar Bus";

    // Written here rather than by the shared fixture writer, whose paths are
    // plain C strings: these names must reach the disk as UTF-8.
    void writeFixture (const juce::File& presets)
    {
        juce::MemoryBlock state;
        PluginProcessor().getStateInformation (state);

        const auto folder = presets.getChildFile (utf8 (japaneseFolder));
        presets.getChildFile ("Drums").createDirectory();
        presets.getChildFile (utf8 ("\xe4\xb8\xad\xe6\x96\x87")).createDirectory();
        folder.createDirectory();

        for (auto* name : { "\xe3\x83\x99\xe3\x83\xbc\xe3\x82\xb9 Warm", "\xe4\xb8\xad\xe6\x96\x87\xe9\xa2\x84\xe8\xae\xbe \xe6\xb8\xa9\xe6\x9a\x96",
                            emojiPreset, "\xce\xa9mega \xe2\x98\x83", "Plain Latin" })
            folder.getChildFile (utf8 (name) + Globals::PresetExtention).replaceWithData (state.getData(), state.getSize());
    }

    const char* const worldFolder = "World";
    const char* const worldNames[] = {
        "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d", // Hebrew
        "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xd8\xa8\xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd9\x84\xd9\x85", // Arabic
        "Bass \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d 2 (\xd7\x97\xd7\x9d)", // Hebrew and Latin
        "\xec\x95\x88\xeb\x85\x95\xed\x95\x98\xec\x84\xb8\xec\x9a\x94", // Korean
        "\xe0\xb8\xaa\xe0\xb8\xa7\xe0\xb8\xb1\xe0\xb8\xaa\xe0\xb8\x94\xe0\xb8\xb5", // Thai
        "\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87", // Devanagari
    };

    void writeWorldFixture (const juce::File& presets)
    {
        juce::MemoryBlock state;
        PluginProcessor().getStateInformation (state);
        const auto folder = presets.getChildFile (worldFolder);
        folder.createDirectory();

        for (auto* name : worldNames)
            folder.getChildFile (utf8 (name) + Globals::PresetExtention).replaceWithData (state.getData(), state.getSize());
    }

    juce::Image drawWorld (int backgroundNumber)
    {
        PluginProcessor processor;
        PluginProcessorSeam::setEXTRAState (processor, juce::String (worldFolder) + "/" + utf8 (worldNames[1]), Globals::pPresetName, Globals::pEXTRATree);

        review::EditorBackdrop editor (backgroundNumber);
        auto browser = std::make_unique<MPresetManager> (processor);
        editor.addAndMakeVisible (*browser);
        browser->setBounds (240, 3, 481, 196);
        review::runPostedCalls();
        browser->presetNameButton.onClick();
        review::runPostedCalls();
        auto image = review::snapshot (editor, 2.0f);
        browser.reset();
        PluginProcessorSeam::stopTimer (processor, 0);
        return image;
    }

    juce::Image drawNameBars (int backgroundNumber)
    {
        PluginProcessor processor;
        review::EditorBackdrop editor (backgroundNumber);
        auto browser = std::make_unique<MPresetManager> (processor);
        editor.addAndMakeVisible (*browser);
        browser->setBounds (240, 3, 481, 196);
        review::runPostedCalls();

        const auto bar = browser->presetNameButton.getBoundsInParent() + browser->getPosition();
        const auto rowHeight = bar.getHeight() + 4;
        juce::Image strip (juce::Image::ARGB, bar.getWidth() * 2, rowHeight * 2 * (int) std::size (worldNames), true);
        juce::Graphics g (strip);
        int y = 0;

        for (auto* name : worldNames)
        {
            browser->presetNameButton.setButtonText (utf8 (name));
            const auto whole = review::snapshot (editor, 2.0f);
            g.drawImage (whole, 0, y, bar.getWidth() * 2, rowHeight * 2, bar.getX() * 2, (bar.getY() - 2) * 2, bar.getWidth() * 2, rowHeight * 2);
            y += rowHeight * 2;
        }

        browser.reset();
        PluginProcessorSeam::stopTimer (processor, 0);
        return strip;
    }

    juce::Image draw (int backgroundNumber, bool namePanel)
    {
        PluginProcessor processor;
        PluginProcessorSeam::setEXTRAState (processor, utf8 (japaneseFolder) + "/" + utf8 (emojiPreset), Globals::pPresetName, Globals::pEXTRATree);

        review::EditorBackdrop editor (backgroundNumber);
        auto browser = std::make_unique<MPresetManager> (processor);
        editor.addAndMakeVisible (*browser);
        browser->setBounds (240, 3, 481, 196);
        review::runPostedCalls();
        browser->presetNameButton.onClick();

        if (namePanel)
        {
            browser->saveAsPanel.setVisible (true);
            browser->saveAsPanel.nameEditor().setText (utf8 ("\xe6\x96\xb0\xe3\x81\x97\xe3\x81\x84 Mix \xf0\x9f\x8e\xba"), false);
        }

        review::runPostedCalls();
        auto image = review::snapshot (editor, 2.0f);
        browser.reset();
        PluginProcessorSeam::stopTimer (processor, 0);
        return image;
    }

    const review::Registration registration ("browser-scripts", [] (const juce::File& output) {
        PictureSeam realPictures (false);
        const review::MessageBoxesToStderr boxes;
        writeFixture (platform::presetsFolder());
        writeWorldFixture (platform::presetsFolder());

        for (const auto namePanel : { false, true })
        {
            const juce::String stem = namePanel ? "browser-scripts-name" : "browser-scripts";
            review::writePng (draw (16, namePanel), output, stem + "-dark.png");
            review::writePng (draw (71, namePanel), output, stem + "-bright.png");
        }

        review::writePng (drawWorld (16), output, "browser-scripts-world-dark.png");
        review::writePng (drawWorld (71), output, "browser-scripts-world-bright.png");
        review::writePng (drawNameBars (16), output, "browser-scripts-namebars-dark.png");
        review::writePng (drawNameBars (71), output, "browser-scripts-namebars-bright.png");
    });
}
