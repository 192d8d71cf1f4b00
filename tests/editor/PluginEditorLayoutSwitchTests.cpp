#include "EditorTestSupport.h"
#include "editor/PanelTheme.h"
#include "look/LookChange.h"
#include "support/InfoDumpClicks.h"
#include "support/RepaintRecorder.h"
#include "presets/PresetFormat.h"
#include "support/MessagePump.h"
#include "processor/PluginProcessorSeam.h"

#include <map>

using editortest::Window;

namespace
{
    // Steps the overlay's fade by hand: every tick of whichever of its timers
    // runs. Held at black, the messages that bring the new look are delivered.
    int tickOverlay (TransitionComponent& overlay)
    {
        for (int id : { TransitionComponent::fadeInTimer, TransitionComponent::holdTimer, TransitionComponent::fadeOutTimer })
        {
            if (overlay.isTimerRunning (id))
            {
                overlay.timerCallback (id);

                if (id == TransitionComponent::holdTimer && overlay.isTimerRunning (id))
                {
                    // The loop run while waiting would also run the overlay's
                    // own timer, whose steps would then be missing here (on a
                    // busy machine the wait is long enough for several).
                    overlay.stopTimer (id);
                    PictureSeam::waitForNewLook();
                    overlay.startTimer (id, TransitionComponent::stepMilliseconds);
                }

                return id;
            }
        }

        return -1;
    }

    bool fading (TransitionComponent& overlay)
    {
        return overlay.isTimerRunning (TransitionComponent::fadeInTimer) || overlay.isTimerRunning (TransitionComponent::holdTimer)
               || overlay.isTimerRunning (TransitionComponent::fadeOutTimer);
    }

    // How many pixels of each synthetic picture number a drawing shows.
    std::map<int, int> picturesIn (const juce::Image& image)
    {
        std::map<int, int> found;

        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); x += 2)
                if (int number = 0, frame = 0; PictureSeam::identify (image.getPixelAt (x, y), number, frame))
                    ++found[number];

        return found;
    }

    // How many times a component was given a new size.
    struct LayoutSwitchResizeCount : juce::ComponentListener
    {
        explicit LayoutSwitchResizeCount (juce::Component& c) : watched (c) { watched.addComponentListener (this); }
        ~LayoutSwitchResizeCount() override { watched.removeComponentListener (this); }

        void componentMovedOrResized (juce::Component&, bool, bool wasResized) override { count += wasResized ? 1 : 0; }

        juce::Component& watched;
        int count = 0;
    };
}

TEST (PluginEditorLayoutSwitch, TheOldLayoutStaysWholeUntilBlackAndTheNewOneIsShownWholeAfterIt)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (juce::String ("scale ") + juce::String (scale));
        Window window;
        repainttest::ScreenAnswer screen;
        auto& editor = *window;
        auto& panel = editor.mainPanel;
        auto& overlay = panel.transitionComponent;
        editor.setScaleFactor (scale);

        // What the window shows, at the display's scale, and what lies beneath
        // the fade (which darkens every colour).
        const auto drawn = [&] (juce::Component& c) {
            juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale), juce::roundToInt ((float) c.getHeight() * scale), true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            c.paintEntireComponent (g, false);
            return image;
        };
        const auto shown = [&] { return drawn (editor); };

        shown();
        ASSERT_TRUE (PictureSeam::waitForNewLook());

        for (const bool toCompact : { true, false })
        {
            SCOPED_TRACE (toCompact ? "to compact" : "to full");
            const auto oldBackground = panel.backgroundImage.getImageNumber();
            const auto newBackground = PanelTheme::backgroundImage (window.processor->theme, toCompact);
            const auto oldHeight = editor.getHeight();
            window.clickLayoutSwitch();

            for (int guard = 0; guard < 400 && fading (overlay); ++guard)
            {
                const auto id = tickOverlay (overlay);
                const auto pictures = picturesIn (id == TransitionComponent::holdTimer ? shown() : drawn (panel));

                if (id == TransitionComponent::fadeInTimer && overlay.alpha < 1.0f)
                {
                    // The old layout whole under the darkening: its size, its pictures, no other.
                    EXPECT_EQ (editor.getHeight(), oldHeight);
                    EXPECT_EQ (panel.showsCompact(), ! toCompact);
                    EXPECT_EQ (panel.backgroundImage.getImageNumber(), oldBackground);
                    EXPECT_GT (pictures.count (oldBackground), 0u);
                    EXPECT_EQ (pictures.count (newBackground), 0u) << "no pixel of the new layout";

                    // Faded over a picture of the window, nothing beneath painted.
                    if (overlay.isVisible())
                    {
                        const auto faded = picturesIn (overlay.getPicture());
                        EXPECT_TRUE (overlay.isOpaque());
                        EXPECT_GT (faded.count (oldBackground), 0u);
                        EXPECT_EQ (faded.count (newBackground), 0u);
                    }
                }
                else if (id == TransitionComponent::fadeOutTimer)
                {
                    // Lightening only once every picture of the new layout is there.
                    EXPECT_FALSE (LookChange::isPending());
                    EXPECT_EQ (pictures.count (oldBackground), 0u) << "no pixel of the old layout";
                    EXPECT_GT (pictures.count (newBackground), 0u);

                    if (overlay.alpha > 0.0f)
                    {
                        const auto faded = picturesIn (overlay.getPicture());
                        EXPECT_TRUE (overlay.isOpaque() && overlay.isVisible());
                        EXPECT_EQ (faded.count (oldBackground), 0u);
                        EXPECT_GT (faded.count (newBackground), 0u);
                    }
                }
                else if (id == TransitionComponent::holdTimer && overlay.isTimerRunning (id))
                {
                    EXPECT_TRUE (pictures.empty()) << "black while the new layout is made";
                }
            }

            EXPECT_FALSE (fading (overlay));
            EXPECT_FALSE (overlay.isVisible());
            EXPECT_FALSE (overlay.getPicture().isValid());
            EXPECT_EQ (panel.showsCompact(), toCompact);
            EXPECT_EQ (panel.backgroundImage.getImageNumber(), newBackground);
        }
    }
}

