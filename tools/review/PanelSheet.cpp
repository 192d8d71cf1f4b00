// The main control panel as a user sees it in the plug-in's window: both themes
// and layouts at 1x and 2x, stereo and mono, each limiter mode, the meters
// moving from a signal the processor renders, and the hit areas laid over it.

#include "ReviewSheet.h"

#include "PictureSeam.h"
#include "editor/PluginEditor.h"
#include "editor/R46GUI.h"
#include "presets/PresetFormat.h"
#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorSeam.h"

#include <cmath>

namespace
{
    // The value is in the parameter's own units and is converted to the 0..1 range before it
    // reaches the host. An id with no parameter is silently ignored.
    void setParameter (PluginProcessor& p, const juce::String& id, float value)
    {
        if (auto* parameter = p.apvts.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    std::unique_ptr<PluginProcessor> makeProcessor (bool mono)
    {
        auto p = std::make_unique<PluginProcessor>();

        // The layout is changed before prepareToPlay. The 48 kHz rate and 512-sample block match
        // what render assumes for its block length and phase step.
        if (mono)
        {
            auto layout = p->getBusesLayout();
            layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
            layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
            p->setBusesLayout (layout);
        }

        p->prepareToPlay (48000.0, 512);
        return p;
    }

    // A window at the given width holding the panel in the given theme and layout.
    struct Window
    {
        Window (PluginProcessor& p, bool bright, bool compact, int width)
        {
            // The theme and layout states are stored in the processor before the editor is
            // constructed. Here 2 means bright or compact and 1 means dark or full, as nameOf
            // labels them.
            PluginProcessorSeam::setEXTRAState (p, 3, Globals::pThemeOpt, Globals::pEXTRATree);
            PluginProcessorSeam::setEXTRAState (p, bright ? 2 : 1, Globals::pThemeBtn, Globals::pEXTRATree);
            PluginProcessorSeam::setEXTRAState (p, compact ? 2 : 1, Globals::pEasyBtn, Globals::pEXTRATree);
            editor = std::make_unique<PluginEditor> (p);
            // The height keeps the design proportions: a width of 962 gives designHeight, and 1924
            // gives twice that, truncated to an int.
            editor->setSize (width, (int) (width * p.designHeight / 962.0));
        }

        R46GUI& panel() { return editor->getPanel(); }

        // Lets the meters and the panel's dimming catch up, as their timers would.
        void tick (int times = 1)
        {
            // Each pass stands for one firing of the panel's and the three meters' timers, so tick
            // (8) runs eight of them.
            for (int i = 0; i < times; ++i)
            {
                panel().timerCallback (4);
                panel().ioMeter.timerCallback (0);
                panel().outputGrMeter.timerCallback (0);
                panel().sectionGrMeter.timerCallback (0);
            }
        }

        juce::Image snapshot() { return review::snapshot (*editor); }

        std::unique_ptr<PluginEditor> editor;
    };

    // Tone bursts into the processor: loud enough to drive the compressor and the limiter.
    void render (PluginProcessor& p, int blocks, float amplitude, double& phase)
    {
        // The buffer has one channel for a mono processor. At most two channels are written, and
        // any further channel stays silent after clear.
        juce::AudioBuffer<float> buffer (p.getTotalNumInputChannels(), 512);
        juce::MidiBuffer midi;

        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();

            // The phase is held by the caller, so the 220 Hz tone runs on across blocks and calls.
            // Each sample adds 2π·220/48000, about 0.0288 rad. The second channel is offset by 1
            // rad so the two channels differ.
            for (int i = 0; i < 512; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 220.0 / 48000.0)
                for (int c = 0; c < juce::jmin (2, buffer.getNumChannels()); ++c)
                    buffer.setSample (c, i, amplitude * (float) std::sin (phase + c));

            p.processBlock (buffer, midi);
        }
    }

    juce::String nameOf (bool bright, bool compact, int width, bool mono)
    {
        // For example, bright, full, 1924 and stereo give "panel-bright-full-2x.png". Any width
        // above 962 counts as 2x.
        return juce::String ("panel-") + (bright ? "bright" : "dark") + "-" + (compact ? "compact" : "full") + "-"
               + (width > 962 ? "2x" : "1x") + (mono ? "-mono" : "") + ".png";
    }

    juce::Image hitAreas (R46GUI& panel, juce::Image picture)
    {
        juce::Graphics g (picture);
        // The child positions are in panel coordinates, so they are scaled by the picture's width
        // over the panel's. At 1x the scale is 1.
        const auto scale = (float) picture.getWidth() / (float) panel.getWidth();
        // A fixed seed gives the same colour sequence, and so the same colours per child, on every
        // run.
        juce::Random colours (7);

        for (auto* child : panel.getChildren())
        {
            if (! child->isVisible() || child == &panel.extraComponent || child == &panel.presetManager)
                continue;

            const auto colour = juce::Colour::fromHSV (colours.nextFloat(), 0.9f, 1.0f, 0.45f);
            g.setColour (colour);

            // Every second pixel of the child is probed with hitTest, and each hit fills a 2 x 2
            // block. The result shows the shape that takes clicks, while the opaque outline marks
            // the full bounds.
            for (int y = 0; y < child->getHeight(); y += 2)
                for (int x = 0; x < child->getWidth(); x += 2)
                    if (child->hitTest (x, y))
                        g.fillRect ((float) (child->getX() + x) * scale, (float) (child->getY() + y) * scale, 2.0f * scale, 2.0f * scale);

            g.setColour (colour.withAlpha (1.0f));
            g.drawRect (child->getBounds().toFloat() * scale, 1.0f);
        }

        return picture;
    }

    void drawPanels (const juce::File& out)
    {
        PictureSeam seam (false);

        for (const bool bright : { false, true })
            for (const bool compact : { false, true })
                for (const int width : { 962, 1924 })
                    for (const bool mono : { false, true })
                    {
                        // Mono is drawn only in the full layout at 1x. That gives ten pictures:
                        // eight stereo combinations plus one mono picture per theme.
                        if (mono && (compact || width > 962))
                            continue;

                        auto p = makeProcessor (mono);
                        double phase = 0.0;
                        // The parameters are set before the window exists. The 40 rendered blocks
                        // are 20480 samples, about 0.43 s at 48 kHz, before eight timer ticks
                        // settle the meters.
                        setParameter (*p, pDynamicsSldr, 60.0f);
                        setParameter (*p, pThresholdSldr, -24.0f);
                        Window w (*p, bright, compact, width);
                        render (*p, 40, 0.9f, phase);
                        w.tick (8);
                        review::writePng (w.snapshot(), out, nameOf (bright, compact, width, mono));
                    }

        // Each limiter mode, dark and full.
        for (const int mode : { 0, 1, 2 })
        {
            auto p = makeProcessor (false);
            setParameter (*p, pBWLimiterModeSldr, (float) mode);
            setParameter (*p, pTrimOutSldr, 6.0f);
            double phase = 0.0;
            Window w (*p, false, false, 962);
            render (*p, 40, 1.0f, phase);
            w.tick (8);
            // Only the top 60 rows of the 962-wide picture are kept for each mode.
            review::writePng (w.snapshot().getClippedImage ({ 0, 0, 962, 60 }), out,
                              "panel-limitermode-" + juce::String (mode) + ".png");
        }

        // Step switches on: the twins over attack, release and link.
        {
            auto p = makeProcessor (false);
            setParameter (*p, pStepContBtn, 1.0f);
            setParameter (*p, pLinkStepContBtn, 1.0f);
            Window w (*p, false, false, 962);
            // A single panel timer step, with no meter ticks, before the picture is taken.
            w.panel().timerCallback (0);
            review::writePng (w.snapshot(), out, "panel-dark-full-1x-stepped.png");
        }

        // The browser opened inside the panel.
        {
            auto p = makeProcessor (false);
            Window w (*p, false, false, 962);
            auto& name = w.panel().presetManager.presetNameButton;

            // With no handler set, the picture shows the panel with the browser still closed.
            if (name.onClick != nullptr)
                name.onClick();
            review::writePng (w.snapshot(), out, "panel-dark-full-1x-browser.png");
        }

        // Hit areas over the full and the compact layout.
        for (const bool compact : { false, true })
        {
            auto p = makeProcessor (false);
            Window w (*p, true, compact, 962);
            review::writePng (hitAreas (w.panel(), w.snapshot()), out,
                              juce::String ("panel-hitareas-") + (compact ? "compact" : "full") + ".png");
        }
    }

    // Tone bursts and silence: frames of the meters rising, holding and falling.
    void drawMeters (const juce::File& out)
    {
        PictureSeam seam (false);

        for (const bool bright : { false, true })
        {
            auto p = makeProcessor (false);
            setParameter (*p, pDynamicsSldr, 80.0f);
            setParameter (*p, pThresholdSldr, -30.0f);
            setParameter (*p, pODSldr, 30.0f);
            Window w (*p, bright, false, 962);
            double phase = 0.0;

            const int frames = 8;
            const juce::Rectangle<int> area (0, 0, 962, 300);
            // Eight 962 x 300 frames are laid out in two columns and four rows, making a 1924 x
            // 1200 sheet.
            juce::Image sheet (juce::Image::ARGB, area.getWidth() * 2, area.getHeight() * (frames / 2), true);
            juce::Graphics g (sheet);

            for (int f = 0; f < frames; ++f)
            {
                // Two frames of a burst, then falling through silence.
                render (*p, 10, f < 2 ? 1.0f : 0.0f, phase);

                PluginProcessorSeam::fallPeakLevels (*p, 3);

                w.tick (3);
                const auto frame = w.snapshot().getClippedImage (area);
                // Frame f goes to column f % 2 and row f / 2. For example, f = 5 lands at x 962, y
                // 600, and its label sits 275 pixels down inside the frame.
                g.drawImageAt (frame, (f % 2) * area.getWidth(), (f / 2) * area.getHeight());
                g.setColour (juce::Colours::yellow);
                g.setFont (juce::Font (18.0f, juce::Font::plain));
                g.drawText ("frame " + juce::String (f + 1) + (f < 2 ? " (burst)" : " (silence)"),
                            (f % 2) * area.getWidth() + 10, (f / 2) * area.getHeight() + 275, 300, 20,
                            juce::Justification::left);
            }

            review::writePng (sheet, out, juce::String ("panel-meters-") + (bright ? "bright" : "dark") + ".png");
        }
    }

    // These names are the ones matched against the sheet names given on the command line.
    const review::Registration panels ("panel", drawPanels);
    const review::Registration meters ("panel-meters", drawMeters);
}
