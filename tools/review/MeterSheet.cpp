// Meter review sheets: the input/output meter in both modes and both gain-
// reduction meters on the panel's background, fed from a processor that
// renders a tone burst and silence, with the audio, the meters' timers and the
// processor's clock stepped together on the sheet's own 10 ms clock; a
// strip of moments (silence, rise, hold, fall) per input layout, theme and
// scale: build/review/meters-<stereo|mono>-<theme>-<1x|2x>.png.
// Also the fade overlay (meters-fade.png), the animation strip
// (meters-animation.png, meters-animation-2x.png) and the about box over a
// blurred panel (meters-about-<1x|2x>.png).

#include "ReviewSheet.h"

#include "editor/ExtraComponent.h"
#include "editor/GRMeter.h"
#include "editor/IOMeter.h"
#include "editor/PanelMeterSources.h"
#include "PictureSeam.h"
#include "editor/TransitionComponent.h"
#include "editor/VersionWindowGui.h"
#include "platform/Clock.h"
#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorSeam.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
    constexpr double sampleRate = 44100.0;
    // Block size passed to prepareToPlay and the buffer's starting length; render later resizes
    // the buffer to each 10 ms stretch, which is 441 samples here, shorter than a block.
    constexpr int blockSize = 512;
    // A reading or tick that tests nowMs against a meter's period fires only at multiples of both
    // this step and that period, since nowMs moves in 10 ms jumps.
    constexpr int stepMs = 10; // the sheet's clock: audio, meters and the processor's clock advance together

    // The processor's millisecond counter while a run draws: its peaks fall
    // by this clock when read, so the sheet shows the fall of real time.
    std::atomic<std::uint32_t> sheetClockMs { 0 };
    // Base of the counter the processor reads; drawRun adds its own elapsed nowMs to it, so the
    // processor's time starts here rather than at zero.
    constexpr std::uint32_t sheetClockStartMs = 100000;

    // What the panel's sources last returned, so that several meters can show
    // one processor (its RMS slots are emptied by each reading).
    struct Readings
    {
        // Defaults until the first take: levels at -60 and reductions at 0; steadyReadings
        // overrides the four levels for still pictures.
        float inRms = -60.0f, inPeak = -60.0f, outRms = -60.0f, outPeak = -60.0f;
        float grLeft = 0.0f, grRight = 0.0f, outputGr = 0.0f, sectionGr = 0.0f;

        // Reads every source once, in this order, and keeps the values; the panels' lambdas return
        // these stored fields, so every panel built on one Readings shows the same numbers until
        // the next take.
        void take (PanelMeterSources& sources)
        {
            inRms = sources.inputRms();
            inPeak = sources.inputPeak();
            outRms = sources.outputRms();
            outPeak = sources.outputPeak();
            grLeft = sources.sectionGrLeft();
            grRight = sources.sectionGrRight();
            outputGr = sources.outputGr();
            sectionGr = sources.sectionGr();
        }
    };

    // The input/output meter's hold timers, run on the sheet's own clock: a
    // reading at or above the shown number restarts its hold, as in the meter.
    struct HoldTimers
    {
        // One hold: the meter's timer id for it, the smoother with the shown value, the latest
        // reading, and the sheet time its hold ends, with -1 meaning no hold is pending.
        struct Hold
        {
            int id;
            IOMeter::Smoother IOMeter::*shown;
            float IOMeter::*reading;
            int expiresAt = -1;
        };

        // Six holds, each pairing a hold timer id with the shown value and the reading of the same
        // signal.
        std::vector<Hold> holds {
            { IOMeter::inRmsHold, &IOMeter::inRmsShown, &IOMeter::inRmsDb },
            { IOMeter::outRmsHold, &IOMeter::outRmsShown, &IOMeter::outRmsDb },
            { IOMeter::inPeakHold, &IOMeter::inPeakShown, &IOMeter::inPeakDb },
            { IOMeter::outPeakHold, &IOMeter::outPeakShown, &IOMeter::outPeakDb },
            { IOMeter::grLeftHold, &IOMeter::grLeftShown, &IOMeter::grLeftDb },
            { IOMeter::grRightHold, &IOMeter::grRightShown, &IOMeter::grRightDb },
        };

        // Runs one meter tick, then restarts the hold of each signal whose reading is at or above
        // what was shown before the tick; e.g. shown -20 dB and reading -18 dB sets expiresAt to
        // nowMs plus that timer's interval from getTimerInterval.
        void tick (IOMeter& meter, int nowMs)
        {
            // Shown values are captured first because the tick changes them; indices match holds.
            std::vector<float> before;

            for (auto& hold : holds)
                before.push_back ((meter.*hold.shown).getCurrentValue());

            meter.timerCallback (IOMeter::tickTimer);

            for (size_t i = 0; i < holds.size(); ++i)
                if (meter.*holds[i].reading >= before[i])
                    holds[i].expiresAt = nowMs + meter.getTimerInterval (holds[i].id);
        }

        // Fires each hold whose time has come exactly once and marks it idle; called every step,
        // so e.g. expiresAt 1505 fires at the first step with nowMs 1510.
        void expire (IOMeter& meter, int nowMs)
        {
            for (auto& hold : holds)
            {
                if (hold.expiresAt >= 0 && nowMs >= hold.expiresAt)
                {
                    meter.timerCallback (hold.id);
                    hold.expiresAt = -1;
                }
            }
        }
    };

    // The meters where the full panel puts them, over its background.
    class MeterPanel : public juce::Component
    {
    public:
        // The meters capture r by reference, so r must outlive the panel; all three meters read
        // from the same Readings.
        MeterPanel (PluginProcessor& processor, const Readings& r, int themeToUse)
            : theme (themeToUse),
              ioMeter (
                  processor, [&r] { return r.inRms; }, [&r] { return r.inPeak; }, [&r] { return r.outRms; },
                  [&r] { return r.outPeak; }, [&r] { return r.grLeft; }, [&r] { return r.grRight; }),
              outputGrMeter (
                  meters::GRMeter::outputStage, [&r] { return r.outputGr; }, 99, false, 0.9f),
              sectionGrMeter (
                  meters::GRMeter::sections, [&r] { return r.sectionGr; }, 141, true, 0.5f)
        {
            // Written on the shared processor at each construction; every panel writes the same
            // value, the height given to setSize below.
            processor.designHeight = 411.0;
            sectionGrMeter.fullScale = 50.0f;
            // Background frame chosen per theme; paint stretches it over the whole panel.
            background.setImage (FilmStrip::numberFor (artwork::Picture::backgroundFull, theme));
            setSize (962, 411);

            for (auto* child : std::initializer_list<juce::Component*> { &ioMeter, &outputGrMeter, &sectionGrMeter })
                addAndMakeVisible (child);

            ioMeter.setBounds (361, 60, 241, 203);
            outputGrMeter.setBounds (858, 3, 52, 17);
            sectionGrMeter.setBounds (80, 90, 123, 105);

            // Each setup call comes after the theme assignment for its meter, so it runs with that
            // theme already set.
            ioMeter.modeLAF.theme = theme;
            ioMeter.modeLAF.setupLAF (LAFs::SliderLAF::meterMode);
            ioMeter.theme = theme;
            ioMeter.checkTheme();
            outputGrMeter.theme = sectionGrMeter.theme = theme;
            outputGrMeter.setup();
            sectionGrMeter.setup();
        }

        void paint (juce::Graphics& g) override
        {
            background.drawFrame (g, 0, getLocalBounds().toFloat());
        }

        int theme;
        FilmStrip background;
        IOMeter ioMeter;
        // The meter's hold timers, stepped by drawRun and by nothing else.
        HoldTimers holds;
        meters::GRMeter outputGrMeter, sectionGrMeter;
    };

    // Crops a region given in panel units from a picture taken at scale; e.g. (70, 52, 540, 216)
    // at 2x becomes pixels (140, 104, 1080, 432). createCopy gives an image of its own.
    juce::Image crop (const juce::Image& source, juce::Rectangle<float> units, float scale)
    {
        return source.getClippedImage ((units * scale).toNearestInt()).createCopy();
    }

    juce::Image panelSnapshot (juce::Component& panel, float scale)
    {
        return review::snapshot (panel, scale);
    }

    void label (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Colour colour)
    {
        g.setColour (colour);
        // Font height is 70% of the area's height; e.g. a 22 px caption band gives 15.4.
        g.setFont (juce::Font ((float) area.getHeight() * 0.7f, juce::Font::plain));
        g.drawText (text, area, juce::Justification::centredLeft);
    }

    //==============================================================================
    // One real-time run: a 1 kHz burst just below full scale between stretches
    // of silence, pictures at the moments below.
    struct Moment
    {
        // Time from the run's start; drawRun steps until nowMs reaches seconds * 1000, so 0.35
        // means 350 ms.
        double seconds;
        const char* caption;
    };

    // In rising order: drawRun only moves time forward to each moment, so all pictures come from
    // one continuous run.
    const Moment moments[] = {
        { 0.35, "0.35 s  silence" },
        { 0.50, "0.50 s  burst starts: rise" },
        { 1.10, "1.10 s  burst" },
        { 1.60, "1.60 s  after the burst: numbers hold" },
        { 2.25, "2.25 s  output holds over, input still holding" },
        { 2.70, "2.70 s  falling" },
        { 3.30, "3.30 s  falling" },
        { 4.60, "4.60 s  back at rest" },
    };

    // Burst from 0.4 s up to but not including 1.4 s; e.g. 0.35 is silent, 0.5 is in the burst,
    // 1.6 is after it.
    float burstAmplitude (double seconds)
    {
        return seconds >= 0.4 && seconds < 1.4 ? 0.9f : 0.0f;
    }

    void setParameter (PluginProcessor& processor, const juce::String& id, float value)
    {
        // Takes the value in the parameter's own units and converts it to 0..1; an id with no
        // parameter is skipped.
        if (auto* parameter = processor.apvts.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // The next stretch of the signal through the processor, as a host would send it.
    void render (PluginProcessor& processor, juce::AudioBuffer<float>& buffer, int& samplesDone, double& phase, int numSamples)
    {
        juce::MidiBuffer midi;
        // Resizes to this stretch without keeping old samples and without reallocating when the
        // existing storage is large enough, then clears it.
        buffer.setSize (buffer.getNumChannels(), numSamples, false, false, true);
        buffer.clear();

        for (int i = 0; i < numSamples; ++i)
        {
            // Time comes from the total samples done, so the burst edges land on exact samples
            // whatever the stretch length; e.g. sample 17640 is 0.4 s.
            const auto sample = burstAmplitude ((double) (samplesDone + i) / sampleRate) * (float) std::sin (phase);
            // Advances about 0.1425 rad per sample; phase is kept by the caller, so the sine runs
            // on unbroken across calls.
            phase += 2.0 * juce::MathConstants<double>::pi * 1000.0 / sampleRate;

            // Channel 0 gets the full sample and every other input channel half of it, so in
            // stereo the two sides differ.
            for (int channel = 0; channel < processor.getMainBusNumInputChannels(); ++channel)
                buffer.setSample (channel, i, channel == 0 ? sample : 0.5f * sample);
        }

        processor.processBlock (buffer, midi);
        samplesDone += numSamples;
    }

    void drawRun (bool mono, const juce::File& folder)
    {
        PictureSeam pictures (false);

        sheetClockMs = sheetClockStartMs;
        platform::setMillisecondCounterForTesting ([] { return sheetClockMs.load(); });

        // The real clock comes back after the processor is gone.
        struct RealClockAfterwards
        {
            // Declared after the counter is replaced and before the processor, so its destructor
            // runs after the processor's and restores the real clock.
            ~RealClockAfterwards() { platform::setMillisecondCounterForTesting ({}); }
        } realClockAfterwards;

        PluginProcessor processor;

        auto layout = processor.getBusesLayout();
        const auto main = mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        // The same channel set on the main input and output bus.
        layout.inputBuses.getReference (0) = main;
        layout.outputBuses.getReference (0) = main;
        processor.setBusesLayout (layout);
        processor.prepareToPlay (sampleRate, blockSize);

        // Enough compression and make-up for every meter to move.
        setParameter (processor, pThresholdSldr, -24.0f);
        setParameter (processor, pRatioSldr, 1.0f);
        setParameter (processor, pMakeupSldr, 12.0f);

        PanelMeterSources sources (
            processor, [] { return false; }, [&processor] { return (double) PluginProcessorSeam::overDriveMirror (processor).get(); });
        Readings readings;
        // Sized after the layout is set, so it has one channel per input channel of the chosen
        // layout.
        juce::AudioBuffer<float> buffer (processor.getTotalNumInputChannels(), blockSize);
        juce::MidiBuffer midi;

        // A little silence first: right after preparation the level windows
        // hold zeros, which read as a short -50 dB blip.
        for (int i = 0; i < 20; ++i)
        {
            // 20 blocks of 512 silent samples, about 232 ms; samplesDone stays 0, so the burst
            // times in render count from after this.
            buffer.clear();
            processor.processBlock (buffer, midi);
            readings.take (sources);
        }

        // Dark and bright panels, each twice: mode 0 and mode 1.
        std::vector<std::unique_ptr<MeterPanel>> panels;

        // Pushed in the order dark mode 0, dark mode 1, bright mode 0, bright mode 1; the picture
        // loop relies on it by taking panels t*2 and t*2+1.
        for (int theme : { 0, 1 })
            for (int mode : { 0, 1 })
            {
                panels.push_back (std::make_unique<MeterPanel> (processor, readings, theme));
                auto& meter = panels.back()->ioMeter;
                // The value is set silently, then sliderValueChanged is called directly so the
                // meter handles the mode change.
                meter.modeSldr.setValue (mode, juce::dontSendNotification);
                meter.sliderValueChanged (&meter.modeSldr);
            }

        int samplesDone = 0;
        double phase = 0.0;

        // [theme][scale] -> one picture per moment: both modes and the output meter side by side.
        std::vector<juce::Image> rows[2][2];

        // Kept across moments, so each moment continues the same run.
        int nowMs = 0;

        for (const auto& moment : moments)
        {
            // Steps up to the moment's time; e.g. from 0 to 0.35 s runs nowMs 0, 10, ..., 340, 35
            // steps, and leaves nowMs at 350 for the next moment.
            for (; nowMs < (int) (moment.seconds * 1000.0); nowMs += stepMs)
            {
                // Set before rendering, so the processor sees this step's time while it processes
                // and when its peaks are read.
                sheetClockMs = sheetClockStartMs + (std::uint32_t) nowMs;
                // 10 * 44100 / 1000 = 441 samples per step.
                render (processor, buffer, samplesDone, phase, stepMs * (int) sampleRate / 1000);

                // Every timer the run involves, stepped as the message thread would call it.

                if (nowMs % IOMeter::tickMilliseconds == 0 || nowMs % meters::GRMeter::tickMilliseconds == 0)
                    readings.take (sources);

                for (auto& panel : panels)
                {
                    if (nowMs % IOMeter::tickMilliseconds == 0)
                    {
                        // Tick first, then the snapshot of the meter that follows the tick.
                        panel->holds.tick (panel->ioMeter, nowMs);

                        // The host repaints the meter after each tick.
                        review::snapshot (panel->ioMeter);
                    }

                    // Checked every step, not only on ticks, so holds end on the 10 ms grid.
                    panel->holds.expire (panel->ioMeter, nowMs);

                    if (nowMs % meters::GRMeter::tickMilliseconds == 0)
                    {
                        // Both gain-reduction meters tick on their own period, with timer id 0.
                        panel->outputGrMeter.timerCallback (0);
                        panel->sectionGrMeter.timerCallback (0);
                    }
                }
            }

            for (int t = 0; t < 2; ++t)
            {
                for (int s = 0; s < 2; ++s)
                {
                    const auto scale = (float) (s + 1);
                    // Mode 0 panel for levels and mode 1 panel for gain reduction, of the same
                    // theme.
                    const auto levels = panelSnapshot (*panels[(size_t) (t * 2)], scale);
                    const auto reduction = panelSnapshot (*panels[(size_t) (t * 2 + 1)], scale);
                    const juce::Rectangle<float> meterArea (70.0f, 52.0f, 540.0f, 216.0f);
                    const juce::Rectangle<float> outputGrArea (850.0f, 0.0f, 68.0f, 24.0f);
                    const auto captionHeight = (int) (22 * scale);

                    // At 1x, 1178 wide: levels at 0, reduction at 550 and the output meter at 1100
                    // + 68 = 1168, leaving 10 at the right; height is the meter crop plus the
                    // caption band.
                    juce::Image row (juce::Image::ARGB, (int) ((540 * 2 + 68 + 30) * scale), (int) (216 * scale) + captionHeight, true);
                    juce::Graphics g (row);
                    g.fillAll (juce::Colour (0xff202020));
                    label (g, juce::String (moment.caption) + (mono ? "   (mono input)" : "   (stereo input)") + "    left: levels (mode 0), right: gain reduction (mode 1), far right: output-stage meter",
                           { (int) (6 * scale), 0, row.getWidth(), captionHeight }, juce::Colours::white);
                    g.drawImageAt (crop (levels, meterArea, scale), 0, captionHeight);
                    g.drawImageAt (crop (reduction, meterArea, scale), (int) (550 * scale), captionHeight);
                    g.drawImageAt (crop (reduction, outputGrArea, scale), (int) (1100 * scale), captionHeight);
                    // One row per moment for each theme and scale.
                    rows[t][s].push_back (row);
                }
            }
        }

        for (int t = 0; t < 2; ++t)
        {
            for (int s = 0; s < 2; ++s)
            {
                // Sum of row heights; eight moments at 1x give 8 * (216 + 22) = 1904.
                int height = 0;

                for (auto& row : rows[t][s])
                    height += row.getHeight();

                // Width from the first row; the rows of one theme and scale all share it.
                juce::Image sheet (juce::Image::ARGB, rows[t][s].front().getWidth(), height, true);
                juce::Graphics g (sheet);
                int y = 0;

                for (auto& row : rows[t][s])
                {
                    g.drawImageAt (row, 0, y);
                    y += row.getHeight();
                }

                review::writePng (sheet, folder,
                                  juce::String ("meters-") + (mono ? "mono-" : "stereo-") + (t == 0 ? "dark-" : "bright-")
                                      + juce::String (s + 1) + "x.png");
            }
        }

        // Released here, before the processor and then the clock guard are destroyed.
        processor.releaseResources();
    }

    //==============================================================================
    juce::Image stack (const std::vector<juce::Image>& images, bool across)
    {
        // Across: widths add and height is the tallest; otherwise heights add and width is the
        // widest; e.g. 100x50 and 80x70 across give 180x70.
        int w = 0, h = 0;

        for (auto& image : images)
        {
            w = across ? w + image.getWidth() : juce::jmax (w, image.getWidth());
            h = across ? juce::jmax (h, image.getHeight()) : h + image.getHeight();
        }

        // At least 1x1, so an empty list still gives an image.
        juce::Image sheet (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true);
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff202020));
        int at = 0;

        for (auto& image : images)
        {
            g.drawImageAt (image, across ? at : 0, across ? 0 : at);
            at += across ? image.getWidth() : image.getHeight();
        }

        return sheet;
    }

    // Meters showing a steady programme, for the backdrops.
    Readings steadyReadings()
    {
        // Fixed numbers, not taken from the processor, so backdrops look the same each time.
        Readings readings;
        readings.inRms = readings.outRms = -12.0f;
        readings.inPeak = readings.outPeak = -6.0f;
        return readings;
    }

    void drawFade (const juce::File& folder)
    {
        PictureSeam pictures (false);
        PluginProcessor processor;
        const auto readings = steadyReadings();
        MeterPanel panel (processor, readings, 0);
        // One meter tick before pictures; no further ticks follow for this panel.
        panel.ioMeter.timerCallback (0);

        TransitionComponent fade;
        fade.setBounds (panel.getLocalBounds());
        panel.addAndMakeVisible (fade);
        // Started here, but the loop below moves the fade by calling timerCallback itself.
        fade.startTimer (TransitionComponent::fadeInTimer, TransitionComponent::stepMilliseconds);

        std::vector<juce::Image> shots;

        // Fade in to black, hold, fade out: pictures after these many steps.
        const std::vector<int> wanted { 0, 3, 6, 10, 13, 16, 19, 21 };

        // Steps 0 to 21; the picture comes before the step, so its caption counts the steps
        // already done.
        for (int step = 0; step <= 21; ++step)
        {
            if (std::find (wanted.begin(), wanted.end(), step) != wanted.end())
            {
                auto shot = review::snapshot (panel, 0.5f);
                juce::Graphics g (shot);
                label (g, "after " + juce::String (step) + " steps: alpha " + juce::String (fade.alpha, 1),
                       { 6, 2, 300, 18 }, juce::Colours::yellow);
                shots.push_back (shot);
            }

            // Steps the first running timer of ids 0, 1 and 2 and stops, so each pass moves the
            // fade by exactly one step.
            for (int id : { 0, 1, 2 })
            {
                if (fade.isTimerRunning (id))
                {
                    fade.timerCallback (id);
                    break;
                }
            }
        }

        // Eight shots, from the eight wanted steps, in two rows of four.
        review::writePng (stack ({ stack ({ shots[0], shots[1], shots[2], shots[3] }, true),
                                   stack ({ shots[4], shots[5], shots[6], shots[7] }, true) },
                                 false),
                          folder, "meters-fade.png");
    }

    void drawAnimation (const juce::File& folder)
    {
        PictureSeam pictures (false);
        juce::Component panel;
        // The background is drawn directly into each shot, under the panel, and is not a child of
        // it.
        FilmStrip background (FilmStrip::numberFor (artwork::Picture::backgroundFull, 0));
        panel.setSize (962, 411);
        ExtraComponent animation ([] { return 0.0f; });
        panel.addAndMakeVisible (animation);
        // The float bounds are rounded to whole pixels.
        animation.setBounds (juce::Rectangle<float> (2.5f, 26.5f, 957.0f, 265.0f).toNearestInt());

        std::vector<juce::Image> shots, closeUps;

        for (int tick = 0; tick <= 201; ++tick)
        {
            const auto caption = "tick " + juce::String (tick) + ", frame " + juce::String (animation.currentFrame());

            // Ticks 0, 40, 80, 120, 160, 200 and 201 give seven shots, which the strip below
            // indexes 0 to 6.
            if (tick % 40 == 0 || tick == 201)
            {
                // Only 300 rows tall, so the 411-unit panel is cut off at the bottom.
                juce::Image shot (juce::Image::ARGB, 962, 300, true);
                juce::Graphics g (shot);
                background.drawFrame (g, 0, { 0.0f, 0.0f, 962.0f, 411.0f });
                panel.paintEntireComponent (g, true);
                label (g, caption, { 6, 278, 300, 20 }, juce::Colours::yellow);
                shots.push_back (shot);
            }

            // The stars up close, at 2x, a few frames apart.
            if (tick <= 45 && tick % 15 == 0)
            {
                juce::Image shot (juce::Image::ARGB, 600, 500, true);
                juce::Graphics g (shot);
                {
                    juce::Graphics::ScopedSaveState state (g);
                    // Translate then double: panel x 660 to 960 and y 30 to 280 fill the 600x500
                    // picture.
                    g.addTransform (juce::AffineTransform::translation (-660.0f, -30.0f).scaled (2.0f));
                    background.drawFrame (g, 0, { 0.0f, 0.0f, 962.0f, 411.0f });
                    panel.paintEntireComponent (g, true);
                }
                label (g, caption, { 8, 470, 300, 26 }, juce::Colours::yellow);
                closeUps.push_back (shot);
            }

            // Advances after the pictures, so each caption shows the frame before this tick.
            animation.timerCallback (0);
        }

        review::writePng (stack (closeUps, true), folder, "meters-animation-2x.png");
        review::writePng (stack ({ stack ({ shots[0], shots[1] }, true), stack ({ shots[2], shots[3] }, true),
                                   stack ({ shots[4], shots[5] }, true), stack ({ shots[6] }, true) },
                                 false),
                          folder, "meters-animation.png");
    }

    void drawAbout (const juce::File& folder)
    {
        PictureSeam pictures (false);
        PluginProcessor processor;
        const auto readings = steadyReadings();

        for (int s = 1; s <= 2; ++s)
        {
            std::vector<juce::Image> shots;

            for (int theme : { 0, 1 })
            {
                // Shots go dark full, dark compact, bright full, bright compact; the final sheet
                // makes one column per theme from these indices.
                for (bool compact : { false, true })
                {
                    // A fresh panel for each shot, all on the one processor and readings.
                    MeterPanel panel (processor, readings, theme);
                    panel.ioMeter.timerCallback (0);

                    // The editor shows the box over a blurred picture of itself.
                    auto backdrop = review::snapshot (panel, (float) s);

                    if (compact)
                        backdrop = backdrop.getClippedImage ({ 0, 0, 962 * s, 281 * s }).createCopy();

                    // Kernel of size 15 with a blur strength that grows with scale, applied to the
                    // backdrop in place.
                    juce::ImageConvolutionKernel blur (15);
                    blur.createGaussianBlur (6.0f * (float) s);
                    blur.applyToImage (backdrop, backdrop, backdrop.getBounds());

                    VersionWindowGui box (processor);
                    box.setSize (compact ? 350 : 400, compact ? 235 : 250);
                    // Centred at x 481 and at half the backdrop's height in units: 205 for the
                    // full panel, 140 for compact.
                    const auto at = juce::Rectangle<int> (box.getWidth(), box.getHeight())
                                        .withCentre ({ 481, (compact ? 281 : 411) / 2 });
                    juce::Graphics g (backdrop);
                    // The scale is applied first and the origin then set in panel units, so the
                    // box lands at its unit position times s in pixels.
                    g.addTransform (juce::AffineTransform::scale ((float) s));
                    g.setOrigin (at.getPosition());
                    box.paintEntireComponent (g, true);
                    shots.push_back (backdrop);
                }
            }

            review::writePng (stack ({ stack ({ shots[0], shots[1] }, false), stack ({ shots[2], shots[3] }, false) }, true),
                              folder, "meters-about-" + juce::String (s) + "x.png");
        }
    }

    // Registered under "meters"; runs the fade, animation and about sheets, then the stereo run
    // and the mono run.
    const review::Registration registration ("meters", [] (const juce::File& folder) {
        drawFade (folder);
        drawAnimation (folder);
        drawAbout (folder);
        drawRun (false, folder);
        drawRun (true, folder);
    });
}
