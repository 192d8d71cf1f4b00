// The editor on a real (virtual) screen: these need a display and run as their
// own CTest entry on a virtual screen with a 2560 x 1415 screen; without a display
// they skip.

#include "presets/PresetFormat.h"
#include "support/OnScreen.h"
#include "support/XErrors.h"
#include "support/XQueue.h"
#include "EditorTestSupport.h"
#include "support/MessagePump.h"

#include "editor/PanelLayout.h"
#include "look/ScreenPresence.h"
#include "platform/WindowVisibility.h"
#include "processor/PluginProcessorSeam.h"

#include <cstdlib>
#include <map>

using editortest::Window;

namespace
{
    void pump (int ms)
    {
        testpump::until ([] { return false; }, ms);
    }

    // Until the X server shows the component's window, however long a loaded
    // machine takes to map it.
    bool untilMapped (juce::Component& c)
    {
        return testpump::until ([&c] {
            auto* peer = c.getPeer();
            return peer != nullptr && platform::isNativeWindowViewable (peer->getNativeHandle());
        });
    }

    struct OnScreen
    {
        explicit OnScreen (PluginEditor& e) : editor (e)
        {
            testenv::ignoreXErrors();
            editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor.setTopLeftPosition (40, 40);
            editor.setVisible (true);
            untilMapped (editor);
            pump (300);
        }

        ~OnScreen()
        {
            if (alive != nullptr)
                alive->removeFromDesktop();
        }

        // Moves the pointer over a point of the editor and lets the move arrive, then presses there.
        void pressAt (juce::Point<int> local)
        {
            const auto global = editor.localPointToGlobal (local);
            auto source = juce::Desktop::getInstance().getMainMouseSource();
            auto* target = editor.getComponentAt (local);

            juce::Desktop::setMousePosition (global);
            testpump::until ([&] { return source.getComponentUnderMouse() == target; });
            pump (50);

            const auto pos = local.toFloat();
            const juce::MouseEvent event (source, pos, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &editor, &editor,
                                          juce::Time::getCurrentTime(), pos, juce::Time::getCurrentTime(), 1, false);
            editor.mouseDown (event);
        }

        PluginEditor& editor;
        juce::Component::SafePointer<PluginEditor> alive { &editor };
    };
}

TEST (PluginEditorXvfb, LimitsComeFromTheScreensUserArea)
{
    if (! testenv::hasDisplay())
        GTEST_SKIP() << "needs a display";

    const auto area = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);

    for (const char* layout : { "1", "2" })
    {
        Window window ([&] (PluginProcessor& p) { PluginProcessorSeam::setEXTRAState (p, layout, Globals::pEasyBtn, Globals::pEXTRATree); });
        auto* limits = window->getConstrainer();
        EXPECT_EQ (limits->getMinimumWidth(), 962);
        EXPECT_EQ (limits->getMinimumHeight(), juce::String (layout) == "2" ? 281 : 411);
        EXPECT_EQ (limits->getMaximumWidth(), (int) (0.9f * (float) area.getWidth()));
        EXPECT_EQ (limits->getMaximumHeight(), (int) (0.9f * (float) area.getHeight()));

        if (area.getWidth() == 2560 && area.getHeight() == 1415)
        {
            EXPECT_EQ (limits->getMaximumWidth(), 2304);
            EXPECT_EQ (limits->getMaximumHeight(), 1273);
        }

        EXPECT_TRUE (window->isResizable());
    }
}

TEST (PluginEditorXvfb, APressOutsideTheAboutBoxsLinkClosesIt)
{
    if (! testenv::hasDisplay())
        GTEST_SKIP() << "needs a display";

    Window window;
    OnScreen screen (*window);
    auto& about = window->aboutBox;

    about.isShown = 1;
    window->timerCallback (4);
    ASSERT_TRUE (about.isShowing());

    screen.pressAt ({ 20, 300 });
    EXPECT_EQ (about.isShown, 0);
    window->timerCallback (4);
    EXPECT_FALSE (about.isVisible());
    EXPECT_TRUE (window->mainPanel.isVisible());
}

