// The whole editor window as the host shows it: both themes and layouts at 1x
// and 2x with the menu button and the meters moving from a rendered signal, the
// about box over its blurred backdrop, frames of the layout switch's fade, and
// the window menu's tree written out as text (the menu itself needs a display:
// tools/review.sh photographs it under Xvfb).

#include "ReviewSheet.h"

#include "PictureSeam.h"
#include "editor/PluginEditor.h"
#include "presets/PresetFormat.h"
#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorSeam.h"

#include <cmath>

namespace
{
    std::unique_ptr<PluginProcessor> preparedProcessor (bool bright, bool compact)
    {
        auto p = std::make_unique<PluginProcessor>();
        p->prepareToPlay (48000.0, 512);
        PluginProcessorSeam::setEXTRAState (*p, bright ? 2 : 1, Globals::pThemeOpt, Globals::pEXTRATree);
        PluginProcessorSeam::setEXTRAState (*p, compact ? 2 : 1, Globals::pEasyBtn, Globals::pEXTRATree);
        PluginProcessorSeam::setEXTRAState (*p, 962, Globals::pWindowWidth, Globals::pEXTRATree);

        if (auto* threshold = p->apvts.getParameter (pThresholdSldr))
            threshold->setValueNotifyingHost (threshold->convertTo0to1 (-24.0f));

        return p;
    }

    // A chord of falling loudness, so the meters stand at different heights.
    void renderSignal (PluginProcessor& p, int blocks)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        double phase = 0.0;

        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < 512; ++i, phase += 2.0 * juce::MathConstants<double>::pi / 48000.0)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, (0.6f - 0.2f * (float) c) * (float) (std::sin (220.0 * phase) + 0.5 * std::sin (330.0 * phase)));

            p.processBlock (buffer, midi);
        }
    }

    void tickMeters (PluginEditor& e, int times)
    {
        auto& panel = e.getPanel();

        for (int i = 0; i < times; ++i)
        {
            e.timerCallback (4);
            panel.timerCallback (4);
            panel.ioMeter.timerCallback (0);
            panel.outputGrMeter.timerCallback (0);
            panel.sectionGrMeter.timerCallback (0);
        }
    }

    juce::String menuText (const juce::PopupMenu& menu, int depth)
    {
        juce::String text;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            text << juce::String::repeatedString ("    ", depth) << item.text;

            if (item.itemID != 0)
                text << "  (" << item.itemID << ")";

            if (item.isTicked)
                text << "  [ticked]";

            text << "\n";

            if (item.subMenu != nullptr)
                text << menuText (*item.subMenu, depth + 1);
        }

        return text;
    }

    void drawEditor (const juce::File& out)
    {
        PictureSeam seam (false);

        for (const bool bright : { false, true })
            for (const bool compact : { false, true })
                for (const float scale : { 1.0f, 2.0f })
                {
                    auto p = preparedProcessor (bright, compact);
                    PluginEditor editor (*p);
                    renderSignal (*p, 40);
                    tickMeters (editor, 8);

                    const auto name = juce::String ("editor-") + (bright ? "bright" : "dark") + "-" + (compact ? "compact" : "full") + "-"
                                      + (scale > 1.0f ? "2x" : "1x") + ".png";
                    review::writePng (review::snapshot (editor, scale), out, name);
                }

        // The about box over the blurred window, both layouts.
        for (const bool compact : { false, true })
        {
            auto p = preparedProcessor (false, compact);
            PluginEditor editor (*p);
            renderSignal (*p, 20);
            tickMeters (editor, 4);
            editor.windowMenuHandler (PluginEditor::aboutId);
            editor.timerCallback (4);
            review::writePng (review::snapshot (editor), out, juce::String ("editor-about-") + (compact ? "compact" : "full") + ".png");
        }

        // The layout switch: a darkening frame, the black step at the new size, a lightening frame.
        {
            auto p = preparedProcessor (false, false);
            PluginEditor editor (*p);
            tickMeters (editor, 2);
            auto& easy = editor.getPanel().easyBtn;
            easy.setToggleState (true, juce::sendNotificationSync);
            auto& overlay = editor.getPanel().transitionComponent;

            while (overlay.alpha < 0.45f && overlay.isTimerRunning (TransitionComponent::fadeInTimer))
                overlay.timerCallback (TransitionComponent::fadeInTimer);

            review::writePng (review::snapshot (editor), out, "editor-fade-darkening.png");

            while (overlay.isTimerRunning (TransitionComponent::fadeInTimer))
                overlay.timerCallback (TransitionComponent::fadeInTimer);

            overlay.timerCallback (TransitionComponent::holdTimer);
            review::writePng (review::snapshot (editor), out, "editor-fade-black.png");

            // Held black until the new layout's pictures are made.
            for (int guard = 0; guard < 1000 && overlay.isTimerRunning (TransitionComponent::holdTimer); ++guard)
            {
                PictureSeam::waitForNewLook();
                overlay.timerCallback (TransitionComponent::holdTimer);
            }

            for (int i = 0; i < 6; ++i)
                overlay.timerCallback (TransitionComponent::fadeOutTimer);

            review::writePng (review::snapshot (editor), out, "editor-fade-lightening.png");
        }

        // The menu's tree as the menu button builds it.
        {
            auto p = preparedProcessor (false, false);
            PluginEditor editor (*p);
            editor.buildWindowMenu();
            out.getChildFile ("editor-menu.txt").replaceWithText (menuText (editor.windowMenu, 0));
        }
    }

    const review::Registration editorSheet ("editor", drawEditor);
}