TEST (PluginEditorLayoutSwitch, ResizesWhileBlackAndStoresTheChoice)
{
    struct Case
    {
        int width, height, switchedHeight;
    };

    for (const auto& c : { Case { 1443, 616, 421 }, Case { 962, 411, 281 } })
    {
        Window window ([&] (PluginProcessor& p) { PluginProcessorSeam::setEXTRAState (p, c.width, Globals::pWindowWidth, Globals::pEXTRATree); });
        auto& overlay = window->mainPanel.transitionComponent;
        const auto defaultFile = window.presets.getChildFile ("Default.R46Preset");
        ASSERT_EQ (window->getHeight(), c.height);

        for (const auto& [expectedHeight, layoutEntry] : { std::pair { c.switchedHeight, "2" }, std::pair { c.height, "1" } })
        {
            InfoDumpClicks clicks (*window.processor);
            window.clickLayoutSwitch();

            EXPECT_EQ (window.entry (Globals::pEasyBtn).toString(), layoutEntry);
            EXPECT_EQ (overlay.getParentComponent(), window.editor.get());
            EXPECT_GT (window->getIndexOfChildComponent (&overlay), window->getIndexOfChildComponent (&window->aboutBox));
            EXPECT_EQ (overlay.getBounds(), juce::Rectangle<int> (0, 0, c.width, 3 * window->getHeight()));

            // Nothing on the switch reacts during the fade, and no key reaches it.
            auto& easy = window->mainPanel.easyBtn;
            EXPECT_FALSE (easy.hitTest (easy.getWidth() / 2, easy.getHeight() / 2));
            EXPECT_FALSE (easy.getWantsKeyboardFocus());

            std::vector<std::pair<int, int>> ticks; // timer, height after the tick
            LayoutSwitchResizeCount windowSizes (*window.editor), panelSizes (window->mainPanel);

            for (int guard = 0; guard < 100 && (overlay.isTimerRunning (0) || overlay.isTimerRunning (1) || overlay.isTimerRunning (2)); ++guard)
            {
                const auto id = tickOverlay (overlay);
                ticks.emplace_back (id, window->getHeight());
            }

            // Straight to the new size: every size set lays each control out
            // and rebuilds the knobs' text boxes, and sizes in a row count as a drag.
            EXPECT_EQ (windowSizes.count, 1);
            EXPECT_EQ (panelSizes.count, 1);

            // Darkening at the old height (its first steps picture the window),
            // the resize in the first black step, lightening at the new one.
            size_t i = 0;

            for (; i < ticks.size() && ticks[i].first == 0; ++i)
                EXPECT_NE (ticks[i].second, expectedHeight);

            EXPECT_GE (i, 10u);
            ASSERT_LT (i, ticks.size());
            EXPECT_EQ (ticks[i], std::pair (1, expectedHeight));

            for (; i < ticks.size() && ticks[i].first == 1; ++i)
                EXPECT_EQ (ticks[i].second, expectedHeight);

            EXPECT_EQ (ticks.size() - i, 10u);

            for (; i < ticks.size(); ++i)
                EXPECT_EQ (ticks[i], std::pair (2, expectedHeight));

            EXPECT_EQ (window->getWidth(), c.width);
            EXPECT_EQ (window->getHeight(), expectedHeight);
            EXPECT_EQ (window->getConstrainer()->getMinimumHeight(), expectedHeight == 281 || expectedHeight == 421 ? 281 : 411);
            EXPECT_EQ ((int) window.entry (Globals::pWindowWidth), c.width);
            ASSERT_TRUE (window.waitForPresetWrites());
            EXPECT_EQ (statetest::entryValues (*statetest::presetXml (defaultFile), Globals::pEasyBtn), juce::StringArray (layoutEntry));
            EXPECT_EQ (statetest::entryValues (*statetest::presetXml (defaultFile), Globals::pWindowWidth), juce::StringArray (juce::String (c.width)));
            EXPECT_EQ (clicks.count, 1);
            EXPECT_TRUE (easy.hitTest (easy.getWidth() / 2, easy.getHeight() / 2));
        }
    }
}

