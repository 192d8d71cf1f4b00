#include <gtest/gtest.h>

#include "editor/EditorTestSupport.h"
#include "look/PanelPicture.h"
#include "look/PictureStore.h"
#include "look/PictureStoreSeam.h"
#include "look/SizeSettle.h"
#include "support/Mappings.h"
#include "support/PictureSeam.h"
#include "support/MessagePump.h"
#include "support/Pixels.h"
#include "support/RepaintRecorder.h"

#include <atomic>

namespace
{
    // Painted as the window system has the framework paint a window: into
    // pixels of the window's pixel size, the display scale as a transform.
    juce::Image paintWindow (juce::Component& window, float scale)
    {
        juce::Image pixels (juce::Image::ARGB, juce::roundToInt ((float) window.getWidth() * scale),
                            juce::roundToInt ((float) window.getHeight() * scale), true);
        juce::LowLevelGraphicsSoftwareRenderer context (pixels);
        context.addTransform (juce::AffineTransform::scale (scale));
        juce::Graphics g (context);
        window.paintEntireComponent (g, true);
        return pixels;
    }

    struct Counting : public juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            ++paints;
            g.fillAll (colour);
        }

        int paints = 0;
        juce::Colour colour { juce::Colours::grey };
    };

    // A part whose paint brings another part up to date and asks for that
    // part's repaint, as the stars do when a paint finds a later frame made.
    struct Bringing : public Counting
    {
        void paint (juce::Graphics& g) override
        {
            Counting::paint (g);

            if (std::exchange (bringOther, false))
            {
                other->colour = juce::Colours::yellow;
                other->repaint();
            }
        }

        Counting* other = nullptr;
        bool bringOther = false;
    };

    // A window holding an opaque panel of two parts, which keeps its picture
    // for 100 ms after a whole paint.
    template <typename FirstPart = Counting>
    struct KeptPanel
    {
        KeptPanel (juce::Rectangle<int> firstBounds, juce::Rectangle<int> secondBounds)
        {
            window.setSize (100, 60);
            panel.setOpaque (true);
            panel.setBounds (10, 10, 80, 40);
            window.addAndMakeVisible (panel);
            first.setBounds (firstBounds);
            second.setBounds (secondBounds);
            panel.addAndMakeVisible (first);
            panel.addAndMakeVisible (second);
            panel.setCachedComponentImage (new PanelPicture (panel, 100));
        }

        juce::Component window;
        Counting panel;
        FirstPart first;
        Counting second;
    };
}

