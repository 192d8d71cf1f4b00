/*
 * Draws the about box and places its one child, the link. The constructor fixes the box size,
 * points the link at the maker's address and gives the logo its first frame. layoutFor turns any
 * width and height into every position, so paint and resized keep the same proportions. A click on
 * the link hands its address to the platform opener.
 */
#include "editor/VersionWindowGui.h"

#include "platform/Opener.h"
#include "presets/PresetFormat.h"
#include "processor/Globals.h"
#include "processor/PluginProcessor.h"

// The maker's address that the plug-in formats publish too (the LV2 description's homepage).
const char* const VersionWindowGui::websiteAddress = JucePlugin_ManufacturerWebsite;

VersionWindowGui::VersionWindowGui (PluginProcessor& p)
    : juce::AudioProcessorEditor (p)
{
    setSize (boxWidth, boxHeight);
    websiteLink.setURL (juce::URL (websiteAddress));
    websiteLink.setButtonText (websiteAddress);
    logo.setImage (FilmStrip::numberFor (artwork::Picture::logo, 0));
    logo.setOwner (this);
    addAndMakeVisible (websiteLink);
}

VersionWindowGui::~VersionWindowGui() = default;

juce::String VersionWindowGui::yearOf (const juce::String& date)
{
    // A date of four characters or fewer comes back as it is; a longer one gives its last four
    // characters, which is the year in the compiler's date format.
    return date.length() <= 4 ? date : date.getLastCharacters (4);
}

// At the 500 by 250 box, the logo is a 150-pixel square at (25, 50), the text column is the right
// 200 pixels, the font is 15 high and the link is 300 by 17 at (100, 229).
VersionWindowGui::Layout VersionWindowGui::layoutFor (int width, int height) const
{
    const auto w = (float) width;
    const auto h = (float) height;
    const auto side = 0.3f * w;
    const auto textWidth = juce::jmin (width, (int) (0.8f * h));
    const auto linkWidth = (int) (0.6f * w);
    const auto linkHeight = (int) (0.07f * h);

    return { 0.02f * w,
             { 0.2f * w - side / 2.0f, 0.5f * h - side / 2.0f, side, side },
             { width - textWidth, 0, textWidth, height },
             h * 15.0f / (float) boxHeight,
             { (int) (0.5f * w) - linkWidth / 2, (int) (0.95f * h) - linkHeight / 2, linkWidth, linkHeight } };
}

juce::String VersionWindowGui::text() const
{
    return Globals::ProjectName + " v" + versionText
           + "\n\nBuild date: " + buildDate
           + "\n\n" + juce::String (juce::CharPointer_UTF8 ("\xc2\xa9 ")) + buildYear + " Brindlewick"
           + "\n\n";
}

void VersionWindowGui::paint (juce::Graphics& g)
{
    const auto layout = layoutFor (getWidth(), getHeight());

    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), layout.cornerSize);
    g.setOpacity (1.0f);

    g.setFont (juce::Font (layout.fontHeight, juce::Font::plain));
    g.setColour (juce::Colours::white);

    logo.drawFrame (g, 0, layout.logo);

    // At most ten lines, and the text is never squeezed narrower than its font.
    g.drawFittedText (text(), layout.textColumn, juce::Justification::centred, 10, 1.0f);
}

void VersionWindowGui::resized()
{
    websiteLink.setBounds (layoutFor (getWidth(), getHeight()).link);
}

void VersionWindowGui::WebsiteLink::clicked()
{
    platform::openUrl (getURL().toString (true));
}