TEST (PluginEditorXvfb, APressOnTheAboutBoxsLinkKeepsItOpen)
{
    if (! testenv::hasDisplay())
        GTEST_SKIP() << "needs a display";

    Window window;
    OnScreen screen (*window);
    auto& about = window->aboutBox;

    about.isShown = 1;
    window->timerCallback (4);
    ASSERT_TRUE (about.isShowing());

    auto& link = about.websiteLink;
    const auto onLink = window->getLocalPoint (&link, link.getLocalBounds().getCentre());
    ASSERT_EQ (window->getComponentAt (onLink), &link);

    // The hover test reads the live pointer, so it is put on the link; the press goes
    // through the window's own event path, so no X motion event has to arrive first.
    juce::Desktop::setMousePosition (window->localPointToGlobal (onLink));
    ASSERT_EQ (juce::Desktop::getMousePosition(), window->localPointToGlobal (onLink));

    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto inPeer = [&] (juce::Point<int> local) { return peer->globalToLocal (window->localPointToGlobal (local).toFloat()); };
    const auto send = [&] (juce::Point<int> local, juce::ModifierKeys mods) {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer (local), mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };
    const auto down = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

    send (onLink, {});
    send (onLink, down);
    EXPECT_EQ (about.isShown, 1);
    window->timerCallback (4);
    EXPECT_TRUE (about.isVisible());

    // Released away from the link, so the press opens no browser.
    send ({ 20, 300 }, down);
    send ({ 20, 300 }, {});
    EXPECT_EQ (about.isShown, 1);
}

TEST (PluginEditorXvfb, APressOnTheBrowsersBorderClosesIt)
{
    if (! testenv::hasDisplay())
        GTEST_SKIP() << "needs a display";

    Window window;
    OnScreen screen (*window);
    auto& browser = window->mainPanel.presetManager;
    const auto b = browser.getBounds();

    browser.setPMVisibility (true);
    ASSERT_TRUE (browser.closeButton.isVisible());
    screen.pressAt ({ b.getX() + 5, b.getCentreY() });
    EXPECT_TRUE (browser.closeButton.isVisible());

    screen.pressAt ({ b.getX(), b.getCentreY() });
    EXPECT_FALSE (browser.closeButton.isVisible());
}

TEST (PluginEditorXvfb, ClosingWithTheMenuOpenLeavesNothingBehind)
{
    if (! testenv::hasDisplay())
        GTEST_SKIP() << "needs a display";

    Window window;

    for (int cycle = 0; cycle < 10; ++cycle)
    {
        window.editor.reset (dynamic_cast<PluginEditor*> (window.processor->createEditor()));
        OnScreen screen (*window);

        if (auto* peer = window->getPeer())
            peer->grabFocus();

        window->buttonClicked (&window->menuBtn);
        ASSERT_TRUE (testpump::until ([] { return juce::Desktop::getInstance().getNumComponents() > 1; })) << "menu shown";

        if (cycle % 2 == 1)
            window->windowMenuHandler (PluginEditor::aboutId);

        window.editor.reset();
        ASSERT_TRUE (testpump::until ([] { return juce::Desktop::getInstance().getNumComponents() == 0; }));
    }
}

TEST (PluginEditorXvfb, TheOpenEditorsTicksRunFromTheWindowsRefreshesNotFromTimers)
{
    if (! testenv::hasDisplay())
        GTEST_SKIP() << "needs a display";

    Window window;
    auto& panel = window->mainPanel;
    OnScreen screen (*window);

    const std::vector<std::pair<juce::MultiTimer*, int>> periodic {
        { &*window, 0 },
        { &*window, 4 },
        { &panel, 0 },
        { &panel, 4 },
        { &panel.ioMeter, IOMeter::tickTimer },
        { &panel.outputGrMeter, 0 },
        { &panel.sectionGrMeter, 0 },
        { &panel.extraComponent, 0 },
        { &panel.presetManager, 0 }
    };

    const auto noneRuns = [&] {
        for (auto [timer, id] : periodic)
            if (timer->isTimerRunning (id))
                return false;

        return true;
    };

    EXPECT_TRUE (noneRuns());

    // The stars move on every tick of theirs: several moves, none of the
    // timers running meanwhile.
    auto shown = panel.extraComponent.progress;
    auto moves = 0;
    auto aTimerRan = false;
    const auto movedSeveralTimes = [&] {
        aTimerRan = aTimerRan || ! noneRuns();

        if (panel.extraComponent.progress != shown)
        {
            shown = panel.extraComponent.progress;
            ++moves;
        }

        return moves >= 5;
    };

    EXPECT_TRUE (testpump::until (movedSeveralTimes)) << moves;
    EXPECT_FALSE (aTimerRan);
}

