#pragma once

#include "look/FilmStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <vector>

/** Review pictures: each sheet draws what a user would see into PNGs, headlessly,
    so a person can judge the editor and the browser without a host. A sheet
    registers itself from its own source file with a static Registration. */
namespace review
{
    struct Sheet
    {
        juce::String name;
        std::function<void (const juce::File& outputFolder)> draw;
    };

    std::vector<Sheet>& sheets();

    struct Registration
    {
        Registration (const juce::String& name, std::function<void (const juce::File&)> draw);
    };

    /** Writes the image as a PNG named `fileName` in the folder, replacing an older one. */
    void writePng (const juce::Image&, const juce::File& folder, const juce::String& fileName);

    /** Delivers the messages already posted (and those they post), so a sheet
        draws what a user would see once the message thread has caught up. */
    void runPostedCalls();

    /** Runs the message loop for the given time, as an application does while
        windows open, menus appear and timers fire. */
    void pump (int milliseconds);

    /** Every visible desktop window where it stands on the screen, into one
        PNG (needs a display). */
    void photographDesktop (const juce::File& folder, const juce::String& fileName);

    /** Paints a component (and its children) into an image at the given scale. */
    juce::Image snapshot (juce::Component&, float scale = 1.0f);

    /** The editor window at its design size, 962 x 411: black under one theme's
        full background, for a sheet to place the browser over. */
    struct EditorBackdrop : public juce::Component
    {
        explicit EditorBackdrop (int backgroundNumber);
        void paint (juce::Graphics&) override;

        FilmStrip background;
    };

    /** Writes a fresh processor's state as a preset at each path (relative to the
        folder, without the extension), creating the folders on the way. */
    void writePresetFixture (const juce::File& presetsFolder, std::initializer_list<const char*> relativePaths);

    /** While it lives, message boxes print to stderr instead: there is no display
        here for a real box, and a box would mean the sheet's fixture is broken. */
    struct MessageBoxesToStderr
    {
        MessageBoxesToStderr();
        ~MessageBoxesToStderr();
    };
}
