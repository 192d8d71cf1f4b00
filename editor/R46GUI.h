#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "look/ButtonLAF.h"
#include "editor/CrossMovement.h"
#include "editor/EditorClock.h"
#include "editor/ExtraComponent.h"
#include "look/FilmStrip.h"
#include "look/LookChange.h"
#include "editor/GRMeter.h"
#include "editor/IOMeter.h"
#include "editor/MSlider.h"
#include "editor/PanelMeterSources.h"
#include "editor/SliderLAF.h"
#include "editor/TransitionComponent.h"
#include "browser/MPresetManager.h"
#include "look/MToggleButton.h"

#include <array>
#include <functional>
#include <map>
#include <memory>

class PluginProcessor;

/** The main control panel: every knob and switch of the plug-in, the meters,
    the A/B compare switches, the window-size, layout and theme switches, the
    animation strip and the preset browser, drawn over the theme's background
    in one of two layouts.

    Looks are declared just before their controls and the attachments last, so
    destruction takes the attachments first and every control before its look.
*/
class R46GUI : public juce::AudioProcessorEditor, public juce::Button::Listener, public juce::Slider::Listener, public juce::MultiTimer, private LookChange::Member
{
public:
    explicit R46GUI (PluginProcessor&);
    ~R46GUI() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

    /** The dark where no picture of the panel reaches (the window fills its
        part outside the panel with it too). */
    static constexpr juce::uint32 beneathColour = 0xff1d1f22;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void timerCallback (int timerID) override;

    void setupSlider (MSlider&, LAFs::SliderLAF&, juce::NotificationType = juce::dontSendNotification);
    void setupButtonArray (juce::OwnedArray<juce::ToggleButton>&, juce::String prefix, const juce::Array<float>& values);

    void checkBackgroundImg();

    /** The layout the panel is laid out and painted in. Where the layout
        switch does not change it itself, its owner sets it (while the window
        is hidden behind a fade) and names the layout's pictures after. */
    bool showsCompact() const noexcept { return compactLayout; }
    void setCompactLayout (bool compact) noexcept { compactLayout = compact; }
    bool layoutFollowsSwitch = true;

    /** While set, a new size leaves the controls where they are, to be laid
        out by layOutHeldControls(). The window sets it while the panel's
        picture stands in stretched for a window being resized: nothing of
        the panel is painted then, and moving each control asks the window
        system whether the window is shown, a round trip per control at every
        step. */
    bool holdsLayout = false;

    /** Lays the controls out at the panel's size if a new size left them. */
    void layOutHeldControls();
    void saveCurrentPluginWindowSize();
    void setSliderPos (float x, float y, float w, float h, MSlider&, LAFs::SliderLAF&,
                       float imageWidth = 0.0f, float centreX = 0.0f, float centreY = 0.0f);
    void setRatioStepBtnPos (juce::Component& knob, juce::OwnedArray<juce::ToggleButton>& buttons);
    void setKneeStepBtnPos (juce::Component& knob, juce::OwnedArray<juce::ToggleButton>& buttons);
    void simulateMouseEvent (juce::Component* target, int kind);
    void disableParam (juce::Component& a, juce::Component& b);
    void enableParam (juce::Component& a, juce::Component& b);

    /** Hands every periodic tick of the panel, its meters, the stars and the
        browser to the window's clock. */
    void tickFrom (EditorClock&);

    /** Sets each step twin to the step nearest its knob's value (after a preset load). */
    void twinsFollowKnobs();

    /** Whether the mouse is over a control or drags it; tests put their own answer here. */
    std::function<bool (juce::Component&)> isMouseOverOrDragging = [] (juce::Component& c) { return c.isMouseOverOrDragging(); };

    //==============================================================================
    // Pictures the panel draws or hands to the window (decoded on first draw).
    FilmStrip backgroundImage, overlayImage, modeLampStrip, dynamicsLampStrip;
    juce::Rectangle<float> dynamicsLampArea, modeLampArea;

    TransitionComponent transitionComponent;
    PluginProcessor& processor;

