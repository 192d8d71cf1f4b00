// What of the editor needs a display (tools/review.sh runs this sheet under
// Xvfb): the window on the desktop with its limits, each level of the window
// menu opened as the keyboard opens it, the warning for a missing user guide,
// and the window resized through its limits. Desktop windows are photographed
// one by one and laid out where they stand on the screen.

#include "XErrors.h"
#include "ReviewSheet.h"

#include "editor/PictureSeam.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <cstdlib>

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{

    void pump (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (2);
    }

    juce::Component* newestWindow()
    {
        auto& desktop = juce::Desktop::getInstance();
        return desktop.getNumComponents() > 0 ? desktop.getComponent (desktop.getNumComponents() - 1) : nullptr;
    }

    void press (int keyCode)
    {
        if (auto* window = newestWindow())
            window->keyPressed (juce::KeyPress (keyCode));

        pump (250);
    }

    void photograph (const juce::File& out, const juce::String& name)
    {
        auto& desktop = juce::Desktop::getInstance();
        juce::Rectangle<int> area;

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c->isVisible())
                area = area.isEmpty() ? c->getScreenBounds() : area.getUnion (c->getScreenBounds());

        juce::Image sheet (juce::Image::ARGB, juce::jmax (1, area.getWidth() + 20), juce::jmax (1, area.getHeight() + 20), true);
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff101010));

        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            auto* c = desktop.getComponent (i);

            if (c->isVisible())
                g.drawImageAt (c->createComponentSnapshot (c->getLocalBounds()), c->getScreenX() - area.getX() + 10, c->getScreenY() - area.getY() + 10);
        }

        review::writePng (sheet, out, name);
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
        pump (400);

        // No window manager gives the window the focus; menus close at once in a
        // process that is not in front.
        if (auto* peer = editor.getPeer())
            peer->grabFocus();

        pump (200);

        const auto* limits = editor.getConstrainer();
        const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
        out.getChildFile ("editor-limits.txt")
            .replaceWithText ("user area " + juce::String (screen.getWidth()) + " x " + juce::String (screen.getHeight())
                              + "\nminimum " + juce::String (limits->getMinimumWidth()) + " x " + juce::String (limits->getMinimumHeight())
                              + "\nmaximum " + juce::String (limits->getMaximumWidth()) + " x " + juce::String (limits->getMaximumHeight()) + "\n");
        photograph (out, "editor-xvfb-window.png");

        // Each menu level, opened with the keys a user would press.
        const auto openMenu = [&]
        {
            editor.buildWindowMenu();
            editor.windowMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&editor.menuBtn), [] (int) {});
            pump (400);
        };

        openMenu();
        photograph (out, "editor-menu-top.png");
        press (juce::KeyPress::downKey);
        press (juce::KeyPress::downKey);
        press (juce::KeyPress::rightKey);
        photograph (out, "editor-menu-userguide.png");
        press (juce::KeyPress::rightKey);
        photograph (out, "editor-menu-printmode.png");
        press (juce::KeyPress::leftKey);
        press (juce::KeyPress::downKey);
        press (juce::KeyPress::rightKey);
        photograph (out, "editor-menu-darkmode.png");
        juce::PopupMenu::dismissAllActiveMenus();
        pump (300);

        openMenu();
        for (int i = 0; i < 3; ++i)
            press (juce::KeyPress::downKey);
        press (juce::KeyPress::rightKey);
        photograph (out, "editor-menu-theme.png");
        juce::PopupMenu::dismissAllActiveMenus();
        pump (300);

        // The warning for a missing guide, then closed with Escape.
        PluginEditor::displayNoFileFoundMessage();
        pump (400);
        photograph (out, "editor-warning.png");
        press (juce::KeyPress::escapeKey);

        // Resized as far as a user could drag it, and back below the minimum.
        auto* constrainer = editor.getConstrainer();
        auto bounds = editor.getBounds().withSize (2600, 1500);
        constrainer->setBoundsForComponent (&editor, bounds, false, false, true, true);
        pump (300);
        out.getChildFile ("editor-limits.txt").appendText ("dragged to 2600 x 1500: " + juce::String (editor.getWidth()) + " x " + juce::String (editor.getHeight()) + "\n");
        constrainer->setBoundsForComponent (&editor, editor.getBounds().withSize (1443, 616), false, false, true, true);
        pump (300);
        photograph (out, "editor-resized-1443.png");
        constrainer->setBoundsForComponent (&editor, editor.getBounds().withSize (500, 200), false, false, true, true);
        out.getChildFile ("editor-limits.txt").appendText ("dragged to 500 x 200: " + juce::String (editor.getWidth()) + " x " + juce::String (editor.getHeight()) + "\n");

        editor.removeFromDesktop();
    }

    const review::Registration windowsSheet ("editor-windows", drawWindows);
}
