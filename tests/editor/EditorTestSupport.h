#pragma once

#include <gtest/gtest.h>

#include "presets/PresetFormat.h"
#include "presets/PresetFileWriter.h"
#include "support/MessagePump.h"
#include "support/StateTestSupport.h"
#include "support/PictureSeam.h"
#include "editor/PluginEditor.h"
#include "look/LookChange.h"
#include "platform/Opener.h"
#include "platform/WarningDialog.h"
#include "processor/PluginProcessorSeam.h"
#include "presets/PresetOptionWorkerSeam.h"

#include <functional>
#include <memory>
#include <vector>

namespace editortest
{
    /** A processor on a fresh preset folder, synthetic pictures decoded at once,
        and the window built after `before` has prepared the processor. Dialogs and
        the system's opener are recorded instead of shown or started. */
    struct Window
    {
        explicit Window (std::function<void (PluginProcessor&)> before = nullptr)
        {
            platform::setWarningDialogForTesting ([this] (const juce::String& t, const juce::String& m) { dialogs.push_back (t + "|" + m); });
            platform::setOpenerForTesting ([this] (const juce::String& target) { opened.add (target); return true; });

            presets = statetest::freshPresetsFolder();
            processor = std::make_unique<PluginProcessor>();

            if (before != nullptr)
                before (*processor);

            editor = std::make_unique<PluginEditor> (*processor);
        }

        ~Window()
        {
            editor.reset();
            processor.reset();
            platform::setWarningDialogForTesting ({});
            platform::setOpenerForTesting ({});
        }

        PluginEditor& operator*() { return *editor; }
        PluginEditor* operator->() { return editor.get(); }

        juce::Image paint()
        {
            juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
            juce::Graphics g (image);
            editor->paint (g);
            return image;
        }

        /** Clicks the layout switch as the mouse would (the panel and the window both listen). */
        void clickLayoutSwitch()
        {
            auto& easy = editor->mainPanel.easyBtn;
            easy.setToggleState (! easy.getToggleState(), juce::sendNotificationSync);
        }

        /** Clicks the layout switch and runs its fade to the end by hand, the
            new layout's frames made while it is held at black. */
        void switchLayout()
        {
            clickLayoutSwitch();
            auto& overlay = editor->mainPanel.transitionComponent;

            for (int guard = 0; guard < 1000; ++guard)
            {
                const auto running = [&overlay] (int id) { return overlay.isTimerRunning (id); };

                if (running (TransitionComponent::holdTimer))
                {
                    overlay.timerCallback (TransitionComponent::holdTimer);

                    // The stars' ticks go on meanwhile, as the window's clock keeps them.
                    if (running (TransitionComponent::holdTimer))
                        testpump::until ([this] {
                            editor->mainPanel.extraComponent.timerCallback (0);
                            return ! LookChange::isPending();
                        });
                }
                else if (running (TransitionComponent::fadeInTimer))
                    overlay.timerCallback (TransitionComponent::fadeInTimer);
                else if (running (TransitionComponent::fadeOutTimer))
                    overlay.timerCallback (TransitionComponent::fadeOutTimer);
                else
                    break;
            }
        }

        juce::var entry (const juce::String& id) { return PluginProcessorSeam::getEXTRAState (*processor, id, Globals::pEXTRATree); }

        /** Lets the preset option writer finish and its report arrive. */
        bool waitForPresetWrites()
        {
            // The report is posted before the worker goes idle; what it posts
            // in turn (the state's notices) is delivered by the second round.
            return testpump::until ([this] { return ! PresetOptionWorkerSeam::isBusy (processor->presetFileWriter); })
                   && testpump::throughPosted() && testpump::throughPosted();
        }

        PictureSeam seam;
        juce::File presets;
        std::vector<juce::String> dialogs;
        juce::StringArray opened;
        std::unique_ptr<PluginProcessor> processor;
        std::unique_ptr<PluginEditor> editor;
    };

    /** A state with no extra entries at all, as a host may hand over. */
    inline void clearEntries (PluginProcessor& p, const juce::String& children = {})
    {
        const auto blob = statetest::blobOf (statetest::stateText (children));
        p.setStateInformation (blob.getData(), (int) blob.getSize());
    }
}
