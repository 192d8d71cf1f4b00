/*
 * Drives the main panel's dial meter from six polled sources. Each 30 ms tick reads and clamps the
 * input and output RMS and peak levels and the left and right gain reduction. It passes each one
 * through holdAndFall, whose hold timers (IDs 1 to 6) decide when a shown number may fall, and in
 * level mode it steps two ballistics filters that move the needles. currentLook turns this state
 * into frames and texts. changedAreas compares that with the last requested look, and
 * repaintChanges prepares new frames before repainting only the changed rectangles.
 */
#include "editor/IOMeter.h"

#include "editor/MainInput.h"
#include "editor/MeterScale.h"
#include "look/ScreenPresence.h"
#include "presets/PresetFormat.h"
#include "processor/Globals.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <utility>
#include <vector>

namespace
{
    // Text and image positions below are given in a 962 by 411 design; textArea and imageArea
    // scale them to the meter, so at width 481 a design x of 273 lands at 136.
    constexpr float designWidth = 962.0f;
    constexpr float designHeight = 411.0f;
    constexpr float rmsOffsetDb = 3.0f;
    // A reading of -3 dB or more is drawn red and anything lower white: -3.0 is red, -3.1 is
    // white.
    constexpr float redFromDb = -3.0f;

    // Both conversions floor at -100 dB: a gain of 0 reads as -100, and -100 dB or less becomes a
    // gain of 0.
    float gainOf (float db) { return juce::Decibels::decibelsToGain (db, -100.0f); }
    float dbOf (float gain) { return juce::Decibels::gainToDecibels (gain, -100.0f); }

    // An unset source leaves the last reading as it was.
    float read (const std::function<float()>& source, float lastReading)
    {
        return source ? source() : lastReading;
    }

    juce::Colour readoutColour (float latestDb)
    {
        return latestDb < redFromDb ? juce::Colours::white : juce::Colours::red;
    }
}

// The strips get their owner before any is named or drawn, the level smoothers start at the -60 dB
// floor, and the tick runs before the knob is given the stored mode.
IOMeter::IOMeter (PluginProcessor& p,
                  std::function<float()> inRms, std::function<float()> inPeak,
                  std::function<float()> outRms, std::function<float()> outPeak,
                  std::function<float()> grLeft, std::function<float()> grRight)
    : processor (p),
      inRmsSource (std::move (inRms)),
      inPeakSource (std::move (inPeak)),
      outRmsSource (std::move (outRms)),
      outPeakSource (std::move (outPeak)),
      grLeftSource (std::move (grLeft)),
      grRightSource (std::move (grRight))
{
    // The trimmed-input strip takes its picture here, with the theme current at construction;
    // checkTheme does not rename it.
    trimmedInFrames.setImage (FilmStrip::numberFor (artwork::Picture::trimmedInputBar, theme), trimmedInFrameCount);

    for (auto* strip : { &inLevelFrames, &outLevelFrames, &grFrames, &captionFrames, &inLedFrames, &outLedFrames, &trimmedInFrames, &background })
        strip->setOwner (this);

    for (auto* smoother : { &inPeakShown, &outPeakShown, &inRmsShown, &outRmsShown })
    {
        // 0.005 s at 44100 Hz makes a 220-step ramp, which holdAndFall moves through either all at
        // once or 20 steps at a time.
        smoother->reset (44100.0, 0.005);
        smoother->setCurrentAndTargetValue (-60.0f);
    }

    startTimer (tickTimer, tickMilliseconds);
    checkTheme();

    modeSldr.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    modeSldr.setLookAndFeel (&modeLAF);
    modeSldr.addListener (this);
    addAndMakeVisible (modeSldr);

    // The change reaches sliderValueChanged later, from the message loop. If the stored mode is 0
    // the value does not change, so no callback comes, and the default mode of 0 already matches.
    modeSldr.setValue (storedMode(), juce::sendNotificationAsync);

    // Each filter is stepped with one sample per tick rather than at 44100 Hz, so its attack and
    // release act over ticks. In RMS mode it squares the input before smoothing and takes the root
    // afterwards.
    for (auto* envelope : { &inputEnvelope, &outputEnvelope })
    {
        envelope->prepare ({ 44100.0, 1, 1 });
        envelope->setAttackTime (0.5f);
        envelope->setReleaseTime (0.7f);
        envelope->setLevelCalculationType (juce::dsp::BallisticsFilterLevelCalculationType::RMS);
        envelope->reset();
    }
}