TEST (PanelPicture, AWholePaintKeepsAPictureAWhileThatLaterPaintsCopyAndAnAreaAskedForIsDrawnAloneAgain)
{
    repainttest::ScreenAnswer screen;
    KeptPanel<> rig ({ 0, 0, 40, 40 }, { 40, 0, 40, 40 });
    auto& window = rig.window;
    auto& panel = rig.panel;
    auto& left = rig.first;
    auto& right = rig.second;
    left.colour = juce::Colours::blue;
    right.colour = juce::Colours::green;
    const auto* kept = dynamic_cast<PanelPicture*> (panel.getCachedComponentImage());
    ASSERT_NE (kept, nullptr);

    const auto first = paintWindow (window, 2.0f);
    EXPECT_EQ (first.getPixelAt (30, 30), juce::Colours::blue);
    EXPECT_EQ (kept->getPicture().getBounds(), juce::Rectangle<int> (0, 0, 160, 80)) << "at the pixel size shown";

    const auto again = paintWindow (window, 2.0f);
    EXPECT_EQ (std::make_tuple (panel.paints, left.paints, right.paints), std::make_tuple (1, 1, 1)) << "copied, not drawn";
    EXPECT_TRUE (testpixels::samePixels (first, again));

    left.colour = juce::Colours::red;
    left.repaint();
    const auto changed = paintWindow (window, 2.0f);
    EXPECT_EQ (std::make_tuple (left.paints, right.paints), std::make_tuple (2, 1)) << "only the area asked for";
    EXPECT_EQ (changed.getPixelAt (30, 30), juce::Colours::red);
    EXPECT_EQ (changed.getPixelAt (130, 30), juce::Colours::green);

    // Let go a while after the last whole paint; a paint of a part then draws
    // as usual and keeps nothing.
    EXPECT_TRUE (testpump::until ([kept] { return ! kept->getPicture().isValid(); }));
    {
        juce::Image pixels (juce::Image::ARGB, 200, 120, true);
        juce::LowLevelGraphicsSoftwareRenderer context (pixels, {}, juce::RectangleList<int> ({ 20, 20, 40, 40 }));
        context.addTransform (juce::AffineTransform::scale (2.0f));
        juce::Graphics g (context);
        window.paintEntireComponent (g, true);
        EXPECT_EQ (pixels.getPixelAt (30, 30), juce::Colours::red);
    }
    EXPECT_FALSE (kept->getPicture().isValid());
    EXPECT_EQ (left.paints, 3);

    // At a scale that is no whole number, or while unseen, it keeps nothing.
    paintWindow (window, 1.5f);
    EXPECT_FALSE (kept->getPicture().isValid());

    // At a pixel size it has just come to as well: the next step may be a drag's.
    paintWindow (window, 1.0f);
    EXPECT_TRUE (kept->getPicture().isValid());
    screen.shown = false;
    EXPECT_EQ (paintWindow (window, 1.0f).getPixelAt (60, 20), juce::Colours::green);
    EXPECT_FALSE (kept->getPicture().isValid());

    // Hidden, it lets go.
    screen.shown = true;
    paintWindow (window, 1.0f);
    panel.setVisible (false);
    EXPECT_FALSE (kept->getPicture().isValid());
}

TEST (PanelPicture, LettingGoOfItsPictureGivesTheMemoryBackOffTheMessageThread)
{
    repainttest::ScreenAnswer screen;
    std::atomic<int> returns { 0 };
    std::atomic<bool> onMessageThread { false };
    PictureStoreSeam::setMemoryReturner ([&] {
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        ++returns;
    });

    KeptPanel<> rig ({ 0, 0, 40, 40 }, { 40, 0, 40, 40 });
    const auto* kept = dynamic_cast<PanelPicture*> (rig.panel.getCachedComponentImage());
    ASSERT_NE (kept, nullptr);
    paintWindow (rig.window, 1.0f);
    ASSERT_TRUE (kept->getPicture().isValid());

    EXPECT_TRUE (testpump::until ([&] { return returns.load() > 0; }));
    EXPECT_FALSE (kept->getPicture().isValid());
    EXPECT_FALSE (onMessageThread.load()) << "trimming the allocator takes milliseconds: not on the message thread";

    PictureStoreSeam::setMemoryReturner ({});
}

