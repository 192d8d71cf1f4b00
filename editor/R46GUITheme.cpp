#include "editor/MainInput.h"
#include "editor/PanelMeterSources.h"
#include "editor/PanelTheme.h"
#include "editor/R46GUI.h"
#include "look/LookChange.h"
#include "look/PanelPicture.h"
#include "look/Rehearsal.h"
#include "look/ScreenPresence.h"

#include <utility>
#include "presets/PresetFormat.h"
#include "processor/PluginProcessor.h"

void R46GUI::checkBackgroundImg()
{
    const auto choice = PanelTheme::choose (processor.extraState.themeOption(),
                                            themeBtn.getToggleState());
    processor.theme = choice.theme;
    const auto theme = processor.theme;
    const bool compact = compactLayout;

    if (theme != shownTheme || compact != shownCompact)
        beginLookChange();

    // Naming the new pictures lets go of the old ones; nothing decodes before it
    // is drawn, and the new frames are made off the message thread.
    backgroundImage.setImage (PanelTheme::backgroundImage (theme, compact));
    overlayImage.setImage (PanelTheme::overlayImage (theme));
    modeLampStrip.setImage (PanelTheme::modeLampImage (theme), 3);
    dynamicsLampStrip.setImage (PanelTheme::dynamicsLampImage (theme), 2);

    showStarsFor (theme);
    processor.designHeight = PanelTheme::designHeight (compact);

    if (themeBtn.isVisible() != choice.switchVisible)
        themeBtn.setVisible (choice.switchVisible);

    const std::pair<LAFs::ButtonLAF*, LAFs::SliderLAF*> themed[] {
        { &stepContLAF, nullptr },
        { nullptr, &thresholdLAF },
        { &scLAF, nullptr },
        { nullptr, &psiLAF },
        { &lookAheadLAF, nullptr },
        { nullptr, &dynamicsLAF },
        { nullptr, &attackLAF },
        { nullptr, &attackStpLAF },
        { nullptr, &kneeLAF },
        { nullptr, &releaseLAF },
        { nullptr, &releaseStpLAF },
        { nullptr, &ratioLAF },
        { &ratioFeelLAF, nullptr },
        { nullptr, &mixLAF },
        { nullptr, &scHpfFreqLAF },
        { &scHpfFeelLAF, nullptr },
        { nullptr, &txInLAF },
        { nullptr, &trimOutLAF },
        { nullptr, &biasLAF },
        { nullptr, &makeupLAF },
        { nullptr, &odLAF },
        { nullptr, &linkLAF },
        { &soulLAF, nullptr },
        { &saveSizeLAF, nullptr },
        { nullptr, &bwLimiterThrLAF },
        { nullptr, &bwLimiterRlsLAF },
        { nullptr, &clipperKneeLAF },
        { nullptr, &bwLimiterModeLAF },
        { &easyLAF, nullptr },
        { nullptr, &ioMeter.modeLAF },
    };

    for (auto [buttonLook, sliderLook] : themed)
    {
        if (buttonLook != nullptr)
        {
            buttonLook->theme = theme;
            buttonLook->setupLAF (buttonLook->buttonType);
        }
        else
        {
            sliderLook->theme = theme;
            sliderLook->setupLAF (sliderLook->sliderType);
        }
    }

    ioMeter.theme = theme;
    ioMeter.checkTheme();
    sectionGrMeter.theme = theme;
    sectionGrMeter.setup();
    outputGrMeter.theme = theme;
    outputGrMeter.setup();

    applyLayoutPictures (compact);

    const bool stereo = mainInputIsStereo (processor);

    for (auto* c : std::initializer_list<juce::Component*> { &linkSldr, &linkStepContBtn })
        c->setVisible (stereo && ! compact);

    for (auto* c : std::initializer_list<juce::Component*> { &stepContBtn, &ratioFeelBtn, &scHpfFeelBtn, &odSldr, &trimOutSldr, &dynamicsSldr })
        c->setVisible (! compact);

    showTwinsWhereWanted();

    // Renaming and hiding let the other theme's and layout's frames go; what
    // the allocator kept of them goes back to the system.
    if (theme != shownTheme || compact != shownCompact)
    {
        if (shownTheme >= 0)
            FilmStrip::releaseUnused();

        shownTheme = theme;
        shownCompact = compact;
    }

    // The old look stays on screen until the new one is whole, so painting
    // it again now would only have the new pictures ask for their frames: a
    // rehearsal does that without a whole paint of the window, and the panel
    // is painted once, when they are all there.
    if (lookChangeBegun && paintScale > 0.0f && ScreenPresence::isOnScreen (*this))
        Rehearsal::paint (*this, paintScale);
    else
        repaint();
}