TEST (PluginEditorLayoutSwitch, OpeningClosingAndReopeningLeavesNothingBehind)
{
    Window window;
    auto& p = *window.processor;

    for (int cycle = 0; cycle < 100; ++cycle)
    {
        window.editor.reset (dynamic_cast<PluginEditor*> (p.createEditor()));
        ASSERT_NE (window.editor, nullptr);
        auto& editor = *window.editor;

        switch (cycle % 4)
        {
            case 0: // closed mid-fade
                window.clickLayoutSwitch();
                for (int i = 0; i < 5 + cycle % 7; ++i)
                    tickOverlay (editor.mainPanel.transitionComponent);
                break;

            case 1: // about box shown
                editor.windowMenuHandler (PluginEditor::aboutId);
                editor.timerCallback (4);
                break;

            case 2: // menu built, as a click leaves it
                editor.buildWindowMenu();
                break;

            default:
                window.paint();
                break;
        }

        window.editor.reset();
    }

    // Posted calls of closed windows find nothing to touch.
    ASSERT_TRUE (testpump::throughPosted());
    window.editor.reset (dynamic_cast<PluginEditor*> (p.createEditor()));
    EXPECT_GT (window->getWidth(), 0);
}

TEST (PluginEditorLayoutSwitch, AHostThatKeepsTheWindowsSizeShowsOneWholeLayout)
{
    // The picture each layout gives in a window of its own proportions, at the
    // width the host keeps.
    auto drawnAlone = [] (const char* layout, int width) {
        Window alone ([&] (PluginProcessor& p) {
            PluginProcessorSeam::setEXTRAState (p, layout, Globals::pEasyBtn, Globals::pEXTRATree);
            PluginProcessorSeam::setEXTRAState (p, width, Globals::pWindowWidth, Globals::pEXTRATree);
        });
        return alone.paint();
    };

    // Drawn first: each window's picture seam sets how pictures are made for
    // as long as it lives.
    const std::map<juce::String, juce::Image> drawn { { "2", drawnAlone ("2", 962) }, { "1", drawnAlone ("1", 962) } };

    Window window;
    const auto kept = window->getBounds();
    ASSERT_EQ (kept.getWidth(), 962);
    auto& overlay = window->mainPanel.transitionComponent;

    for (const char* layout : { "2", "1" })
    {
        SCOPED_TRACE (juce::String ("layout ") + layout);
        window.clickLayoutSwitch();

        for (int guard = 0; guard < 100 && (overlay.isTimerRunning (0) || overlay.isTimerRunning (1) || overlay.isTimerRunning (2)); ++guard)
        {
            tickOverlay (overlay);

            // The host answers every resize by putting its own size back.
            if (window->getBounds() != kept)
                window->setBounds (kept);
        }

        ASSERT_EQ (window->getBounds(), kept);
        const auto shown = window.paint();
        const auto alone = drawn.at (layout);
        const auto panel = window->mainPanel.getBounds();

        EXPECT_EQ (panel.getWidth(), alone.getWidth());
        EXPECT_EQ (panel.getHeight(), alone.getHeight()) << "the layout whole, at its own proportions";
        EXPECT_TRUE (kept.withZeroOrigin().contains (panel));
        EXPECT_TRUE (kept.withZeroOrigin().contains (window->menuBtn.getBounds()));

        int differing = 0;

        for (int y = 0; y < alone.getHeight(); ++y)
            for (int x = 0; x < alone.getWidth(); ++x)
                differing += shown.getPixelAt (panel.getX() + x, panel.getY() + y) != alone.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0) << "the picture is the layout drawn alone at that size";

        // Below the panel, only the window's dark ground.
        for (int y = panel.getBottom(); y < shown.getHeight(); y += 7)
            for (int x = 0; x < shown.getWidth(); x += 13)
                ASSERT_EQ (shown.getPixelAt (x, y), juce::Colour (0xff1d1f22)) << x << "," << y;
    }
}