TEST (PanelPicture, AfterEachChangeTheEditorShowsWhatAWholePaintDraws)
{
    // A change that asks for no repaint would leave the kept picture stale:
    // the window would show the old look until something else painted there.
    repainttest::ScreenAnswer screen;

    for (const auto scale : { 1.0f, 2.0f })
    {
        editortest::Window window;
        auto& gui = window->mainPanel;
        paintWindow (*window, scale);

        const std::vector<std::pair<const char*, std::function<void()>>> changes {
            { "threshold", [&] { gui.thresholdSldr.setValue (gui.thresholdSldr.getMinimum(), juce::sendNotificationSync); } },
            { "mix", [&] { gui.mixSldr.setValue (gui.mixSldr.getMaximum() * 0.3, juce::sendNotificationSync); } },
            { "hiss", [&] { gui.hissBtn.setToggleState (! gui.hissBtn.getToggleState(), juce::sendNotificationSync); } },
            { "limiter mode", [&] { gui.bwLimiterModeSldr.setValue (2.0, juce::sendNotificationSync); } },
            { "theme", [&] { gui.themeBtn.setToggleState (! gui.themeBtn.getToggleState(), juce::sendNotificationSync); } },
            { "layout", [&] { window.switchLayout(); } },
        };

        // The stars stand in with the frame before until a tick finds their
        // frame made, and a tick may come at any time: every frame made, then
        // one tick taken here, so the stars show a frame of the worker's. The
        // frames are those of the scale painted here: the fade of the layout
        // switch pictures the panel at the scale the editor reports, 1 in a
        // test, and whether the panel's own bands at this scale have run by
        // now depends on its timer. Frames of the other scale would have the
        // first paint below start this scale's, and the worker race the
        // second: a stand-in of an older frame in one, the made frame in the other.
        auto& stars = gui.extraComponent;
        const auto starsShowMadeFrames = [&stars, scale] {
            stars.prepareFor (scale);

            if (! stars.isVisible() || stars.getFrames() == nullptr)
                return true;

            if (! PictureSeam::waitUntilComplete (*stars.getFrames()))
                return false;

            stars.timerCallback (0);
            return true;
        };

        for (auto& [name, change] : changes)
        {
            change();
            ASSERT_TRUE (testpump::throughPosted());
            ASSERT_TRUE (starsShowMadeFrames()) << name;
            ASSERT_TRUE (PictureSeam::waitForPrepared()) << "frames a meter waits for";
            const auto shown = paintWindow (*window, scale);

            gui.repaint();
            const auto whole = paintWindow (*window, scale);
            EXPECT_TRUE (testpixels::samePixels (shown, whole)) << name << " at " << scale << "x";
        }
    }
}

TEST (PanelPicture, ARepaintOfSpotsAcrossThePanelIsNoWholePaintAndKeepsNothing)
{
    repainttest::ScreenAnswer screen;
    KeptPanel<> rig ({ 0, 0, 10, 10 }, { 70, 30, 10, 10 });
    auto& window = rig.window;
    auto& panel = rig.panel;
    auto& topLeft = rig.first;
    auto& bottomRight = rig.second;
    const auto* kept = dynamic_cast<PanelPicture*> (panel.getCachedComponentImage());
    ASSERT_NE (kept, nullptr);

    // Painted as the framework paints what was asked for: clipped to those areas.
    const auto paintAsked = [&window] (std::initializer_list<juce::Component*> asked) {
        juce::RectangleList<int> pixelAreas;

        for (auto* c : asked)
            pixelAreas.add (window.getLocalArea (c, c->getLocalBounds()) * 2);

        juce::Image pixels (juce::Image::ARGB, 200, 120, true);
        juce::LowLevelGraphicsSoftwareRenderer context (pixels, {}, pixelAreas);
        context.addTransform (juce::AffineTransform::scale (2.0f));
        juce::Graphics g (context);
        window.paintEntireComponent (g, true);
    };

    paintWindow (window, 2.0f);
    ASSERT_TRUE (testpump::until ([kept] { return ! kept->getPicture().isValid(); }));

    // Two corners at once: the clip's bounds span the panel, yet two spots are drawn.
    topLeft.repaint();
    bottomRight.repaint();
    paintAsked ({ &topLeft, &bottomRight });
    EXPECT_FALSE (kept->getPicture().isValid());

    panel.repaint();
    paintAsked ({ &panel });
    EXPECT_TRUE (kept->getPicture().isValid()) << "the panel asking for all of itself is a whole paint";
}

