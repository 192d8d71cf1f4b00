/*
 * Builds the plug-in's main panel: each control's look, the meter feeds and the parameter
 * attachments are made first, then the controls are added in steps whose order is their stacking
 * order on screen. setupSlider gives each knob its drag style and hit shape. Three knobs each have
 * a stepped twin whose range indexes a table of values, and followKnob sets that twin to the entry
 * nearest its knob. Timers 0 and 4 start at the end of construction. The destructor stops them and
 * sets every section-pair parameter back to 1, looking each one up by the control's name.
 */
#include "editor/R46GUI.h"

#include "look/PanelPicture.h"
#include "editor/PanelTheme.h"
#include "presets/PresetFormat.h"
#include "processor/PluginProcessor.h"

namespace
{
    // A C-style cast, so any int passes through unchanged as the button look's enum value.
    LAFs::ButtonLAF::ButtonTypes button (int type)
    {
        return (LAFs::ButtonLAF::ButtonTypes) type;
    }

    // The slider look's counterpart of button(): the int is cast straight to the enum.
    LAFs::SliderLAF::SliderTypes slider (int type)
    {
        return (LAFs::SliderLAF::SliderTypes) type;
    }

    // The values setupSlider stores for a knob's hit shape.
    struct Shape
    {
        // A shape starts as the whole bounds. The circle and curve fields only matter for their
        // own kind, because applyShape copies just the fields of the chosen kind.
        int kind = MSlider::wholeBounds;
        juce::Point<float> circleCentre { 1.0f, 1.0f };
        float circleRadius = 1.0f;
        float mirrorCurve = 0.0f, curveWidth = 0.0f;
        // All -1, the same values as defaultCurve.
        std::array<float, 8> curvePoints { -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f };
        // applyShape copies this for every kind, so a shape that never sets it still carries x
        // 0.1, y 0.8, w 0.8, h 0.2.
        juce::Rectangle<float> extraRect { 0.1f, 0.8f, 0.8f, 0.2f };
    };

    // Builds a curve shape. Its circle fields keep their defaults, which applyShape ignores for
    // curves.
    Shape curve (float mirror, float width, std::array<float, 8> points, juce::Rectangle<float> extra)
    {
        Shape s;
        s.kind = MSlider::curve;
        s.mirrorCurve = mirror;
        s.curveWidth = width;
        s.curvePoints = points;
        s.extraRect = extra;
        return s;
    }

    // Builds a circle shape. Its curve fields keep their defaults, which applyShape ignores for
    // circles.
    Shape circle (juce::Point<float> centre, float radius, juce::Rectangle<float> extra)
    {
        Shape s;
        s.kind = MSlider::circle;
        s.circleCentre = centre;
        s.circleRadius = radius;
        s.extraRect = extra;
        return s;
    }

    // Copies the shape into the knob. hitShape and extraRect are always written, but only the
    // chosen kind's own fields are. A knob moved from curve to circle therefore keeps its old
    // curve values.
    void applyShape (MSlider& knob, const Shape& s)
    {
        knob.hitShape = s.kind;

        if (s.kind == MSlider::circle)
        {
            knob.circleCentre = s.circleCentre;
            knob.circleRadius = s.circleRadius;
        }
        else if (s.kind == MSlider::curve)
        {
            knob.mirrorCurve = s.mirrorCurve;
            knob.curveWidth = s.curveWidth;
            knob.curvePoints = s.curvePoints;
        }

        knob.extraRect = s.extraRect;
    }

    // defaultCurve matches Shape's default points. dipCurve is shared by the dynamics knob and
    // both link knobs.
    constexpr std::array<float, 8> defaultCurve { -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f };
    constexpr std::array<float, 8> dipCurve { 0.0f, 0.0f, 0.3f, 0.7f, 0.6f, 0.7f, 1.0f, 0.0f };
}