TEST (PluginEditorXvfb, TheOpenMetersReadsLetThePeaksFallWithoutATimerOfTheProcessor)
{
    if (! testenv::hasDisplay())
        GTEST_SKIP() << "needs a display";

    Window window ([] (PluginProcessor& p) { p.prepareToPlay (44100.0, 512); });
    auto& processor = *window.processor;
    auto& level = processor.inputPeakLevels[0];

    OnScreen screen (*window);
    for (int id = 1; id < 10; ++id)
        EXPECT_FALSE (processor.isTimerRunning (id)) << id;

    level.pushReading (0.0f);
    level.pushReading (-100.0f);
    EXPECT_TRUE (testpump::until ([&] { return level.getCurrentValue() == -60.0; })) << level.getCurrentValue();
}

namespace
{
    int openDescriptors()
    {
        return juce::File ("/proc/self/fd").getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles);
    }

    using XHandler = int (*) (void*, void*);

    // Sets the process's X error handler and returns the one in force before.
    XHandler setXErrorHandler (XHandler handler)
    {
        using SetHandler = XHandler (*) (XHandler);
        auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        auto set = x11 != nullptr ? reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")) : nullptr;
        return set != nullptr ? set (handler) : nullptr;
    }

    int ignoreAll (void*, void*) { return 0; }

    // A bare window of the framework's, on the display.
    struct ShownWindow
    {
        ShownWindow()
        {
            window.setSize (100, 100);
            window.addToDesktop (0);
            window.setVisible (true);
            untilMapped (window);
            pump (300);
        }

        ~ShownWindow() { window.removeFromDesktop(); }

        void* handle() const { return window.getPeer()->getNativeHandle(); }

        juce::Component window;
    };
}

TEST (PluginEditorXvfb, AskingWhetherAWindowIsShownOpensNoConnectionAndTouchesNoErrorHandler)
{
    if (! testenv::hasDisplay())
        GTEST_SKIP() << "no display";

    ShownWindow shown;
    auto& window = shown.window;
    auto* handle = shown.handle();

    // Whatever handler is in force stays in force, before and after.
    const auto inForce = setXErrorHandler (ignoreAll);
    setXErrorHandler (inForce);
    const auto before = openDescriptors();

    for (int i = 0; i < 300; ++i)
        EXPECT_TRUE (platform::isNativeWindowViewable (handle));

    EXPECT_EQ (openDescriptors(), before) << "no connection of its own";
    EXPECT_EQ (setXErrorHandler (inForce), inForce);

    window.setVisible (false);
    EXPECT_TRUE (testpump::until ([&] { return ! platform::isNativeWindowViewable (handle); })) << "a hidden window is never seen as shown";
}

TEST (PluginEditorXvfb, AWindowSeenIsAskedAboutOnceInAWhileAndOneShownAgainIsSeenAtOnce)
{
    if (! testenv::hasDisplay())
        GTEST_SKIP() << "no display";

    testenv::ignoreXErrors();

    ShownWindow shown;
    auto& window = shown.window;
    auto* handle = shown.handle();

    // A third of a second of a meter asking on every tick: one round trip
    // (two requests) per half second the ticks took, not one a tick. A loaded
    // machine stretches the ticks, so the half seconds are counted.
    const auto start = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (ScreenPresence::isOnScreen (window));
    const auto requests = testenv::xRequestsSent();

    for (int tick = 0; tick < 10; ++tick)
    {
        juce::Thread::sleep (30);
        EXPECT_TRUE (ScreenPresence::isOnScreen (window));
    }

    const auto halfSeconds = (juce::Time::getMillisecondCounter() - start) / 500;
    EXPECT_LE (testenv::xRequestsSent() - requests, 2u * (1 + halfSeconds));

    // Hidden as a host hides its tab: drawn a little longer, then no more.
    testenv::setWindowMapped (handle, false);
    EXPECT_TRUE (testpump::until ([&] { return ! ScreenPresence::isOnScreen (window); }));

    // Shown again: seen on the next tick, so nothing it shows stays behind.
    testenv::setWindowMapped (handle, true);
    juce::Thread::sleep (40);
    EXPECT_TRUE (ScreenPresence::isOnScreen (window));
}

