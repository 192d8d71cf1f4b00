#pragma once

#include "look/FilmStrip.h"

#include <juce_audio_processors/juce_audio_processors.h>

class PluginProcessor;

/** The about box: a translucent black rounded panel with the product logo, the
    name, version, build date and the maker's notice, and a link to the maker's
    web site along the bottom. The editor window shows it over a blurred picture
    of itself and hides it again; it is never handed to the host.
*/
class VersionWindowGui : public juce::AudioProcessorEditor
{
public:
    explicit VersionWindowGui (PluginProcessor&);
    ~VersionWindowGui() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The maker's web address, which is also the link's text. */
    static const char* const websiteAddress;

    /** The year of a compiler date such as "Oct 29 2025": its last four characters. */
    static juce::String yearOf (const juce::String& date);

    /** Where everything goes in a box of the given size. */
    struct Layout
    {
        float cornerSize;
        juce::Rectangle<float> logo;
        juce::Rectangle<int> textColumn;
        float fontHeight;
        juce::Rectangle<int> link;
    };

    Layout layoutFor (int width, int height) const;

    /** Name, version, build date and the maker's notice, as drawn. */
    juce::String text() const;

    /** The link: opens its address through the platform's opener, never a shell. */
    class WebsiteLink : public juce::HyperlinkButton
    {
    public:
        using juce::HyperlinkButton::HyperlinkButton;
        void clicked() override;
    };

    WebsiteLink websiteLink;
    juce::String versionText { "1.1.5" };
    juce::String buildDate { __DATE__ };
    juce::String buildYear { yearOf (buildDate) };
    int isShown = 0;
    int shownApplied = -1;
    int boxWidth = 500;
    int boxHeight = 250;
    FilmStrip logo;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionWindowGui)
};