// Each look receives its image index through button() or slider(). The meter lambdas capture this
// and read the bypass switch and the od knob only when they are called. The attachments are built
// after every control exists, and each one sets its control from its parameter's current value.
R46GUI::R46GUI (PluginProcessor& p)
    : juce::AudioProcessorEditor (&p),
      processor (p),
      themeLAF (button (27), false, false),
      stepBtnLAF (button (0), false, false),
      bypassLAF (button (2), false, false),
      phaseLAF (button (3), false, false),
      osLAF (button (4), false, false),
      osTypeLAF (slider (10), true, false),
      odLAF (slider (20), false, false),
      scHpfFeelLAF (button (20), false, false),
      ratioFeelLAF (button (20), false, false),
      presetManager (p),
      abLAF (button (7), false, false),
      abStoreLAF (button (8), true, false),
      saveSizeLAF (button (16), true, false),
      attackStpLAF (slider (0), false, false),
      attackLAF (slider (16), false, false),
      releaseStpLAF (slider (0), false, false),
      releaseLAF (slider (17), false, false),
      thresholdLAF (slider (18), false, false),
      ratioLAF (slider (19), false, false),
      kneeLAF (slider (28), false, false),
      dynamicsLAF (slider (29), false, false),
      txInLAF (slider (21), false, false),
      trimOutLAF (slider (22), false, false),
      biasLAF (slider (23), false, false),
      mixLAF (slider (26), false, false),
      makeupLAF (slider (25), false, false),
      scHpfFreqLAF (slider (30), false, false),
      psiLAF (slider (27), false, false),
      linkLAF (slider (24), false, false),
      linkStepLAF (slider (0), false, false),
      meterSources (
          p, [this] { return bypassBtn.getToggleState(); }, [this] { return odSldr.getValue(); }),
      ioMeter (
          p,
          [this] { return meterSources.inputRms(); },
          [this] { return meterSources.inputPeak(); },
          [this] { return meterSources.outputRms(); },
          [this] { return meterSources.outputPeak(); },
          [this] { return meterSources.sectionGrLeft(); },
          [this] { return meterSources.sectionGrRight(); }),
      soulLAF (button (21), false, false),
      lookAheadLAF (button (22), false, false),
      scLAF (button (6), false, false),
      stepContLAF (button (23), false, false),
      linkStepContLAF (button (23), false, false),
      outputGrMeter (
          meters::GRMeter::outputStage, [this] { return meterSources.outputGr(); }, 99, false, 0.9f),
      sectionGrMeter (
          meters::GRMeter::sections, [this] { return meterSources.sectionGr(); }, 141, true, 0.5f),
      bwLimiterModeLAF (slider (33), true, false),
      bwLimiterThrLAF (slider (14), false, true),
      bwLimiterRlsLAF (slider (15), false, true),
      clipperKneeLAF (slider (34), false, true),
      hissLAF (button (17), false, false),
      hammerLAF (slider (31), true, false),
      subLAF (button (25), false, false),
      easyLAF (button (26), false, false),
      lmtClpLedLAF (button (0), false, false),
      txInCross (txInSldr, makeupSldr, juce::ModifierKeys::shiftModifier, false, false),
      biasCross (biasSldr, makeupSldr, juce::ModifierKeys::shiftModifier, false, false),
      extraComponent ([this] { return meterSources.animation(); }),
      infoDumpAttachment (p.apvts, pInfoDump, infoDumpBtn),
      bypassAttachment (p.apvts, pBypassBtn, bypassBtn),
      phaseAttachment (p.apvts, pPhaseBtn, phaseBtn),
      osAttachment (p.apvts, pOSBtn, osBtn),
      osTypeAttachment (p.apvts, pOSTypeSldr, osTypeSldr),
      scAttachment (p.apvts, pSCBtn, scBtn),
      ratioFeelAttachment (p.apvts, pRatioFeelBtn, ratioFeelBtn),
      scHpfFeelAttachment (p.apvts, pScHpfFeelBtn, scHpfFeelBtn),
      odAttachment (p.apvts, pODSldr, odSldr),
      attackAttachment (p.apvts, pAttackSldr, attackSldr),
      ratioAttachment (p.apvts, pRatioSldr, ratioSldr),
      thresholdAttachment (p.apvts, pThresholdSldr, thresholdSldr),
      releaseAttachment (p.apvts, pReleaseSldr, releaseSldr),
      kneeAttachment (p.apvts, pKneeSldr, kneeSldr),
      dynamicsAttachment (p.apvts, pDynamicsSldr, dynamicsSldr),
      txInAttachment (p.apvts, pTxInSldr, txInSldr),
      trimOutAttachment (p.apvts, pTrimOutSldr, trimOutSldr),
      biasAttachment (p.apvts, pBiasSldr, biasSldr),
      mixAttachment (p.apvts, pMixSldr, mixSldr),
      makeupAttachment (p.apvts, pMakeupSldr, makeupSldr),
      scHpfFreqAttachment (p.apvts, pScHpfFreq, scHpfFreqSldr),
      psiAttachment (p.apvts, pPSISldr, psiSldr),
      linkAttachment (p.apvts, pLinkSldr, linkSldr),
      soulAttachment (p.apvts, pSoulBtn, soulBtn),
      lookAheadAttachment (p.apvts, pLookAheadBtn, lookAheadBtn),
      bwLimiterModeAttachment (p.apvts, pBWLimiterModeSldr, bwLimiterModeSldr),
      bwLimiterThrAttachment (p.apvts, pBWLimiterThrSldr, bwLimiterThrSldr),
      bwLimiterRlsAttachment (p.apvts, pBWLimiterRlsSldr, bwLimiterRlsSldr),
      hissAttachment (p.apvts, pHWBtn, hissBtn),
      hammerAttachment (p.apvts, pHammerSldr, hammerSldr),
      stepContAttachment (p.apvts, pStepContBtn, stepContBtn),
      subAttachment (p.apvts, pSubBtn, subBtn),
      clipperKneeAttachment (p.apvts, pClipperKneeSldr, clipperKneeSldr),
      linkStepContAttachment (p.apvts, pLinkStepContBtn, linkStepContBtn)
{
    // The panel paints its whole area and keeps what it painted.
    setOpaque (true);
    // setCachedComponentImage hands this object to the component, which deletes it, so nothing
    // here deletes it. Its wait condition is set before it is handed over.
    auto* kept = new PanelPicture (*this);

    // The layout switch's fade pictures the window a band a step while it
    // darkens and holds black: the bands of the panel's new look wait for it.
    kept->bandsWaitWhile = [this] {
        // The bands wait while either the fade-in timer or the hold timer runs. Once both have
        // stopped, they go ahead.
        return transitionComponent.isTimerRunning (TransitionComponent::fadeInTimer)
               || transitionComponent.isTimerRunning (TransitionComponent::holdTimer);
    };
    setCachedComponentImage (kept);

    for (auto* strip : { &backgroundImage, &overlayImage, &modeLampStrip, &dynamicsLampStrip })
        strip->setRepaintTarget (this);

    // Names are set before anything else uses the controls. The destructor reads them back through
    // getName() as parameter IDs for setParam.
    nameControls();
    collectPlaceables();

    // Children are added in this order, which is their order on screen.
    addAnimationThemeAndLayout();
    addTopRow();
    addSectionSwitches();
    addDynamicsKnobs();
    addTrimBiasAndMix();
    addLinkAndSoul();
    addWindowSizeAndStartTimers();
    addMetersAndOutputStage();

    // The browser above everything, then the pictures of theme and layout.
    addAndMakeVisible (presetManager);
    // Called only once every child exists and the browser is on top.
    checkBackgroundImg();
}