IOMeter::~IOMeter()
{
    // The listener and the look-and-feel are detached here, before the member slider is destroyed.
    modeSldr.removeListener (this);
    modeSldr.setLookAndFeel (nullptr);
}

// Only modes 0 and 1 change the background; the needle, caption and LED strips are renamed for the
// theme in every mode.
void IOMeter::checkTheme()
{
    if (mode == 0)
        background.setImage (FilmStrip::numberFor (artwork::Picture::meterFaceLevel, theme));
    else if (mode == 1)
        background.setImage (FilmStrip::numberFor (artwork::Picture::meterFaceGr, theme));

    inLevelFrames.setImage (FilmStrip::numberFor (artwork::Picture::inputNeedle, theme), levelFrameCount);
    outLevelFrames.setImage (FilmStrip::numberFor (artwork::Picture::outputNeedle, theme), levelFrameCount);
    grFrames.setImage (FilmStrip::numberFor (artwork::Picture::grNeedle, theme), grFrameCount);
    // The caption strip has two frames: frame 0 captions the level mode and frame 1 the reduction
    // mode, as the paint methods use them.
    captionFrames.setImage (FilmStrip::numberFor (mainInputIsStereo (processor) ? artwork::Picture::captionStereo
                                                                                : artwork::Picture::captionMono,
                                                  theme),
                            2);
    inLedFrames.setImage (FilmStrip::numberFor (artwork::Picture::inputPeakLeds, theme), ledFrameCount);
    outLedFrames.setImage (FilmStrip::numberFor (artwork::Picture::outputPeakLeds, theme), ledFrameCount);

    // Only the current mode's needles stay held; the frames of the other
    // mode's go now, and nothing else of the process's pictures.
    if (mode == 1)
    {
        inLevelFrames.release();
        outLevelFrames.release();
        trimmedInFrames.release();
    }
    else
    {
        grFrames.release();
    }

    // The full repaint draws this look, so it becomes the baseline that changedAreas compares
    // against.
    requested = currentLook();
    repaint();
}

void IOMeter::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &modeSldr)
        return;

    // The knob's value truncates to the mode: 0 is levels, 1 is gain reduction.
    mode = (int) modeSldr.getValue();

    // Showing the mode the state already holds (on opening, after a preset load)
    // changes nothing the host keeps: only a new mode marks the state changed.
    if (storedMode() != mode)
    {
        // The state keeps the mode plus one, so mode 1 is stored as 2.
        processor.extraState.setMeterMode (modeSldr.getValue() + 1.0);
        processor.extraState.noteChangeForHost();
    }

    checkTheme();
}

int IOMeter::storedMode()
{
    // Stored 1 levels, 2 gain reduction; a missing or unreadable entry reads as levels.
    const auto stored = (int) ((float) (int) processor.extraState.meterMode() - 1.0f);
    return stored == -1 ? 0 : stored;
}

void IOMeter::buttonClicked (juce::Button*) {}