    LAFs::ButtonLAF themeLAF;
    MToggleButton themeBtn;
    LAFs::ButtonLAF stepBtnLAF;
    MToggleButton infoDumpBtn;
    LAFs::ButtonLAF bypassLAF;
    MToggleButton bypassBtn;
    LAFs::ButtonLAF phaseLAF;
    MToggleButton phaseBtn;
    LAFs::ButtonLAF osLAF;
    MToggleButton osBtn;
    LAFs::SliderLAF osTypeLAF;
    MSlider osTypeSldr;
    LAFs::SliderLAF odLAF;
    MSlider odSldr;
    LAFs::ButtonLAF scHpfFeelLAF;
    MToggleButton scHpfFeelBtn;
    LAFs::ButtonLAF ratioFeelLAF;
    MToggleButton ratioFeelBtn;
    MPresetManager presetManager;
    LAFs::ButtonLAF abLAF;
    MToggleButton abBtn;
    LAFs::ButtonLAF abStoreLAF;
    MToggleButton abStoreBtn;
    LAFs::ButtonLAF saveSizeLAF;
    MToggleButton saveSizeBtn;
    LAFs::SliderLAF attackStpLAF;
    MSlider attackStpSldr;
    LAFs::SliderLAF attackLAF;
    MSlider attackSldr;
    LAFs::SliderLAF releaseStpLAF;
    MSlider releaseStpSldr;
    LAFs::SliderLAF releaseLAF;
    MSlider releaseSldr;
    LAFs::SliderLAF thresholdLAF;
    MSlider thresholdSldr;
    LAFs::SliderLAF ratioLAF;
    MSlider ratioSldr;
    LAFs::SliderLAF kneeLAF;
    MSlider kneeSldr;
    LAFs::SliderLAF dynamicsLAF;
    MSlider dynamicsSldr;
    LAFs::SliderLAF txInLAF;
    MSlider txInSldr;
    LAFs::SliderLAF trimOutLAF;
    MSlider trimOutSldr;
    LAFs::SliderLAF biasLAF;
    MSlider biasSldr;
    LAFs::SliderLAF mixLAF;
    MSlider mixSldr;
    LAFs::SliderLAF makeupLAF;
    MSlider makeupSldr;
    LAFs::SliderLAF scHpfFreqLAF;
    MSlider scHpfFreqSldr;
    LAFs::SliderLAF psiLAF;
    MSlider psiSldr;
    LAFs::SliderLAF linkLAF;
    MSlider linkSldr;
    LAFs::SliderLAF linkStepLAF;
    MSlider linkStepSldr;

    PanelMeterSources meterSources;
    IOMeter ioMeter;

    LAFs::ButtonLAF soulLAF;
    MToggleButton soulBtn;
    LAFs::ButtonLAF lookAheadLAF;
    MToggleButton lookAheadBtn;
    LAFs::ButtonLAF scLAF;
    MToggleButton scBtn;
    LAFs::ButtonLAF stepContLAF;
    MToggleButton stepContBtn;
    LAFs::ButtonLAF linkStepContLAF;
    MToggleButton linkStepContBtn;
    meters::GRMeter outputGrMeter;
    meters::GRMeter sectionGrMeter;
    LAFs::SliderLAF bwLimiterModeLAF;
    MSlider bwLimiterModeSldr;
    LAFs::SliderLAF bwLimiterThrLAF;
    MSlider bwLimiterThrSldr;
    LAFs::SliderLAF bwLimiterRlsLAF;
    MSlider bwLimiterRlsSldr;
    LAFs::SliderLAF clipperKneeLAF;
    MSlider clipperKneeSldr;
    LAFs::ButtonLAF hissLAF;
    MToggleButton hissBtn;
    LAFs::SliderLAF hammerLAF;
    MSlider hammerSldr;
    LAFs::ButtonLAF subLAF;
    MToggleButton subBtn;
    LAFs::ButtonLAF easyLAF;
    MToggleButton easyBtn;

    // The place kept for a limiter/clipper indicator: created, placed, never shown.
    LAFs::ButtonLAF lmtClpLedLAF;
    MToggleButton lmtClpLedBtn;