void R46GUI::addAnimationThemeAndLayout()
{
    // Added first, so the animation lies beneath every other child.
    addAndMakeVisible (extraComponent);

    // No notification is sent, so setting the stored theme runs no click handling here.
    themeBtn.setToggleState (PanelTheme::themeSwitchStartsOn (processor.extraState.themeSwitch()),
                             juce::dontSendNotification);
    setupButton (themeBtn, themeLAF);

    // The layout switch applies its layout at once.
    easyBtn.setToggleState (PanelTheme::compactSwitchStartsOn (processor.extraState.layoutSwitch()),
                            juce::dontSendNotification);
    setupButton (easyBtn, easyLAF);
    // setToggleState above sent no notification, so the click handler is called directly. This
    // applies the stored layout during construction.
    buttonClicked (&easyBtn);
}

void R46GUI::addTopRow()
{
    addAndMakeVisible (sectionGrMeter);
    // Set right after the meter is added. The timers that drive the meters start only in a later
    // step.
    sectionGrMeter.fullScale = 50.0f;

    setupButton (bypassBtn, bypassLAF);
    setupButton (phaseBtn, phaseLAF);
    setupButton (osBtn, osLAF);
    setupSlider (osTypeSldr, osTypeLAF);

    setupButton (abBtn, abLAF);
    setupButton (abStoreBtn, abStoreLAF);
    // Any slot other than 0 turns the A/B switch on; for example, slot 1 gives on and slot 0 gives
    // off. The store button's picture index is the slot number itself.
    abBtn.setToggleState (processor.extraState.abActiveSlot != 0, juce::dontSendNotification);
    abStoreLAF.changeImageOfLAF (button (8), processor.extraState.abActiveSlot);
}

