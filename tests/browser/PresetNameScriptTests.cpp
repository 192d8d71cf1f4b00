#include "PresetBrowserFixture.h"

#include "browser/MListBoxModel.h"
#include "browser/MTreeViewItem.h"
#include "support/Pixels.h"

using namespace browsertest;

using testpixels::samePixels;

namespace
{
    juce::Image paintedBy (const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image image (juce::Image::ARGB, 300, 24, true);
        juce::Graphics g (image);
        paint (g);
        return image;
    }
}

// A character the font lacks is drawn as the font's empty box, so two names of
// different characters would look the same: each pair must differ wherever a
// name is shown.
TEST (PresetNameScripts, NamesInAnyScriptShowAsThemselves)
{
    BrowserRig rig;
    auto& browser = rig.open();
    browser.saveAsPanel.setBounds (0, 0, 400, 120);

    const std::pair<const char*, const char*> pairs[] = {
        { "\xe6\x97\xa5\xe6\x97\xa5", "\xe6\x9c\xac\xe6\x9c\xac" }, // Japanese and Chinese characters
        { "\xe3\x82\xab\xe3\x82\xab", "\xe3\x83\x8a\xe3\x83\x8a" }, // katakana
        { "\xf0\x9f\x8e\xb8\xf0\x9f\x8e\xb8", "\xf0\x9f\x8e\xba\xf0\x9f\x8e\xba" }, // emoji
    };

    const struct
    {
        const char* where;
        std::function<juce::Image (const juce::String&)> draw;
    } surfaces[] = {
        { "tree", [] (const juce::String& name) {
              MTreeViewItem item (juce::File ("/presets/" + name), {});
              return paintedBy ([&] (juce::Graphics& g) { item.paintItem (g, 300, 24); });
          } },
        { "list", [] (const juce::String& name) {
              MListBoxModel model;
              model.presetFiles.add (juce::File ("/presets/" + name + Globals::PresetExtention));
              return paintedBy ([&] (juce::Graphics& g) { model.paintListBoxItem (0, g, 300, 24, false); });
          } },
        { "name bar", [&] (const juce::String& name) {
              browser.presetNameButton.setButtonText (name);
              return browser.presetNameButton.createComponentSnapshot (browser.presetNameButton.getLocalBounds());
          } },
        { "name editor", [&] (const juce::String& name) {
              browser.saveAsPanel.nameEditor().setText (name, false);
              return browser.saveAsPanel.nameEditor().createComponentSnapshot (browser.saveAsPanel.nameEditor().getLocalBounds());
          } },
    };

    for (const auto& surface : surfaces)
        for (const auto& [first, second] : pairs)
            EXPECT_FALSE (samePixels (surface.draw (utf8 (first)), surface.draw (utf8 (second)))) << surface.where << ": " << first;
}
