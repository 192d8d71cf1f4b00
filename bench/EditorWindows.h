#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "BenchHome.h"
#include "presets/PresetFormat.h"
#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorSeam.h"
#include "support/XErrors.h"

// What the benchmarks of editor windows share: the framework started once
// with HOME in a folder of its own, a processor prepared as a host prepares
// it, and a window shown on the display as a host shows its editor (run
// under xvfb-run).
namespace editorwindows
{
    struct Environment
    {
        explicit Environment (const char* homeName)
        {
            benchhome::useOwnHome (homeName);

            // A plug-in leaves X errors to its host: as the host here, ignore
            // the harmless ones of a window without a window manager (once the
            // framework has loaded the X library and set its own handler).
            juce::Desktop::getInstance().getDisplays();
            testenv::ignoreXErrors();
        }

        juce::ScopedJuceInitialiser_GUI gui;
    };

    // Made once, with the home of the first benchmark that asks; never
    // destroyed: at exit the framework's own statics (its list of objects
    // deleted at shutdown) are gone before a static of ours would be.
    inline Environment& environment (const char* homeName)
    {
        static auto* e = new Environment (homeName);
        return *e;
    }

    // Stereo at 44.1 kHz in blocks of 512, in a theme and layout.
    inline void prepare (PluginProcessor& processor, int themeOption, bool compact)
    {
        processor.setPlayConfigDetails (2, 2, 44100.0, 512);
        processor.prepareToPlay (44100.0, 512);
        PluginProcessorSeam::setEXTRAState (processor, themeOption, Globals::pThemeOpt, Globals::pEXTRATree);
        PluginProcessorSeam::setEXTRAState (processor, compact ? 2 : 1, Globals::pEasyBtn, Globals::pEXTRATree);
    }

    inline void showInWindow (juce::Component& window)
    {
        window.setVisible (true);
        window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window.toFront (false);
    }
}