// A reading at or above the shown value jumps up and restarts that value's hold timer. A lower
// reading is ignored while the hold runs; once the timer has set falling, it glides down 20 ramp
// steps per tick.
void IOMeter::holdAndFall (Smoother& shown, float value, bool& falling, int timerID, int holdMilliseconds)
{
    if (value >= shown.getCurrentValue())
    {
        // Longer than any ramp: a rise is shown at once.
        shown.setTargetValue (value);
        shown.skip (300);
        falling = false;
        // Restarting a running MultiTimer ID resets it, so the hold counts from the latest rise.
        startTimer (timerID, holdMilliseconds);
    }
    else if (falling)
    {
        shown.setTargetValue (value);
        // With a 220-step ramp, 20 steps per tick take about eleven ticks, roughly 330 ms, to
        // reach a fixed target.
        shown.skip (20);
    }
}

// The RMS numbers sit 3 dB above the source's reading.
void IOMeter::readLevels (const std::function<float()>& rmsSource, const std::function<float()>& peakSource,
                          float& rmsDb, float& peakDb)
{
    // With no RMS source, the fallback subtracts the offset that the addition then restores, so a
    // held -20 dB stays at -20 dB.
    const auto rms = read (rmsSource, rmsDb - rmsOffsetDb) + rmsOffsetDb;
    const auto peak = read (peakSource, peakDb);
    // meters::clampReading limits both readings to the range -60 to 12 dB before they are shown.
    peakDb = meters::clampReading (peak, -60.0f, 12.0f);
    rmsDb = meters::clampReading (rms, -60.0f, 12.0f);
}

void IOMeter::timerCallback (int timerID)
{
    if (timerID == tickTimer)
    {
        readLevels (inRmsSource, inPeakSource, inRmsDb, inPeakDb);
        holdAndFall (inRmsShown, inRmsDb, inRmsFalling, inRmsHold, 1000);
        holdAndFall (inPeakShown, inPeakDb, inPeakFalling, inPeakHold, 1000);

        readLevels (outRmsSource, outPeakSource, outRmsDb, outPeakDb);
        holdAndFall (outRmsShown, outRmsDb, outRmsFalling, outRmsHold, 800);
        holdAndFall (outPeakShown, outPeakDb, outPeakFalling, outPeakHold, 800);

        // Reduction readings are clamped to 0 to 50 dB for the numbers, a wider range than the
        // dial's 0 to 25 dB.
        const auto grLeft = read (grLeftSource, grLeftDb);
        const auto grRight = read (grRightSource, grRightDb);
        grLeftDb = meters::clampReading (grLeft, grClamp.getStart(), grClamp.getEnd());
        grRightDb = meters::clampReading (grRight, grClamp.getStart(), grClamp.getEnd());
        holdAndFall (grLeftShown, grLeftDb, grLeftFalling, grLeftHold, 1000);
        holdAndFall (grRightShown, grRightDb, grRightFalling, grRightHold, 1000);

        // The followers advance once per tick of the level mode, whether or not
        // anything is painted, so the needles move alike on screen and hidden.
        if (mode == 0)
        {
            // The RMS dB value goes to gain, through the follower and back to dB; the -100 dB
            // floor maps to a gain of 0 and back again.
            inEnvelopeDb = dbOf (inputEnvelope.processSample (0, gainOf (inRmsDb)));
            outEnvelopeDb = dbOf (outputEnvelope.processSample (0, gainOf (outRmsDb)));
        }

        // The tick ends in one comparison against the last requested look, whatever changed.
        repaintChanges (currentLook());
        return;
    }

    // A hold has run out: its number may fall again.
    const std::pair<int, bool*> holds[] {
        { inRmsHold, &inRmsFalling },
        { outRmsHold, &outRmsFalling },
        { inPeakHold, &inPeakFalling },
        { outPeakHold, &outPeakFalling },
        { grLeftHold, &grLeftFalling },
        { grRightHold, &grRightFalling },
    };

    for (auto [id, falling] : holds)
    {
        if (id == timerID)
        {
            // Stopping the timer makes each hold fire once; the following ticks then let the value
            // glide down.
            stopTimer (timerID);
            *falling = true;
        }
    }
}

