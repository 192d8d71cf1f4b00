// What of the editor needs a display (tools/review.sh runs this sheet under
// Xvfb): the window on the desktop with its limits, each level of the window
// menu opened as the keyboard opens it, the warning for a missing user guide,
// and the window resized through its limits. Desktop windows are photographed
// one by one and laid out where they stand on the screen.

#include "XErrors.h"
#include "ReviewSheet.h"

#include "PictureSeam.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <cstdlib>

namespace
{
    juce::Component* newestWindow()
    {
        auto& desktop = juce::Desktop::getInstance();
        return desktop.getNumComponents() > 0 ? desktop.getComponent (desktop.getNumComponents() - 1) : nullptr;
    }

    void press (int keyCode)
    {
        if (auto* window = newestWindow())
            window->keyPressed (juce::KeyPress (keyCode));

        review::pump (250);
    }

    void drawWindows (const juce::File& out)
    {
        if (std::getenv ("DISPLAY") == nullptr || juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            std::puts ("editor-windows: needs a display; tools/review.sh runs it under xvfb-run");
            return;
        }

        testenv::ignoreXErrors();
        PictureSeam seam (false);
        PluginProcessor processor;
        processor.prepareToPlay (48000.0, 512);
        PluginEditor editor (processor);
        editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
        editor.setTopLeftPosition (40, 40);
        editor.setVisible (true);
        review::pump (400);

        // No window manager gives the window the focus; menus close at once in a
        // process that is not in front.
        if (auto* peer = editor.getPeer())
            peer->grabFocus();

        review::pump (200);

        const auto* limits = editor.getConstrainer();
        const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
        out.getChildFile ("editor-limits.txt")
            .replaceWithText ("user area " + juce::String (screen.getWidth()) + " x " + juce::String (screen.getHeight())
                              + "\nminimum " + juce::String (limits->getMinimumWidth()) + " x " + juce::String (limits->getMinimumHeight())
                              + "\nmaximum " + juce::String (limits->getMaximumWidth()) + " x " + juce::String (limits->getMaximumHeight()) + "\n");
        review::photographDesktop (out, "editor-xvfb-window.png");

        // Each menu level, opened with the keys a user would press.
        const auto openMenu = [&] {
            editor.buildWindowMenu();
            editor.windowMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&editor.menuBtn), [] (int) {});
            review::pump (400);
        };

        openMenu();
        review::photographDesktop (out, "editor-menu-top.png");
        press (juce::KeyPress::downKey);
        press (juce::KeyPress::downKey);
        press (juce::KeyPress::rightKey);
        review::photographDesktop (out, "editor-menu-userguide.png");
        press (juce::KeyPress::rightKey);
        review::photographDesktop (out, "editor-menu-printmode.png");
        press (juce::KeyPress::leftKey);
        press (juce::KeyPress::downKey);
        press (juce::KeyPress::rightKey);
        review::photographDesktop (out, "editor-menu-darkmode.png");
        juce::PopupMenu::dismissAllActiveMenus();
        review::pump (300);

        openMenu();
        for (int i = 0; i < 3; ++i)
            press (juce::KeyPress::downKey);
        press (juce::KeyPress::rightKey);
        review::photographDesktop (out, "editor-menu-theme.png");
        juce::PopupMenu::dismissAllActiveMenus();
        review::pump (300);

        // The warning for a missing guide, then closed with Escape.
        PluginEditor::displayNoFileFoundMessage();
        review::pump (400);
        review::photographDesktop (out, "editor-warning.png");
        press (juce::KeyPress::escapeKey);

        // Resized as far as a user could drag it, and back below the minimum.
        auto* constrainer = editor.getConstrainer();
        auto bounds = editor.getBounds().withSize (2600, 1500);
        constrainer->setBoundsForComponent (&editor, bounds, false, false, true, true);
        review::pump (300);
        out.getChildFile ("editor-limits.txt").appendText ("dragged to 2600 x 1500: " + juce::String (editor.getWidth()) + " x " + juce::String (editor.getHeight()) + "\n");
        constrainer->setBoundsForComponent (&editor, editor.getBounds().withSize (1443, 616), false, false, true, true);
        review::pump (300);
        review::photographDesktop (out, "editor-resized-1443.png");
        constrainer->setBoundsForComponent (&editor, editor.getBounds().withSize (500, 200), false, false, true, true);
        out.getChildFile ("editor-limits.txt").appendText ("dragged to 500 x 200: " + juce::String (editor.getWidth()) + " x " + juce::String (editor.getHeight()) + "\n");

        editor.removeFromDesktop();
    }

    const review::Registration windowsSheet ("editor-windows", drawWindows);
}
