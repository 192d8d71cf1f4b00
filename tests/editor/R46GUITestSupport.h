/*
 * Helpers shared by the panel tests: setting a parameter in real units, switching the main bus
 * layout, and Panel, which owns a processor and its R46GUI editor on a fresh presets folder. Panel
 * builds the processor, runs an optional setup callback on it, and only then builds the editor, so
 * the editor opens on the prepared state; teardown runs in reverse order.
 */
#pragma once

#include <gtest/gtest.h>

#include "support/MessagePump.h"
#include "support/StateTestSupport.h"
#include "support/PictureSeam.h"
#include "editor/R46GUI.h"
#include "processor/PluginProcessor.h"

#include <functional>
#include <memory>

namespace paneltest
{
    /* Converts the value from parameter units to 0..1 and sets it with host notification; on an
       unknown id the assertion fails and returns from this function without setting anything. */
    inline void setParameter (PluginProcessor& p, const juce::String& id, float value)
    {
        auto* parameter = p.apvts.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /* Input and output main buses are both given the same set, and a layout the processor refuses
       fails the test. */
    inline void useMainLayout (PluginProcessor& p, const juce::AudioChannelSet& set)
    {
        auto layout = p.getBusesLayout();
        layout.inputBuses.getReference (0) = set;
        layout.outputBuses.getReference (0) = set;
        ASSERT_TRUE (p.setBusesLayout (layout));
    }

    /** A processor on a fresh preset folder, synthetic pictures decoded at once,
        and the panel built after `before` has prepared the processor. */
    struct Panel
    {
        explicit Panel (std::function<void (PluginProcessor&)> before = nullptr, int width = 962, int height = 411)
        {
            statetest::freshPresetsFolder();
            processor = std::make_unique<PluginProcessor>();

            if (before != nullptr)
                before (*processor);

            panel = std::make_unique<R46GUI> (*processor);
            panel->setSize (width, height);
        }

        ~Panel()
        {
            /* The editor goes before the processor it refers to. */
            panel.reset();
            processor.reset();
        }

        R46GUI& operator*() { return *panel; }
        R46GUI* operator->() { return panel.get(); }

        /** Applies the layout switch as the window would: new design height, then the new size. */
        void setCompact (bool compact, int width = 962)
        {
            panel->easyBtn.setToggleState (compact, juce::sendNotificationSync);
            /* Height scales the processor's designHeight by width over a 962 base, so width 1924
               gives twice designHeight. */
            panel->setSize (width, (int) (width * processor->designHeight / 962.0));
        }

        juce::Image paint()
        {
            juce::Image image (juce::Image::ARGB, panel->getWidth(), panel->getHeight(), true);
            juce::Graphics g (image);
            panel->paint (g);
            return image;
        }

        /* Declared first, so it is built before and destroyed after the processor and the editor. */
        PictureSeam seam;
        std::unique_ptr<PluginProcessor> processor;
        std::unique_ptr<R46GUI> panel;
    };
}