    CrossMovement txInCross;
    CrossMovement biasCross;
    ExtraComponent extraComponent;
    juce::OwnedArray<juce::ToggleButton> ratioStepBtns;
    juce::OwnedArray<juce::ToggleButton> kneeStepBtns;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    ButtonAttachment infoDumpAttachment, bypassAttachment, phaseAttachment, osAttachment;
    SliderAttachment osTypeAttachment;
    ButtonAttachment scAttachment, ratioFeelAttachment, scHpfFeelAttachment;
    SliderAttachment odAttachment, attackAttachment, ratioAttachment, thresholdAttachment, releaseAttachment,
        kneeAttachment, dynamicsAttachment, txInAttachment, trimOutAttachment, biasAttachment, mixAttachment,
        makeupAttachment, scHpfFreqAttachment, psiAttachment, linkAttachment;
    ButtonAttachment soulAttachment, lookAheadAttachment;
    SliderAttachment bwLimiterModeAttachment, bwLimiterThrAttachment, bwLimiterRlsAttachment;
    ButtonAttachment hissAttachment;
    SliderAttachment hammerAttachment;
    ButtonAttachment stepContAttachment, subAttachment;
    SliderAttachment clipperKneeAttachment;
    ButtonAttachment linkStepContAttachment;

private:
    struct Twin
    {
        MSlider* twin;
        MSlider* knob;
        LAFs::SliderLAF* knobLAF;
        const juce::Array<float>* table;
        juce::Button* stepSwitch;
    };

    // A child the layout table places, with its look.
    struct Placeable
    {
        juce::Component* component = nullptr;
        MSlider* knob = nullptr;
        LAFs::SliderLAF* knobLAF = nullptr;
        LAFs::ButtonLAF* buttonLAF = nullptr;
    };

    std::array<Twin, 3> twins();
    std::array<std::pair<juce::Component*, juce::Component*>, 7> sectionPairs();
    void forwardMouse (const juce::MouseEvent&, int kind);
    void nameControls();
    void collectPlaceables();

    // The constructor's steps, in the order the children stack on screen.
    void addAnimationThemeAndLayout();
    void addTopRow();
    void addSectionSwitches();
    void addDynamicsKnobs();
    void addTrimBiasAndMix();
    void addLinkAndSoul();
    void addWindowSizeAndStartTimers();
    void addMetersAndOutputStage();

    void setupButton (juce::Button&, LAFs::ButtonLAF&);
    void prepareTwin (const Twin&, LAFs::SliderLAF& twinLAF, double skew);
    void followKnob (const Twin&);
    void showTwinsWhereWanted();
    void placeButton (juce::Button&, LAFs::ButtonLAF*, juce::Rectangle<int>, juce::Point<float> pictureSize);
    void applyLayoutPictures (bool compact);
    void updateLimiterControls();
    void pointBrowserAtCurrentPreset();
    double designHeight() const;

    // What the two lamps show: the lit frame's opacity (below 0: unlit or not
    // drawn) and the mode lamp's frame.
    struct LampLook
    {
        float dynamicsOpacity = -1.0f;
        int modeFrame = 0;

        // Opacities that give the same 8-bit alpha draw the same pixels.
        int dynamicsAlpha() const { return dynamicsOpacity < 0.0f ? -1 : juce::roundToInt (dynamicsOpacity * 255.0f); }
    };

    LampLook lampLook();
    void placeLamps();
    void repaintChangedLamps();
    void paintBackground (juce::Graphics&);

    std::map<juce::String, Placeable> placeables;
    LampLook requestedLamps;

    int shownTheme = -1;
    bool shownCompact = false;
    bool compactLayout = false;
    bool layoutWaits = false; // a size came while the layout was held

    // A switch of theme or layout under way: the old look stays until the new
    // one's pictures are made (LookChange); the panel's part ends once its
    // controls have painted, or soon after when nothing paints.
    void beginLookChange();
    void endLookChange();
    void lookChanging() override;
    void lookChanged() override;
    void showStarsFor (int theme);
    bool lookChangeBegun = false;
    bool paintedOnce = false;
    float paintScale = 0.0f; // the display scale of the last paint

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (R46GUI)
};
