/*
 * Places every panel control from the shared PanelLayout table. collectPlaceables files each
 * control under its name in placeables, with its slider and button looks where it has them, and it
 * must run before resized; an entry whose name was never filed is skipped. resized scales each
 * entry's design area to the window and places it as a plain component, a button or a knob. The
 * knee and ratio step buttons follow their knob, and the preset browser is placed last. While
 * holdsLayout is set, resized only records layoutWaits, and layOutHeldControls replays the skipped
 * layout.
 */
#include "editor/PanelLayout.h"
#include "editor/R46GUI.h"
#include "processor/PluginProcessor.h"

void R46GUI::collectPlaceables()
{
    // Knobs are filed as both component and knob, buttons carry only their button look, and other
    // components have no looks; filing a name twice keeps the later control.
    auto knob = [this] (const char* name, MSlider& k, LAFs::SliderLAF& look) { placeables[name] = { &k, &k, &look, nullptr }; };
    auto button = [this] (const char* name, juce::Button& b, LAFs::ButtonLAF& look) { placeables[name] = { &b, nullptr, nullptr, &look }; };
    auto other = [this] (const char* name, juce::Component& c) { placeables[name] = { &c, nullptr, nullptr, nullptr }; };

    other ("extraComponent", extraComponent);
    other ("ioMeter", ioMeter);
    other ("outputGrMeter", outputGrMeter);
    other ("sectionGrMeter", sectionGrMeter);

    button ("bypassBtn", bypassBtn, bypassLAF);
    button ("phaseBtn", phaseBtn, phaseLAF);
    button ("scBtn", scBtn, scLAF);
    button ("hissBtn", hissBtn, hissLAF);
    button ("subBtn", subBtn, subLAF);
    button ("osBtn", osBtn, osLAF);
    button ("abBtn", abBtn, abLAF);
    button ("abStoreBtn", abStoreBtn, abStoreLAF);
    button ("themeBtn", themeBtn, themeLAF);
    button ("easyBtn", easyBtn, easyLAF);
    button ("ratioFeelBtn", ratioFeelBtn, ratioFeelLAF);
    button ("stepContBtn", stepContBtn, stepContLAF);
    button ("scHpfFeelBtn", scHpfFeelBtn, scHpfFeelLAF);
    button ("linkStepContBtn", linkStepContBtn, linkStepContLAF);
    button ("soulBtn", soulBtn, soulLAF);
    button ("lookAheadBtn", lookAheadBtn, lookAheadLAF);
    button ("saveSizeBtn", saveSizeBtn, saveSizeLAF);
    button ("lmtClpLedBtn", lmtClpLedBtn, lmtClpLedLAF);

    knob ("hammerSldr", hammerSldr, hammerLAF);
    knob ("osTypeSldr", osTypeSldr, osTypeLAF);
    knob ("thresholdSldr", thresholdSldr, thresholdLAF);
    knob ("psiSldr", psiSldr, psiLAF);
    knob ("dynamicsSldr", dynamicsSldr, dynamicsLAF);
    knob ("attackSldr", attackSldr, attackLAF);
    knob ("attackStpSldr", attackStpSldr, attackStpLAF);
    knob ("kneeSldr", kneeSldr, kneeLAF);
    knob ("ratioSldr", ratioSldr, ratioLAF);
    knob ("releaseSldr", releaseSldr, releaseLAF);
    knob ("releaseStpSldr", releaseStpSldr, releaseStpLAF);
    knob ("scHpfFreqSldr", scHpfFreqSldr, scHpfFreqLAF);
    knob ("mixSldr", mixSldr, mixLAF);
    knob ("makeupSldr", makeupSldr, makeupLAF);
    knob ("txInSldr", txInSldr, txInLAF);
    knob ("trimOutSldr", trimOutSldr, trimOutLAF);
    knob ("biasSldr", biasSldr, biasLAF);
    knob ("odSldr", odSldr, odLAF);
    knob ("linkSldr", linkSldr, linkLAF);
    knob ("linkStepSldr", linkStepSldr, linkStepLAF);
    knob ("bwLimiterModeSldr", bwLimiterModeSldr, bwLimiterModeLAF);
    knob ("bwLimiterThrSldr", bwLimiterThrSldr, bwLimiterThrLAF);
    knob ("bwLimiterRlsSldr", bwLimiterRlsSldr, bwLimiterRlsLAF);
    knob ("clipperKneeSldr", clipperKneeSldr, clipperKneeLAF);
}

double R46GUI::designHeight() const
{
    // Every scaling step below divides the design area by this height, which the processor holds.
    return processor.designHeight;
}

void R46GUI::layOutHeldControls()
{
    // Lays out only if a resized call came while layout was held, so releasing a hold that saw no
    // resize does nothing.
    if (layoutWaits)
        resized();
}

