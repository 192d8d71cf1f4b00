#pragma once

// Included by the Standalone's entry alone: the framework's Standalone window
// exists only in that build.

#include "editor/StandaloneStateFiles.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

/** The framework's Standalone window with its options menu as it stands, but
    the state saved and loaded through our own file dialogs. */
class StandaloneWindow : public juce::StandaloneFilterWindow
{
public:
    StandaloneWindow (const juce::String& title, juce::Colour background, juce::PropertySet* settings)
        : juce::StandaloneFilterWindow (title, background, settings, false),
          stateFiles ([this] { return pluginHolder != nullptr ? pluginHolder->processor.get() : nullptr; }, settings)
    {
    }

private:
    void buttonClicked (juce::Button*) override
    {
        juce::PopupMenu menu;
        menu.addItem (1, TRANS ("Audio/MIDI Settings..."));
        menu.addSeparator();
        menu.addItem (2, TRANS ("Save current state..."));
        menu.addItem (3, TRANS ("Load a saved state..."));
        menu.addSeparator();
        menu.addItem (4, TRANS ("Reset to default state"));

        menu.showMenuAsync (juce::PopupMenu::Options(), [safeThis = SafePointer<StandaloneWindow> (this)] (int result) {
            auto* self = safeThis.getComponent();

            if (self == nullptr)
                return;

            if (result == 2)
                self->stateFiles.askUserToSaveState();
            else if (result == 3)
                self->stateFiles.askUserToLoadState();
            else if (result != 0)
                self->handleMenuResult (result);
        });
    }

    StandaloneStateFiles stateFiles;
};