TEST (PanelPicture, DraggedThroughSizesThePanelIsNotPaintedButItsLastWholePictureStretchedUntilTheSizeHoldsStill)
{
    repainttest::ScreenAnswer screen;
    KeptPanel<> rig ({ 0, 0, 40, 40 }, { 40, 0, 40, 40 });
    auto& window = rig.window;
    auto& panel = rig.panel;
    auto& left = rig.first;
    left.colour = juce::Colours::blue;
    const auto* kept = dynamic_cast<PanelPicture*> (panel.getCachedComponentImage());
    ASSERT_NE (kept, nullptr);

    paintWindow (window, 2.0f);

    // Another window dragged: a panel of the same size paints as usual.
    SizeSettle::moved (&window);
    SizeSettle::moved (&window);
    ASSERT_TRUE (SizeSettle::isMoving());
    rig.second.colour = juce::Colours::yellow;
    rig.second.repaint();
    EXPECT_EQ (paintWindow (window, 2.0f).getPixelAt (130, 30), juce::Colours::yellow);
    const auto paintsBefore = std::make_tuple (panel.paints, left.paints, rig.second.paints);

    // Twice as large, the second change before the size held still. Painted
    // afresh the panel's grey would show right of its parts.
    window.setSize (180, 100);
    panel.setBounds (10, 10, 160, 80);

    const auto dragged = paintWindow (window, 2.0f);
    EXPECT_EQ (std::make_tuple (panel.paints, left.paints, rig.second.paints), paintsBefore) << "nothing of the panel painted";
    EXPECT_EQ (dragged.getPixelAt (40, 40), juce::Colours::blue);
    EXPECT_EQ (dragged.getPixelAt (179, 179), juce::Colours::blue) << "the left part stretched to twice its width";
    EXPECT_EQ (dragged.getPixelAt (180, 179), juce::Colours::yellow);
    EXPECT_EQ (dragged.getPixelAt (339, 179), juce::Colours::yellow) << "to the panel's last pixel";

    // A part asking for its spot meanwhile (a meter, the stars) gets the
    // stretched picture there, and the panel stays unpainted.
    left.colour = juce::Colours::red;
    left.repaint();
    EXPECT_EQ (paintWindow (window, 2.0f).getPixelAt (40, 40), juce::Colours::blue);
    EXPECT_EQ (std::make_tuple (panel.paints, left.paints, rig.second.paints), paintsBefore);

    // Held still: painted whole at the new size, and its picture kept at it.
    SizeSettle::settled (&window);
    const auto still = paintWindow (window, 2.0f);
    EXPECT_EQ (std::make_tuple (panel.paints, left.paints), std::make_tuple (std::get<0> (paintsBefore) + 1, std::get<1> (paintsBefore) + 1));
    EXPECT_EQ (still.getPixelAt (40, 40), juce::Colours::red);
    EXPECT_EQ (still.getPixelAt (250, 100), juce::Colours::grey) << "the panel's own ground right of its parts";
    EXPECT_EQ (kept->getPicture().getBounds(), juce::Rectangle<int> (0, 0, 320, 160));
}

TEST (PanelPicture, ResizedOnceFromRestWhatItShowedStandsInStretchedUntilTheSizeHoldsStill)
{
    repainttest::ScreenAnswer screen;
    KeptPanel<> rig ({ 0, 0, 40, 40 }, { 40, 0, 40, 40 });
    auto& window = rig.window;
    auto& panel = rig.panel;
    rig.first.colour = juce::Colours::blue;
    rig.second.colour = juce::Colours::yellow;
    auto* kept = dynamic_cast<PanelPicture*> (panel.getCachedComponentImage());
    ASSERT_NE (kept, nullptr);

    paintWindow (window, 2.0f);
    ASSERT_TRUE (testpump::until ([kept] { return ! kept->getPicture().isValid(); })) << "at rest, nothing kept";

    // The parent asks just before it resizes: the panel is painted once at
    // the size it is shown, its parts where they are.
    kept->keepBeforeResize ({ 10, 10, 160, 80 });
    ASSERT_EQ (kept->getPicture().getBounds(), juce::Rectangle<int> (0, 0, 160, 80));
    {
        const juce::Image::BitmapData pixels (kept->getPicture(), juce::Image::BitmapData::readOnly);
        EXPECT_EQ (pixels.lineStride, 160 * 3) << "made for the size shown alone: the drag only stretches it";
    }

    window.setSize (180, 100);
    panel.setBounds (10, 10, 160, 80);
    rig.first.setBounds (0, 0, 80, 80); // laid out anew: painted, the right part would be grey
    rig.second.setBounds (80, 0, 80, 80);
    const auto paintsAfterKeep = std::make_tuple (panel.paints, rig.first.paints, rig.second.paints);

    EXPECT_TRUE (kept->standsInFor ({ 10, 10, 160, 80 }));
    EXPECT_FALSE (kept->standsInFor ({ 10, 10, 160, 40 })) << "another shape is painted whole";

    const auto step = paintWindow (window, 2.0f);
    EXPECT_EQ (std::make_tuple (panel.paints, rig.first.paints, rig.second.paints), paintsAfterKeep) << "nothing of the panel painted";
    EXPECT_EQ (step.getPixelAt (179, 100), juce::Colours::blue);
    EXPECT_EQ (step.getPixelAt (180, 100), juce::Colours::yellow);

    SizeSettle::settled (&window);
    paintWindow (window, 2.0f);
    EXPECT_EQ (panel.paints, std::get<0> (paintsAfterKeep) + 1) << "held still: painted whole at the new size";
    EXPECT_FALSE (kept->standsInFor ({ 10, 10, 160, 80 }));
    EXPECT_EQ (kept->getPicture().getBounds(), juce::Rectangle<int> (0, 0, 320, 160));
}