TEST (PluginEditorXvfb, EventsReadWhileAskingWhetherAWindowIsShownStillReachTheRunLoop)
{
    if (! testenv::hasDisplay())
        GTEST_SKIP() << "no display";

    testenv::ignoreXErrors();

    struct Counting : public juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            ++paints;
            g.fillAll (juce::Colours::black);
        }

        int paints = 0;
    } window;

    window.setOpaque (true);
    window.setSize (100, 100);
    window.addToDesktop (0);
    window.setVisible (true);
    untilMapped (window);
    pump (300);
    const auto handle = window.getPeer()->getNativeHandle();

    // The window uncovered, and asked about before the loop has read that:
    // the answer's round trip reads the exposure into the X library's queue,
    // where a loop woken only by the connection's socket would leave it until
    // some other event came, and the window would stay unpainted.
    for (int round = 0; round < 3; ++round)
    {
        const auto paints = window.paints;
        testenv::exposeWindow (handle);
        EXPECT_TRUE (platform::isNativeWindowViewable (handle));
        EXPECT_TRUE (testpump::until ([&] { return window.paints > paints && testenv::queuedXEvents() == 0; })) << round;
    }

    window.removeFromDesktop();
}

TEST (PluginEditorXvfbScale2, TheWindowLiesInsideTheWorkAreaWithEveryControlReachable)
{
    if (! testenv::hasDisplay())
        GTEST_SKIP() << "needs a display";

    // The desktop's scaling at 2, as the Standalone takes it from the desktop
    // settings (a plug-in's scale comes from its host instead).
    struct Scale2
    {
        Scale2() { juce::Desktop::getInstance().setGlobalScaleFactor (2.0f); }
        ~Scale2() { juce::Desktop::getInstance().setGlobalScaleFactor (1.0f); }
    } scale2;

    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);

    if (display->totalArea.getWidth() > 1000)
        GTEST_SKIP() << "needs a 1920 pixel screen, not " << display->totalArea.toString() << " at scale " << display->scale;

    const auto area = display->userArea;
    testenv::ignoreXErrors();

    struct Case
    {
        const char* layout;
        const char* savedWidth;
    };

    // Fresh, the design width remembered, and a width remembered from a larger screen.
    for (auto c : { Case { "1", nullptr }, Case { "2", nullptr }, Case { "1", "962" }, Case { "2", "962" }, Case { "1", "2300" } })
    {
        SCOPED_TRACE (juce::String ("layout ") + c.layout + " width " + (c.savedWidth != nullptr ? c.savedWidth : "none"));
        Window window ([&] (PluginProcessor& p) {
            PluginProcessorSeam::setEXTRAState (p, c.layout, Globals::pEasyBtn, Globals::pEXTRATree);

            if (c.savedWidth != nullptr)
                PluginProcessorSeam::setEXTRAState (p, c.savedWidth, Globals::pWindowWidth, Globals::pEXTRATree);
        });

        // As the Standalone shows it: the editor in a window with a title bar, centred.
        juce::DocumentWindow frame ("R46 Tarnwell", juce::Colours::black, juce::DocumentWindow::allButtons, true);
        frame.setUsingNativeTitleBar (false);
        frame.setContentNonOwned (&*window, true);
        frame.centreWithSize (frame.getWidth(), frame.getHeight());
        frame.setVisible (true);
        untilMapped (frame);
        pump (300);

        EXPECT_TRUE (area.contains (frame.getScreenBounds())) << frame.getScreenBounds().toString() << " in " << area.toString();
        EXPECT_TRUE (area.contains (window->menuBtn.getScreenBounds())) << "the menu button is reachable";
        EXPECT_LE (window->getConstrainer()->getMinimumWidth(), area.getWidth()) << "the window can be made to fit";
        const auto designHeight = juce::String (c.layout) == "2" ? PanelLayout::compactDesignHeight : PanelLayout::fullDesignHeight;
        EXPECT_NEAR ((double) window->getWidth() / window->getHeight(), PanelLayout::designWidth / designHeight, 0.02) << "the panel's proportions";

        frame.setVisible (false);
        frame.clearContentComponent();
    }
}