void R46GUI::addSectionSwitches()
{
    setupButton (stepContBtn, stepContLAF);
    setupButton (scBtn, scLAF);
    setupSlider (psiSldr, psiLAF);
    setupButton (lookAheadBtn, lookAheadLAF);
    lookAheadBtn.hitArea = { 0.0f, 0.0f, 1.0f, 0.6f };
    setupSlider (dynamicsSldr, dynamicsLAF);
}

void R46GUI::addDynamicsKnobs()
{
    // Attack, knee, release, threshold, ratio.
    const auto allTwins = twins();
    // twins() lists release, attack, link, so index 1 is the attack pair. Attack's twin gets skew
    // 1.2, while release and link get 1.0.
    prepareTwin (allTwins[1], attackStpLAF, (double) 1.2f);

    // The value label is switched off before setupSlider runs, the same as for ratio below.
    kneeLAF.switchOffValueLabel();
    setupSlider (kneeSldr, kneeLAF);
    // One toggle per entry of the knee step table. kneeStepBtns owns and deletes them.
    setupButtonArray (kneeStepBtns, "knee", Globals::kneeStepValues);

    // Index 0 is the release pair. It uses the same step switch (stepContBtn) as attack.
    prepareTwin (allTwins[0], releaseStpLAF, 1.0);
    setupSlider (thresholdSldr, thresholdLAF);

    ratioLAF.switchOffValueLabel();
    setupSlider (ratioSldr, ratioLAF);
    setupButton (ratioFeelBtn, ratioFeelLAF);
    setupButtonArray (ratioStepBtns, "ratio", Globals::ratioStepValues);
}

void R46GUI::addTrimBiasAndMix()
{
    setupSlider (mixSldr, mixLAF);
    setupSlider (scHpfFreqSldr, scHpfFreqLAF);
    setupButton (scHpfFeelBtn, scHpfFeelLAF);
    setupSlider (txInSldr, txInLAF);
    setupSlider (trimOutSldr, trimOutLAF);
    // Set after setupSlider, so the look has already been attached when its frame becomes centred.
    trimOutLAF.centredFrame = true;
    setupSlider (biasSldr, biasLAF);
    setupSlider (makeupSldr, makeupLAF);
    setupSlider (odSldr, odLAF);
}