// Integer rectangles for text, truncated after scaling from the design size.
juce::Rectangle<int> IOMeter::textArea (double x, double y, double w, double h) const
{
    const auto width = (double) getWidth();
    const auto height = (double) getHeight();
    return { (int) (x * width / designWidth), (int) (y * height / designHeight),
             (int) (w * width / designWidth), (int) (h * height / designHeight) };
}

juce::Rectangle<float> IOMeter::imageArea (float x, float y, float w, float h) const
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    return { x * width / designWidth, y * height / designHeight, w * width / designWidth, h * height / designHeight };
}

IOMeter::Look IOMeter::currentLook() const
{
    Look look;
    look.mode = mode;
    look.stereo = mainInputIsStereo (processor);

    if (mode == 1)
    {
        // Only the left reduction drives the needle, and the square root spreads out small values:
        // 6.25 dB of 25 gives 0.25, whose root is 0.5, and meters::frameFor picks the frame for
        // 0.5 of 141.
        const auto p = std::sqrt (juce::jlimit (grRange.getStart(), grRange.getEnd(), grLeftDb) / grRange.getLength());
        look.frames.gr = meters::frameFor (p, grFrameCount);
        look.leftText = meters::numberText (grLeftShown.getCurrentValue(), 2);
        look.leftColour = juce::Colours::white;

        if (look.stereo)
        {
            look.rightText = meters::numberText (grRightShown.getCurrentValue(), 2);
            look.rightColour = juce::Colours::white;
        }
    }
    else if (mode == 0)
    {
        // The trimmed bar shows the input follower plus the value read from processor.txInMirror,
        // placed on the input range.
        const auto trimmedDb = inEnvelopeDb + processor.txInMirror.get();
        look.frames.trimmedIn = meters::frameFor (meters::levelProportion (trimmedDb, inRange), trimmedInFrameCount);
        look.frames.outLevel = meters::frameFor (meters::levelProportion (outEnvelopeDb, outRange), levelFrameCount);
        look.frames.inLevel = meters::frameFor (meters::levelProportion (inEnvelopeDb, inRange), levelFrameCount);
        look.leftText = meters::numberText (inRmsShown.getCurrentValue(), 2);
        look.leftColour = readoutColour (inRmsShown.getCurrentValue());
        look.rightText = meters::numberText (outRmsShown.getCurrentValue(), 2);
        look.rightColour = readoutColour (outRmsShown.getCurrentValue());
    }

    // The colour follows the latest reading, the number the held value.
    look.inPeakText = meters::numberText (inPeakShown.getCurrentValue(), 1);
    look.inPeakColour = readoutColour (inPeakDb);
    look.outPeakText = meters::numberText (outPeakShown.getCurrentValue(), 1);
    look.outPeakColour = readoutColour (outPeakDb);
    // The LED columns follow the latest peak readings, not the held numbers.
    look.frames.inLed = meters::frameFor (meters::levelProportion (inPeakDb, inRange), ledFrameCount);
    look.frames.outLed = meters::frameFor (meters::levelProportion (outPeakDb, outRange), ledFrameCount);
    return look;
}

juce::Rectangle<int> IOMeter::leftTextArea (const Look& look) const
{
    // A mono input shows its one reduction number in the middle.
    return look.mode == 1 && ! look.stereo ? textArea (400, 287, 170, 46) : textArea (273, 287, 170, 46);
}

