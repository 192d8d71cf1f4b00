#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "look/ButtonLAF.h"
#include "editor/EditorClock.h"
#include "editor/EditorConstrainer.h"
#include "editor/R46GUI.h"
#include "editor/VersionWindowGui.h"

#include <array>

class PluginProcessor;

/** The plug-in's window: the main panel filling it, the menu button at the top
    right and the about box. It keeps its size in the plug-in state, holds the
    panel's proportions while the host or the resizer corner resizes it, and
    hides the switch between the full and the compact layout behind a fade.
*/
class PluginEditor : public juce::AudioProcessorEditor, public juce::Button::Listener, public juce::Slider::Listener, public juce::MultiTimer
{
public:
    explicit PluginEditor (PluginProcessor&);
    ~PluginEditor() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;
    int getControlParameterIndex (juce::Component&) override;
    void timerCallback (int timerID) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override {}

    void setupWindow();
    void setInitialSize();

    /** Sets the window's limits, proportions and size for the layout now in
        force in one step, and lays the panel out in it. */
    void fitWindowToLayout();

    /** Tells the user that a user guide is missing. */
    static void displayNoFileFoundMessage();

    /** Makes the size the one the "Default" preset file opens with. */
    void setDefaultPresetWidthAndHeight (float width, float height);

    /** Fills windowMenu as the menu button shows it (ticks read from the state now). */
    void buildWindowMenu();

    /** What a chosen menu item does; 0 (dismissed) and unknown ids do nothing. */
    void windowMenuHandler (int id);

    R46GUI& getPanel() noexcept { return mainPanel; }

    /** Tells the pictures that the size has held still since its last change. */
    static constexpr int settleTimer = 5;

    enum MenuIds
    {
        aboutId = 1,
        guideEnglishId = 4,
        guideGermanId = 6,
        guideJapaneseId = 8,
        guideEnglishDarkId = 11,
        guideGermanDarkId = 13,
        guideJapaneseDarkId = 15,
        setDefaultSizeId = 19,
        themeBrightId = 21,
        themeDarkId = 22,
        themePresetId = 23
    };

    PluginProcessor& processor;
    R46GUI mainPanel;
    juce::PopupMenu windowMenu;
    LAFs::ButtonLAF menuLAF;
    juce::ToggleButton menuBtn;
    juce::Image aboutSnapshot;
    juce::Colour aboutShade { 0xff232323 };
    VersionWindowGui aboutBox;
    std::array<juce::File, 6> userGuideFiles;

    // Last, so that it stops ticking before anything it ticks is gone.
    EditorClock clock;

private:
    void showAboutBox();
    void openUserGuide (const juce::File&);
    void chooseTheme (int option);
    void synchroniseAfterPresetLoad();
    void closeBrowserUnlessPressedInside();
    void startLayoutSwitch();
    void onLayoutFadedIn();
    void onLayoutFadedOut();
    double designHeight() const;
    void limitWindowToLayout();

    // The size the window opens at for the layout and width in the state
    // (setting the layout's design height and switch to match).
    juce::Point<int> initialSize();

    // The screens' work area, and the narrowest and widest panel that fit it
    // (the narrowest is the design width wherever that fits).
    juce::Rectangle<int> workArea() const;
    int smallestWidth() const;
    int largestWidth() const;

    // Where the panel lies in the window: all of it, unless the host keeps a
    // size of other proportions than the layout's.
    juce::Rectangle<int> panelArea() const;

    // When the size last changed, or the window was first painted at it.
    double sizeShownMs = 0.0;
    bool sizeShown = true;

    // The Standalone's window is brought inside the work area once, when shown.
    bool windowBroughtInside = false;

    // Limits and proportions, except where a host fits the editor to a window
    // of its own size.
    EditorConstrainer windowShape { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