void R46GUI::addLinkAndSoul()
{
    // A fresh twins() array holds pointers to the same member controls, so index 2 is still the
    // link pair.
    prepareTwin (twins()[2], linkStepLAF, 1.0);
    setupButton (linkStepContBtn, linkStepContLAF);
    setupButton (soulBtn, soulLAF);
    soulBtn.hitArea = { 0.0f, 0.0f, 1.0f, 0.6f };
}

void R46GUI::addWindowSizeAndStartTimers()
{
    // The twins' mouse events reach the panel, which shows them on their knobs.
    addMouseListener (this, true);
    setupButton (saveSizeBtn, saveSizeLAF);

    // Timer 0 ticks every 100 ms and timer 4 every 30 ms. Both callbacks also run once now, 4 then
    // 0, so the panel shows the current state before the first tick.
    startTimer (0, 100);
    startTimer (4, 30);
    timerCallback (4);
    timerCallback (0);
}

void R46GUI::addMetersAndOutputStage()
{
    addAndMakeVisible (ioMeter);
    addAndMakeVisible (outputGrMeter);

    setupSlider (bwLimiterThrSldr, bwLimiterThrLAF);
    bwLimiterThrLAF.reversedStrip = true;
    setupSlider (bwLimiterRlsSldr, bwLimiterRlsLAF);
    setupSlider (clipperKneeSldr, clipperKneeLAF);
    // Only the mode knob passes sendNotification. setupSlider therefore calls sliderValueChanged
    // for it right away, and whatever the handler derives from the mode holds from the start. The
    // other knobs wait for a real change.
    setupSlider (bwLimiterModeSldr, bwLimiterModeLAF, juce::sendNotification);

    setupButton (hissBtn, hissLAF);
    setupSlider (hammerSldr, hammerLAF);
    setupButton (subBtn, subLAF);
}

R46GUI::~R46GUI()
{
    // The look change is ended and both timers are stopped first, so no callback runs while
    // members are being torn down.
    endLookChange();
    stopTimer (0);
    stopTimer (4);
    removeMouseListener (this);

    // A section switched off while the keys are held comes back only when they
    // are released with the panel open; closed, nothing would ever bring it back.
    for (auto [a, b] : sectionPairs())
    {
        // Each of the seven pairs has both parameters set to 1, looked up by the names that
        // nameControls gave the controls.
        processor.setParam (a->getName(), 1);
        processor.setParam (b->getName(), 1);
    }
}

void R46GUI::nameControls()
{
    // This button does not go through setupButton, so it gets click-toggling here but no look or
    // listener.
    infoDumpBtn.setClickingTogglesState (true);

    // Attached controls are named with their parameter IDs. The three step twins and the indicator
    // have no attachment and get fixed names of their own.
    const std::pair<juce::Component*, juce::String> names[] {
        { &bypassBtn, pBypassBtn },
        { &phaseBtn, pPhaseBtn },
        { &osBtn, pOSBtn },
        { &osTypeSldr, pOSTypeSldr },
        { &scBtn, pSCBtn },
        { &lookAheadBtn, pLookAheadBtn },
        { &ratioFeelBtn, pRatioFeelBtn },
        { &scHpfFeelBtn, pScHpfFeelBtn },
        { &odSldr, pODSldr },
        { &thresholdSldr, pThresholdSldr },
        { &attackSldr, pAttackSldr },
        { &releaseSldr, pReleaseSldr },
        { &kneeSldr, pKneeSldr },
        { &ratioSldr, pRatioSldr },
        { &dynamicsSldr, pDynamicsSldr },
        { &txInSldr, pTxInSldr },
        { &trimOutSldr, pTrimOutSldr },
        { &biasSldr, pBiasSldr },
        { &mixSldr, pMixSldr },
        { &makeupSldr, pMakeupSldr },
        { &scHpfFreqSldr, pScHpfFreq },
        { &psiSldr, pPSISldr },
        { &linkSldr, pLinkSldr },
        { &linkStepContBtn, pLinkStepContBtn },
        { &soulBtn, pSoulBtn },
        { &bwLimiterModeSldr, pBWLimiterModeSldr },
        { &bwLimiterThrSldr, pBWLimiterThrSldr },
        { &bwLimiterRlsSldr, pBWLimiterRlsSldr },
        { &hammerSldr, pHammerSldr },
        { &stepContBtn, pStepContBtn },
        { &clipperKneeSldr, pClipperKneeSldr },
        { &attackStpSldr, "pAttackStpSldr" },
        { &releaseStpSldr, "pReleaseStpSldr" },
        { &linkStepSldr, "pLinkStepSldr" },
        { &lmtClpLedBtn, "tq_r46_lmtclpled_btn" },
    };

    for (auto& [component, name] : names)
        component->setName (name);
}