// Returns the rectangles to repaint when going from the requested look to this one; an empty
// vector means a paint would draw the same.
std::vector<juce::Rectangle<int>> IOMeter::changedAreas (const Look& look) const
{
    const auto& was = requested;
    std::vector<juce::Rectangle<int>> areas;

    // A change of mode or channel count rearranges everything, so the whole meter is repainted.
    if (look.mode != was.mode || look.stereo != was.stereo)
        return { getLocalBounds() };

    // Text may be smoothed a pixel beyond its box.
    auto text = [] (juce::Rectangle<int> area) { return area.expanded (1); };

    const auto& a = was.frames;
    const auto& b = look.frames;

    // The needles and the trimmed bar overlap, so a change in any of their frames repaints the
    // union of both areas.
    if (a.inLevel != b.inLevel || a.outLevel != b.outLevel || a.gr != b.gr || a.trimmedIn != b.trimmedIn)
        areas.push_back (levelArea.getUnion (trimmedInArea).getSmallestIntegerContainer());

    if (a.inLed != b.inLed)
        areas.push_back (imageArea (50, 50, 25, 200).getSmallestIntegerContainer());

    if (a.outLed != b.outLed)
        areas.push_back (imageArea (880, 50, 25, 200).getSmallestIntegerContainer());

    if (look.leftText != was.leftText || look.leftColour != was.leftColour)
        areas.push_back (text (leftTextArea (look)));

    if (look.rightText != was.rightText || look.rightColour != was.rightColour)
        areas.push_back (text (textArea (607, 287, 170, 46)));

    if (look.inPeakText != was.inPeakText || look.inPeakColour != was.inPeakColour)
        areas.push_back (text (textArea (50, 30, 150, 22)));

    if (look.outPeakText != was.outPeakText || look.outPeakColour != was.outPeakColour)
        areas.push_back (text (textArea (750, 30, 150, 22)));

    return areas;
}

void IOMeter::repaintChanges (const Look& look)
{
    // Whether the window is seen costs a round trip to the window system: only
    // a change is worth asking for.
    const auto areas = changedAreas (look);

    if (areas.empty())
        return;

    // Frames not shown before are made off the message thread first, so the
    // paint only copies them; the change is shown once they are all there.
    // Nothing is made for a window nobody sees.
    const auto again = [meter = juce::Component::SafePointer<IOMeter> (this)] {
        if (meter != nullptr)
            meter->repaintChanges (meter->currentLook());
    };

    // All six strips are listed whatever the mode; the frames not drawn in this mode hold -1 from
    // the default Look.
    const std::pair<FilmStrip*, int> shownFrames[] {
        { &inLevelFrames, look.frames.inLevel },
        { &outLevelFrames, look.frames.outLevel },
        { &grFrames, look.frames.gr },
        { &trimmedInFrames, look.frames.trimmedIn },
        { &inLedFrames, look.frames.inLed },
        { &outLedFrames, look.frames.outLed },
    };

    bool ready = true;

    if (ScreenPresence::isOnScreen (*this))
        for (auto [strip, frame] : shownFrames)
            ready = strip->prepare (frame, again) && ready;

    if (! ready)
        return;

    // Unseen, the change is asked for again on the next tick.
    bool seen = true;

    for (auto area : areas)
        seen = ScreenPresence::repaintIfSeen (*this, area) && seen;

    // The look becomes the new baseline only when every area was repainted; otherwise the next
    // tick finds the same difference.
    if (seen)
        requested = look;
}

void IOMeter::paint (juce::Graphics& g)
{
    // Paint works out its own look rather than using requested, and records its frames in
    // drawnFrames.
    const auto look = currentLook();
    drawnFrames = look.frames;
    background.drawFrame (g, 0, getLocalBounds().toFloat());

    // The text height is 7 percent of the meter's height, narrowed to 80 percent of its normal
    // width.
    juce::Font font (0.07f * (float) getHeight(), juce::Font::plain);
    font.setHorizontalScale (0.8f);
    g.setFont (font);

    // Any other mode draws only the background and the peaks.
    if (mode == 1)
        paintGainReduction (g, look);
    else if (mode == 0)
        paintLevels (g, look);

    paintPeaks (g, look);
}