TEST (PanelPicture, ThePictureKeptForADragAtTwiceTheDesignSizeLiesOnLargePages)
{
    // Its pages first touched were most of a drag's first step on a virtual machine.
    repainttest::ScreenAnswer screen;
    juce::Component window;
    Counting panel;
    window.setSize (1000, 450);
    panel.setOpaque (true);
    panel.setBounds (10, 10, 962, 411);
    window.addAndMakeVisible (panel);
    auto* kept = new PanelPicture (panel, 100);
    panel.setCachedComponentImage (kept);

    paintWindow (window, 2.0f);
    ASSERT_TRUE (testpump::until ([kept] { return ! kept->getPicture().isValid(); }));
    kept->keepBeforeResize ({ 10, 10, 981, 419 });
    ASSERT_EQ (kept->getPicture().getBounds(), juce::Rectangle<int> (0, 0, 1924, 822));

    const auto mapping = testmappings::mappingHolding (testmappings::pixelsOf (kept->getPicture()));
    ASSERT_TRUE (mapping.found);
    EXPECT_EQ (mapping.start % (2 * 1024 * 1024), 0u);

    if (testmappings::largePagesOffered())
    {
        EXPECT_TRUE (mapping.largePagesEligible);
    }

    kept->releaseResources();
}

TEST (PanelPicture, NothingStandsInForAResizeToAnotherShapeOrAtAScaleNoWholeNumberOrUnseen)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> newBounds;
        float scale;
        bool shown;
    };

    const Case cases[] {
        { "another shape (a layout)", { 10, 10, 160, 40 }, 2.0f, true },
        { "a scale no whole number", { 10, 10, 160, 80 }, 1.5f, true },
        { "not seen", { 10, 10, 160, 80 }, 2.0f, false },
    };

    for (auto& c : cases)
    {
        repainttest::ScreenAnswer screen;
        KeptPanel<> rig ({ 0, 0, 40, 40 }, { 40, 0, 40, 40 });
        auto* kept = dynamic_cast<PanelPicture*> (rig.panel.getCachedComponentImage());
        ASSERT_NE (kept, nullptr);
        paintWindow (rig.window, c.scale);
        ASSERT_TRUE (testpump::until ([kept] { return ! kept->getPicture().isValid(); }));
        screen.shown = c.shown;

        kept->keepBeforeResize (c.newBounds);
        EXPECT_FALSE (kept->getPicture().isValid()) << c.name;
        rig.window.setSize (c.newBounds.getRight() + 10, c.newBounds.getBottom() + 10);
        rig.panel.setBounds (c.newBounds);
        const auto paints = rig.panel.paints;
        paintWindow (rig.window, c.scale);
        EXPECT_EQ (rig.panel.paints, paints + 1) << c.name << ": painted whole at the new size";
    }
}