// The array is rebuilt on each call. It holds only pointers, so every copy refers to the same
// controls.
std::array<R46GUI::Twin, 3> R46GUI::twins()
{
    // In the order the timer visits them: release, attack, link.
    return { { { &releaseStpSldr, &releaseSldr, &releaseLAF, &Globals::releaseLabelPointsArray, &stepContBtn },
               { &attackStpSldr, &attackSldr, &attackLAF, &Globals::attackLabelPointsArray, &stepContBtn },
               { &linkStepSldr, &linkSldr, &linkLAF, &Globals::linkLabelArray, &linkStepContBtn } } };
}

// With click-toggling on, a click flips the state before buttonClicked runs, so the handler sees
// the new state.
void R46GUI::setupButton (juce::Button& b, LAFs::ButtonLAF& look)
{
    b.setClickingTogglesState (true);
    b.setLookAndFeel (&look);
    addAndMakeVisible (b);
    b.addListener (this);
}

void R46GUI::setupSlider (MSlider& knob, LAFs::SliderLAF& look, juce::NotificationType notification)
{
    // This is the default drag style. Attack, release, psi, knee and the attack and release twins
    // switch to vertical drag; link, dynamics and the link twin switch to horizontal drag.
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);

    if (&knob == &attackSldr || &knob == &attackStpSldr || &knob == &releaseSldr || &knob == &releaseStpSldr
        || &knob == &psiSldr || &knob == &kneeSldr)
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    else if (&knob == &linkSldr || &knob == &dynamicsSldr || &knob == &linkStepSldr)
        knob.setSliderStyle (juce::Slider::RotaryHorizontalDrag);

    // The shared band for the curve knobs: the full width, across the lowest tenth of the height.
    const juce::Rectangle<float> bottomStrip { 0.0f, 0.9f, 1.0f, 0.1f };

    // Knobs are matched by address. A knob that is not listed, such as osTypeSldr, scHpfFreqSldr,
    // hammerSldr or the limiter and clipper knobs, gets no applyShape call and keeps its existing
    // hit fields.
    if (&knob == &attackSldr || &knob == &attackStpSldr || &knob == &psiSldr)
        applyShape (knob, curve (1.0f, 0.6f, defaultCurve, bottomStrip));
    else if (&knob == &kneeSldr)
        applyShape (knob, curve (0.0f, 0.6f, defaultCurve, bottomStrip));
    else if (&knob == &releaseSldr || &knob == &releaseStpSldr)
        applyShape (knob, curve (0.0f, 0.6f, { 0.1f, 0.0f, 0.9f, 0.2f, 0.9f, 0.6f, 0.1f, 1.0f }, bottomStrip));
    else if (&knob == &dynamicsSldr)
        applyShape (knob, curve (0.0f, 0.2f, dipCurve, { 0.3f, 0.8f, 0.4f, 0.4f }));
    else if (&knob == &linkSldr || &knob == &linkStepSldr)
        applyShape (knob, curve (0.0f, 0.3f, dipCurve, { 1.0f, 1.0f, 0.4f, 0.4f }));
    else if (&knob == &trimOutSldr)
        applyShape (knob, circle ({ 0.97f, 0.61f }, 0.65f, { 0.2f, 0.6f, 0.6f, 0.4f }));
    else if (&knob == &txInSldr || &knob == &biasSldr || &knob == &makeupSldr || &knob == &mixSldr)
        applyShape (knob, circle ({ 1.0f, 0.76f }, 1.0f, { 0.0f, 0.8f, 1.0f, 0.2f }));
    else if (&knob == &odSldr)
        applyShape (knob, circle ({ 1.0f, 0.9f }, 0.8f, { 0.0f, 0.8f, 1.0f, 0.2f }));
    else if (&knob == &thresholdSldr || &knob == &ratioSldr)
        applyShape (knob, circle ({ 1.0f, 0.89f }, 1.0f, { 0.2f, 0.85f, 0.6f, 0.15f }));

    // The look is attached and the panel listens before the knob becomes visible.
    knob.setLookAndFeel (&look);
    knob.addListener (this);
    addAndMakeVisible (knob);

    // The notification only decides whether the handler runs now. The default,
    // dontSendNotification, skips it.
    if (notification == juce::sendNotification)
        sliderValueChanged (&knob);
}