void R46GUI::applyLayoutPictures (bool compact)
{
    using T = LAFs::SliderLAF::SliderTypes;

    if (compact)
    {
        scHpfFreqLAF.setupLAF (T::scHpfCompact);
        scHpfFreqSldr.hitShape = MSlider::rectangle;
        scHpfFreqSldr.hitRect = { 0.0f, 0.0f, 1.0f, 1.0f };
        scHpfFreqSldr.extraRect = { 0.3f, 0.8f, 0.4f, 0.4f };
        scHpfFreqSldr.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    }
    else
    {
        scHpfFreqLAF.setupLAF (T::scHpf);
        scHpfFreqSldr.hitShape = MSlider::curve;
        scHpfFreqSldr.mirrorCurve = 0.0f;
        scHpfFreqSldr.curveWidth = 0.2f;
        scHpfFreqSldr.curvePoints = { 0.05f, 0.6f, 0.3f, 0.1f, 0.6f, 0.0f, 0.95f, 0.5f };
        scHpfFreqSldr.extraRect = { 0.3f, 0.8f, 0.4f, 0.4f };
        scHpfFreqSldr.setSliderStyle (juce::Slider::RotaryHorizontalDrag);
    }

    // Another drag style gives the knob a new value box, which its look prepares again.
    if (scHpfFreqLAF.attachedSlider != nullptr)
        scHpfFreqLAF.attachTo (scHpfFreqSldr);

    if (scHpfFreqSldr.getWidth() > 0)
        scHpfFreqSldr.setMouseDragSensitivity ((int) (1.5 * scHpfFreqSldr.getWidth()));

    txInLAF.setupLAF (compact ? T::txInCompact : T::txIn);
    makeupLAF.setupLAF (compact ? T::makeupCompact : T::makeup);
    mixLAF.setupLAF (compact ? T::mixCompact : T::mix);
}

void R46GUI::placeLamps()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto dh = designHeight();

    auto dx = [w] (float v) { return v * w / 962.0f; };
    auto dy = [h, dh] (float v) { return (float) ((double) (v * h) / dh); };

    dynamicsLampArea = { dx (809.0f), dy (263.0f), dx (43.5f), dy (43.5f) };
    modeLampArea = compactLayout ? juce::Rectangle<float> (dx (304.0f), dy (157.5f), dx (43.5f), dy (43.5f))
                                 : juce::Rectangle<float> (dx (492.0f), dy (272.5f), dx (43.5f), dy (43.5f));
}

R46GUI::LampLook R46GUI::lampLook()
{
    LampLook look;
    const auto reduction = meterSources.dynamicsLimiterReduction();

    if (! compactLayout && reduction != 0.0f && dynamicsSldr.getValue() > 0.0)
        look.dynamicsOpacity = PanelMeterSources::lampOpacity (reduction);

    const auto limiterMode = bwLimiterModeSldr.getValue();
    look.modeFrame = limiterMode == 1.0 ? 1 : (limiterMode == 2.0 ? 2 : 0);
    return look;
}

void R46GUI::repaintChangedLamps()
{
    placeLamps();
    const auto look = lampLook();
    const bool dynamicsChanged = look.dynamicsAlpha() != requestedLamps.dynamicsAlpha();
    const bool modeChanged = look.modeFrame != requestedLamps.modeFrame;

    // Whether the window is seen costs a round trip to the window system: only
    // a lamp that changed is worth asking for. Unseen, the change is asked for
    // again on the next tick.
    if (! (dynamicsChanged || modeChanged))
        return;

    auto repaintLamp = [this] (juce::Rectangle<float> area) {
        const auto r = area.getSmallestIntegerContainer().getIntersection (getLocalBounds());
        return r.isEmpty() || ScreenPresence::repaintIfSeen (*this, r);
    };

    bool seen = true;

    if (dynamicsChanged)
        seen = repaintLamp (dynamicsLampArea) && seen;

    if (modeChanged)
        seen = repaintLamp (modeLampArea) && seen;

    if (seen)
        requestedLamps = look;
}