namespace
{
    // Notes the areas a component's children ask to repaint that reach it.
    struct RepaintsReaching : public juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return asked = true; }
        bool invalidate (const juce::Rectangle<int>&) override { return asked = true; }
        void releaseResources() override {}
        bool asked = false;
    };
}

TEST (PanelPicture, ANewLookIsPaintedABandAMessageWhileTheWindowKeepsTheOldAndIsShownWholeInOnePaint)
{
    repainttest::ScreenAnswer screen;

    // At 2x a panel of 400 x 240 is three bands.
    juce::Component window;
    Counting panel, top, bottom;
    window.setSize (420, 260);
    window.setVisible (true);
    panel.setOpaque (true);
    panel.setBounds (10, 10, 400, 240);
    window.addAndMakeVisible (panel);
    top.setBounds (0, 0, 400, 100);
    bottom.setBounds (0, 140, 400, 100);
    panel.addAndMakeVisible (top);
    panel.addAndMakeVisible (bottom);
    auto* kept = new PanelPicture (panel, 100);
    panel.setCachedComponentImage (kept);
    auto* reaching = new RepaintsReaching();
    window.setCachedComponentImage (reaching);

    paintWindow (window, 2.0f);
    const auto panelPaints = panel.paints;

    // The new look: its parts ask for their repaints as they take it.
    kept->composeNextWhole();
    top.colour = juce::Colours::red;
    bottom.colour = juce::Colours::yellow;
    reaching->asked = false;
    top.repaint();
    bottom.repaint();
    EXPECT_FALSE (reaching->asked) << "the window keeps the old look";
    EXPECT_TRUE (kept->isComposing());

    ASSERT_TRUE (testpump::until ([kept] { return kept->isComposed(); }));
    EXPECT_EQ (panel.paints - panelPaints, 3) << "a band a message";
    EXPECT_TRUE (reaching->asked) << "the one repaint that shows it";

    // Asked for after its band was painted: painted again before it shows.
    bottom.colour = juce::Colours::green;
    bottom.repaint();
    const auto topPaints = top.paints;
    const auto shown = paintWindow (window, 2.0f);
    EXPECT_EQ (shown.getPixelAt (100, 100), juce::Colours::red);
    EXPECT_EQ (shown.getPixelAt (100, 400), juce::Colours::green);
    EXPECT_EQ (shown.getPixelAt (100, 260), juce::Colours::grey);
    EXPECT_EQ (top.paints, topPaints) << "copied, not painted again";
    EXPECT_FALSE (kept->isComposing());

    reaching->asked = false;
    top.repaint();
    EXPECT_TRUE (reaching->asked) << "repaints reach the window again";

    // Where nothing can be kept the next whole paint goes straight to the window.
    paintWindow (window, 1.5f);
    kept->composeNextWhole();
    EXPECT_FALSE (kept->isComposing());
    top.colour = juce::Colours::blue;
    EXPECT_EQ (paintWindow (window, 1.5f).getPixelAt (60, 60), juce::Colours::blue);
}

TEST (PanelPicture, ARepaintAskedWhileItsPictureIsPaintedIsPaintedByTheNextPaint)
{
    repainttest::ScreenAnswer screen;
    KeptPanel<Bringing> rig ({ 0, 0, 40, 40 }, { 40, 0, 40, 40 });
    auto& window = rig.window;
    auto& left = rig.first;
    auto& right = rig.second;
    right.colour = juce::Colours::green;
    left.other = &right;

    paintWindow (window, 2.0f);

    // Only the left part is drawn into the picture; its paint has the right
    // part change and ask for its repaint.
    left.bringOther = true;
    left.repaint();
    paintWindow (window, 2.0f);
    ASSERT_EQ (right.colour, juce::Colours::yellow);

    const auto next = paintWindow (window, 2.0f);
    EXPECT_EQ (next.getPixelAt (130, 30), juce::Colours::yellow) << "the right part's repaint was not lost";
}
