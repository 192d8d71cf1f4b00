#pragma once

#include "look/FilmStrip.h"
#include "editor/MSlider.h"
#include "editor/SliderLAF.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class PluginProcessor;

/** The dial meter of the main panel. Mode 0 shows the input and output levels
    (two needles and the input after the TX IN trim as a bar along the arc),
    mode 1 the gain reduction of the processing sections; both show the input
    and output peaks as numbers and LED columns. A small two-position knob
    switches the mode, which is kept in the plug-in state.

    The meter measures nothing itself: it polls six value sources every 30 ms,
    holds each displayed number after a rise and then lets it fall.
*/
class IOMeter : public juce::Component, public juce::MultiTimer, public juce::Slider::Listener, public juce::Button::Listener
{
public:
    IOMeter (PluginProcessor&,
             std::function<float()> inRms, std::function<float()> inPeak,
             std::function<float()> outRms, std::function<float()> outPeak,
             std::function<float()> grLeft, std::function<float()> grRight);
    ~IOMeter() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback (int timerID) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;

    /** Names the strips of the current theme and mode; the panel calls it after
        writing `theme`. */
    void checkTheme();

    /** The frames the last paint chose for each strip; -1 where none was drawn. */
    struct DrawnFrames
    {
        int inLevel = -1, outLevel = -1, gr = -1, trimmedIn = -1, inLed = -1, outLed = -1;
    };

    /** Everything a paint would draw that changes with the readings: the frame
        of each strip (-1 where none is drawn) and each number with its colour. */
    struct Look
    {
        DrawnFrames frames;
        juce::String leftText, rightText, inPeakText, outPeakText;
        juce::Colour leftColour, rightColour, inPeakColour, outPeakColour;
        bool stereo = true;
        int mode = 0;
    };

    /** What a paint would draw now; computing it advances nothing. */
    Look currentLook() const;

    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    using Range = juce::Range<float>;

    LAFs::SliderLAF modeLAF { LAFs::SliderLAF::meterMode, true, false };
    MSlider modeSldr;
    PluginProcessor& processor;
    std::function<float()> inRmsSource, inPeakSource, outRmsSource, outPeakSource, grLeftSource, grRightSource;
    float inRmsDb = -100.0f, outRmsDb = -100.0f;
    FilmStrip inLevelFrames, outLevelFrames, grFrames, captionFrames, inLedFrames, outLedFrames;
    Smoother inPeakShown, outPeakShown, inRmsShown, outRmsShown;
    bool inRmsFalling = true, outRmsFalling = true, inPeakFalling = true, outPeakFalling = true;
    float inPeakDb = -60.0f, outPeakDb = -60.0f;
    int mode = 0;
    Range inRange { -60.0f, 0.0f }, outRange { -60.0f, 0.0f };
    Smoother grLeftShown, grRightShown;
    float grLeftDb = 0.0f, grRightDb = 0.0f;
    Range grClamp { 0.0f, 50.0f };
    Range grRange { 0.0f, 25.0f };
    bool grLeftFalling = true, grRightFalling = true;
    juce::Rectangle<float> levelArea;
    int levelFrameCount = 129, grFrameCount = 141, ledFrameCount = 48;
    FilmStrip trimmedInFrames;
    juce::Rectangle<float> trimmedInArea;
    int trimmedInFrameCount = 140;
    float scaleW = 0.0f, scaleH = 0.0f;
    juce::dsp::BallisticsFilter<float> inputEnvelope, outputEnvelope;
    float inEnvelopeDb = -100.0f, outEnvelopeDb = -100.0f;
    int theme = 0;
    FilmStrip background;
    DrawnFrames drawnFrames;

    enum TimerIds
    {
        tickTimer = 0,
        inRmsHold = 1,
        outRmsHold = 2,
        inPeakHold = 3,
        outPeakHold = 4,
        grLeftHold = 5,
        grRightHold = 6
    };

    static constexpr int tickMilliseconds = 30;

private:
    int storedMode();
    void readLevels (const std::function<float()>& rmsSource, const std::function<float()>& peakSource,
                     float& rmsDb, float& peakDb);
    void holdAndFall (Smoother&, float value, bool& falling, int timerID, int holdMilliseconds);
    juce::Rectangle<int> textArea (double x, double y, double w, double h) const;
    juce::Rectangle<float> imageArea (float x, float y, float w, float h) const;
    juce::Rectangle<int> leftTextArea (const Look&) const;
    std::vector<juce::Rectangle<int>> changedAreas (const Look&) const;
    void repaintChanges (const Look&);
    void paintLevels (juce::Graphics&, const Look&);
    void paintGainReduction (juce::Graphics&, const Look&);
    void paintPeaks (juce::Graphics&, const Look&);

    // What the meter last asked to be painted; a tick that would draw the
    // same repaints nothing.
    Look requested;
    bool requestedAll = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IOMeter)
};