void R46GUI::beginLookChange()
{
    // The first look of the panel is painted whole by its first paint.
    if (lookChangeBegun || ! paintedOnce)
        return;

    lookChangeBegun = true;
    LookChange::begin();
    LookChange::join (*this);

    // A panel that is not painted (its window hidden) does not hold up the
    // other editors' pictures.
    juce::Timer::callAfterDelay (250, [panel = juce::Component::SafePointer<R46GUI> (this)] {
        if (panel != nullptr)
            panel->endLookChange();
    });
}

void R46GUI::showStarsFor (int theme)
{
    const bool dark = theme == PanelTheme::dark;

    // In a change of look the stars come and go with the rest of it: their
    // frames are made meanwhile, and the old look keeps or lacks them.
    if (lookChangeBegun && dark != extraComponent.isVisible())
    {
        if (dark)
            extraComponent.joinLookChange (paintScale);

        return;
    }

    extraComponent.setVisible (dark);
}

void R46GUI::lookChanging()
{
    // Painted into a picture a band a message before it shows, whole: the
    // parts' repaints as they take their new frames wait for it.
    if (auto* kept = dynamic_cast<PanelPicture*> (getCachedComponentImage()))
        kept->composeNextWhole();
}

void R46GUI::lookChanged()
{
    extraComponent.setVisible (processor.theme == PanelTheme::dark);

    if (dynamic_cast<PanelPicture*> (getCachedComponentImage()) == nullptr)
        repaint();
}

void R46GUI::endLookChange()
{
    if (std::exchange (lookChangeBegun, false))
        LookChange::end();
}

void R46GUI::paintOverChildren (juce::Graphics&)
{
    paintedOnce = true;
    endLookChange();
}

void R46GUI::paint (juce::Graphics& g)
{
    if (g.getClipBounds().isEmpty())
        return;

    paintScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    paintBackground (g);
    placeLamps();
    const auto lamps = lampLook();
    const bool compact = compactLayout;

    if (! compact)
    {
        dynamicsLampStrip.drawFrame (g, 0, dynamicsLampArea);

        if (lamps.dynamicsOpacity >= 0.0f)
            dynamicsLampStrip.drawFrame (g, 1, dynamicsLampArea, lamps.dynamicsOpacity);
    }

    modeLampStrip.drawFrame (g, 0, modeLampArea);

    if (lamps.modeFrame > 0)
        modeLampStrip.drawFrame (g, lamps.modeFrame, modeLampArea);

    if (! mainInputIsStereo (processor) && ! compact)
        overlayImage.drawFrame (g, 0, getLocalBounds().toFloat());
}

void R46GUI::paintBackground (juce::Graphics& g)
{
    const auto art = backgroundImage.getFrameBounds();
    const juce::Colour beneath (beneathColour);

    if (art.isEmpty() || getWidth() <= 0)
    {
        g.fillAll (beneath);
        return;
    }

    const auto imageHeight = art.getHeight() * getWidth() / art.getWidth();
    const juce::Rectangle<float> target (0.0f, 0.0f, (float) getWidth(), (float) imageHeight);

    // The stars' first frame is made on the worker while the rest is painted here.
    extraComponent.prepareFor (g.getInternalContext().getPhysicalPixelScaleFactor());

    // Dark where the picture does not reach (and under its edge pixels, which
    // may fall between whole pixels); the opaque picture covers the rest.
    {
        juce::Graphics::ScopedSaveState state (g);
        g.excludeClipRegion (target.toNearestInt().reduced (1));
        g.fillAll (beneath);
    }

    // At the window's own pixel size, so the small repaints of the meters and
    // the stars copy the picture instead of resampling it.
    if (! backgroundImage.drawFrame (g, 0, target))
        g.fillAll (beneath);
}