void R46GUI::resized()
{
    // A held layout remembers the request instead of placing anything; layOutHeldControls places
    // it later.
    if (holdsLayout)
    {
        layoutWaits = true;
        return;
    }

    layoutWaits = false;
    const bool compact = compactLayout;
    const auto dh = designHeight();
    const auto w = getWidth(), h = getHeight();

    // With no positive design height nothing is placed, not even the preset browser.
    if (dh <= 0.0)
        return;

    for (auto& e : PanelLayout::entries())
    {
        const auto found = placeables.find (e.name);

        // A layout entry without a filed control is passed over, and a filed control with no entry
        // keeps its old bounds.
        if (found == placeables.end())
            continue;

        const auto& target = found->second;
        const auto a = PanelLayout::areaOf (e, compact, dh);

        switch (e.how)
        {
            case PanelLayout::How::bounds:
                target.component->setBounds (PanelLayout::scale (a, w, h, dh));
                break;

            case PanelLayout::How::button:
                // The entry's kind decides that this control is a button; a zero picture width
                // gives an empty picture size, and the look then sizes the picture on its own.
                placeButton (*static_cast<juce::Button*> (target.component), target.buttonLAF,
                             PanelLayout::scale (a, w, h, dh),
                             e.pictureW > 0.0f ? PanelLayout::stepSwitchPictureSize (e.pictureW, e.pictureH, w, h, dh)
                                               : juce::Point<float>());
                break;

            case PanelLayout::How::sliderPos:
                // The area is doubled here and halved again in setSliderPos, so the knob is scaled
                // from the same area: a.x of 100 goes in as 200 and is scaled as 100.
                setSliderPos (a.x * 2.0f, a.y * 2.0f, a.w * 2.0f, a.h * 2.0f, *target.knob, *target.knobLAF,
                              e.imageWidth, e.centreX, e.centreY);
                break;
        }

        // Step buttons are laid out from the knob's new bounds, so this must follow the knob's
        // placement.
        if (target.component == &kneeSldr)
            setKneeStepBtnPos (kneeSldr, kneeStepBtns);
        else if (target.component == &ratioSldr)
            setRatioStepBtnPos (ratioSldr, ratioStepBtns);
    }

    // Its feel must not depend on whether a theme change has run since.
    if (scHpfFreqSldr.getWidth() > 0)
        scHpfFreqSldr.setMouseDragSensitivity ((int) (1.5 * scHpfFreqSldr.getWidth()));

    // The browser's bounds depend only on the window size.
    presetManager.setBounds (PanelLayout::browserBounds (w, h));
}

void R46GUI::placeButton (juce::Button& b, LAFs::ButtonLAF* look, juce::Rectangle<int> bounds, juce::Point<float> pictureSize)
{
    // The bounds are set first because the look sizes its picture from the button's resulting
    // width and height.
    b.setBounds (bounds);

    if (look != nullptr)
        look->setImageArea (b.getWidth(), b.getHeight(), pictureSize);
}

void R46GUI::setSliderPos (float x, float y, float w, float h, MSlider& knob, LAFs::SliderLAF& look,
                           float imageWidth, float centreX, float centreY)
{
    knob.setBounds (PanelLayout::scale ({ x / 2.0f, y / 2.0f, w / 2.0f, h / 2.0f }, getWidth(), getHeight(), designHeight()));

    // The look learns the knob's final pixel size before its picture is sized and centred.
    const auto kw = (float) knob.getWidth(), kh = (float) knob.getHeight();
    look.componentSize = { kw, kh };

    // A positive picture width gives the picture a fixed width and a centred frame; otherwise the
    // picture spans the knob's width.
    const auto s = PanelLayout::pictureWidth (imageWidth, getWidth());

    if (s > 0.0f)
    {
        look.imageWidth = s;
        look.centredFrame = true;
    }
    else
    {
        look.imageWidth = kw;
    }

    // Missing centre fractions default to the middle: for a knob 80 wide, centreX 0 gives 40 and
    // centreX 0.25 gives 20. Any given centre also centres the frame.
    look.imageCentre = { (centreX > 0.0f ? centreX : 0.5f) * kw, (centreY > 0.0f ? centreY : 0.5f) * kh };

    if (centreX > 0.0f || centreY > 0.0f)
        look.centredFrame = true;

    // Attached only after its size, picture width and centre are set.
    look.attachTo (knob);

    // Finds the knob's layout name to look up its drag distance; a knob with no drag setting keeps
    // its current sensitivity.
    for (auto& [name, target] : placeables)
    {
        if (target.knob == &knob)
        {
            if (const auto d = PanelLayout::dragOf (name); d != PanelLayout::Drag::none)
                knob.setMouseDragSensitivity (PanelLayout::dragDistance (d, knob.getBounds()));

            break;
        }
    }
}

void R46GUI::setKneeStepBtnPos (juce::Component& knob, juce::OwnedArray<juce::ToggleButton>& buttons)
{
    // Only as many buttons as both the array and the step count allow are placed; extra buttons
    // keep their bounds.
    for (int i = 0; i < juce::jmin (buttons.size(), PanelLayout::numKneeSteps); ++i)
        buttons[i]->setBounds (PanelLayout::kneeStepBounds (i, knob.getBounds(), getWidth(), getHeight(), designHeight()));
}

void R46GUI::setRatioStepBtnPos (juce::Component& knob, juce::OwnedArray<juce::ToggleButton>& buttons)
{
    // Same as for the knee steps, capped at the ratio step count.
    for (int i = 0; i < juce::jmin (buttons.size(), PanelLayout::numRatioSteps); ++i)
        buttons[i]->setBounds (PanelLayout::ratioStepBounds (i, knob.getBounds(), getWidth(), getHeight(), designHeight()));
}