TEST (PluginEditorLayoutSwitch, AHostThatFitsTheEditorToItsKeptWindowShowsTheWholePanelLetterboxed)
{
    // The framework's LV2 wrapper (and the Standalone's window) answers every
    // size of its own window by fitting the editor to it through the editor's
    // constrainer; a host window that keeps its size then imposes that size,
    // at the host's display scale too.
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (juce::String ("scale ") + juce::String (scale));
        Window window;
        auto& editor = *window;
        auto& overlay = editor.mainPanel.transitionComponent;
        juce::Component host;
        editor.setScaleFactor (scale);
        host.setSize (juce::roundToInt (962 * scale), juce::roundToInt (411 * scale));
        host.addAndMakeVisible (editor);

        const auto fit = [&] { editor.setBoundsConstrained (editor.getLocalArea (&host, host.getLocalBounds())); };

        // What the host's window shows: where the layout's picture lies, and
        // whether everything else is the window's dark ground.
        const auto look = [&] (juce::Rectangle<int>& picture, bool& onlyDarkElsewhere) {
            juce::Image image;

            for (int pass = 0; pass < 2; ++pass)
            {
                image = juce::Image (juce::Image::ARGB, host.getWidth(), host.getHeight(), true);
                juce::Graphics g (image);
                host.paintEntireComponent (g, true);
                PictureSeam::waitForNewLook();
            }

            const auto background = editor.mainPanel.backgroundImage.getImageNumber();
            picture = {};

            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (int number = 0, frame = 0; PictureSeam::identify (image.getPixelAt (x, y), number, frame) && number == background)
                        picture = picture.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : picture.getUnion ({ x, y, 1, 1 });

            // The framework's resizer sits in the window's corner, over the dark.
            const auto corner = host.getLocalArea (&editor, editor.getLocalBounds().removeFromBottom (18).removeFromRight (18));
            onlyDarkElsewhere = true;

            for (int y = 0; y < image.getHeight(); y += 3)
                for (int x = 0; x < image.getWidth(); x += 5)
                    if (! picture.expanded (1).contains (x, y) && ! corner.contains (x, y)
                        && image.getPixelAt (x, y) != juce::Colour (R46GUI::beneathColour))
                        onlyDarkElsewhere = false;
        };

        const auto expectWholeAndCentred = [&] (double designHeight) {
            EXPECT_EQ (host.getLocalArea (&editor, editor.getLocalBounds()), host.getLocalBounds()) << "the editor fills the window";

            juce::Rectangle<int> picture;
            bool onlyDark = false;
            look (picture, onlyDark);
            const auto area = host.getLocalBounds();

            // As large as fits, in the middle, at the layout's own proportions.
            EXPECT_NEAR ((double) picture.getWidth() / picture.getHeight(), 962.0 / designHeight, 0.02) << picture.toString();
            EXPECT_TRUE (picture.getWidth() >= area.getWidth() - 2 || picture.getHeight() >= area.getHeight() - 2) << picture.toString();
            EXPECT_LE (std::abs (picture.getX() - (area.getRight() - picture.getRight())), 2) << picture.toString();
            EXPECT_LE (std::abs (picture.getY() - (area.getBottom() - picture.getBottom())), 2) << picture.toString();
            EXPECT_TRUE (onlyDark) << "bars of the dark ground around " << picture.toString();

            // The switch back and the menu stay where the user can reach them.
            for (juce::Component* c : { (juce::Component*) &editor.mainPanel.easyBtn, (juce::Component*) &editor.menuBtn })
                EXPECT_TRUE (area.contains (host.getLocalArea (c, c->getLocalBounds()))) << c->getName();
        };

        for (const char* layout : { "2", "1" })
        {
            SCOPED_TRACE (juce::String ("layout ") + layout);
            window.clickLayoutSwitch();

            for (int guard = 0; guard < 40 && (overlay.isTimerRunning (0) || overlay.isTimerRunning (1) || overlay.isTimerRunning (2)); ++guard)
            {
                tickOverlay (overlay);

                // The editor asked for its new size; the host's window stays as it is.
                if (host.getLocalArea (&editor, editor.getLocalBounds()) != host.getLocalBounds())
                    fit();
            }

            expectWholeAndCentred (window.processor->designHeight);
        }

        // The user enlarges the window, wider and then taller than the panel:
        // the editor follows it whole, no strip of the window left bare.
        for (auto size : { juce::Point { 1500, 450 }, juce::Point { 1100, 700 } })
        {
            host.setSize (juce::roundToInt ((float) size.x * scale), juce::roundToInt ((float) size.y * scale));
            fit();
            expectWholeAndCentred (window.processor->designHeight);
        }

        host.removeChildComponent (&editor);
    }
}