void IOMeter::paintGainReduction (juce::Graphics& g, const Look& look)
{
    grFrames.drawFrame (g, look.frames.gr, levelArea);

    if (captionFrames.getNumFrames() >= 2)
        captionFrames.drawFrame (g, 1, imageArea (180, 287, 600, 46));

    g.setColour (look.leftColour);
    g.drawFittedText (look.leftText, leftTextArea (look), juce::Justification::centred, 1);

    // A mono input has a single reduction number, which leftTextArea places in the middle.
    if (look.stereo)
    {
        g.setColour (look.rightColour);
        g.drawFittedText (look.rightText, textArea (607, 287, 170, 46), juce::Justification::centred, 1);
    }
}

void IOMeter::paintLevels (juce::Graphics& g, const Look& look)
{
    // The trimmed bar is drawn first so both needles lie over it; the input needle is drawn last,
    // on top.
    trimmedInFrames.drawFrame (g, look.frames.trimmedIn, trimmedInArea);
    outLevelFrames.drawFrame (g, look.frames.outLevel, levelArea);
    inLevelFrames.drawFrame (g, look.frames.inLevel, levelArea);

    if (captionFrames.getNumFrames() > 0)
        captionFrames.drawFrame (g, 0, imageArea (180, 287, 600, 46));

    g.setColour (look.leftColour);
    g.drawFittedText (look.leftText, leftTextArea (look), juce::Justification::centred, 1);

    g.setColour (look.rightColour);
    g.drawFittedText (look.rightText, textArea (607, 287, 170, 46), juce::Justification::centred, 1);
}

void IOMeter::paintPeaks (juce::Graphics& g, const Look& look)
{
    g.setColour (look.inPeakColour);
    g.drawFittedText (look.inPeakText, textArea (50, 30, 150, 22), juce::Justification::centred, 1);

    g.setColour (look.outPeakColour);
    g.drawFittedText (look.outPeakText, textArea (750, 30, 150, 22), juce::Justification::centred, 1);

    inLedFrames.drawFrame (g, look.frames.inLed, imageArea (50, 50, 25, 200));
    outLedFrames.drawFrame (g, look.frames.outLed, imageArea (880, 50, 25, 200));
}

void IOMeter::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // The needle and trimmed-bar areas are fixed fractions of the meter's size.
    levelArea = { 0.14f * w, 0.2f * h, 0.769f * w, 0.48f * h };
    trimmedInArea = { 0.17f * w, 0.25f * h, 0.66f * w, 0.22f * h };

    // The knob's place is given in the panel's 2x design pixels, so it needs the
    // size of what holds the meter: the panel, or without one the display.
    auto outer = getLocalBounds();

    if (auto* parent = getParentComponent())
    {
        outer = parent->getLocalBounds();
    }
    else if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
    {
        outer = display->userArea;
    }

    if (outer.isEmpty())
        return;

    // The meter's own size cancels out: the knob's x is 205 times the outer width divided by 2
    // times 962, so inside a 962-wide panel it sits at 102.
    scaleW = 2.0f * w / (float) outer.getWidth() * designWidth;
    scaleH = 2.0f * h / (float) outer.getHeight() * (float) processor.designHeight;

    // A zero, negative or NaN scale would divide away the bounds, so in that case the knob keeps
    // its old place.
    if (! (scaleW > 0.0f && scaleH > 0.0f))
        return;

    modeSldr.setBounds ((int) (205.0f * w / scaleW), (int) (340.0f * h / scaleH),
                        (int) (75.0f * w / scaleW), (int) (39.0f * h / scaleH));

    const auto knob = modeSldr.getBounds().toFloat();
    // The knob's look-and-feel is resized to the knob's new bounds on each resize, with the image
    // centred in it.
    modeLAF.componentSize = { knob.getWidth(), knob.getHeight() };
    modeLAF.imageWidth = knob.getWidth();
    modeLAF.imageCentre = { knob.getWidth() / 2.0f, knob.getHeight() / 2.0f };
    modeLAF.attachTo (modeSldr);
}