void R46GUI::setupButtonArray (juce::OwnedArray<juce::ToggleButton>& buttons, juce::String prefix,
                               const juce::Array<float>& values)
{
    for (auto value : values)
    {
        // The name is the prefix, the value's text, then "btn". Each button starts half
        // transparent, shares stepBtnLAF and reports clicks to the panel.
        auto* b = new juce::ToggleButton (prefix + juce::String ((double) value) + "btn");
        b->setAlpha (0.5f);
        b->addListener (this);
        b->setLookAndFeel (&stepBtnLAF);
        addAndMakeVisible (b);
        buttons.add (b);
    }
}

void R46GUI::prepareTwin (const Twin& t, LAFs::SliderLAF& twinLAF, double skew)
{
    // The knob's look gets step mode 1 while its step switch is on and 0 otherwise.
    t.knobLAF->stepModeFlag = t.stepSwitch->getToggleState() ? 1 : 0;
    setupSlider (*t.knob, *t.knobLAF);

    // Only the link knob's band and the middle of its text reacts; its twin keeps
    // a rectangle that lies outside it, so only the twin's band reacts.
    if (t.knob == &linkSldr)
        linkSldr.extraRect = { 0.25f, 0.75f, 0.5f, 0.25f };

    // The twin picks an index into the table. For example, a table of 8 values gives the range 0
    // to 7 in steps of 1.
    t.twin->setRange (0.0, (double) (t.table->size() - 1), 1.0);
    // A skew of 1.0 keeps the indices evenly spread along the knob's travel.
    t.twin->setSkewFactor (skew);
    twinLAF.switchOffValueLabel();
    setupSlider (*t.twin, twinLAF);
    // This runs last, after the attachment has already set the knob from its parameter, so the
    // twin starts at the step that matches it.
    followKnob (t);
}

void R46GUI::followKnob (const Twin& t)
{
    // The knob's value is truncated to an int before the lookup. For example, 37.8 becomes 37,
    // nearestIndex returns the index of the table entry closest to 37, and the twin moves there.
    // The notification is asynchronous, so the twin's sliderValueChanged arrives later and not
    // within this call.
    t.twin->setValue (Globals::nearestIndex (*t.table, (float) (int) t.knob->getValue()), juce::sendNotificationAsync);
    // Refreshes the knob's text and repaints it, so the knob shows the new state at once.
    t.knob->updateText();
    t.knob->repaint();
}

void R46GUI::twinsFollowKnobs()
{
    // Visits the three pairs in the order release, attack, link.
    for (auto& t : twins())
        followKnob (t);
}
