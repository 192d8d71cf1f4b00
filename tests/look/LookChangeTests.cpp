/*
 * Tests how a theme change is held back. Between LookChange::begin and end, FilmStrip controls
 * given new images keep drawing their old frames. The new frames appear together only once every
 * strip's frame has been prepared off the message thread. A strip that is hidden, destroyed or
 * drawn at another size must not block that. Each local Control owns a component and a strip. It
 * paints frame 2 into a square canvas and samples its centre.
 */
#include <gtest/gtest.h>

#include "look/FilmStrip.h"
#include "look/LookChange.h"
#include "support/PictureSeam.h"
#include "support/RepaintRecorder.h"

namespace
{
    // A control showing one frame of a strip, painted on demand.
    struct Control
    {
        explicit Control (juce::Component& parent, int number, int x)
            : strip (number)
        {
            component.setBounds (x, 0, 69, 69);
            parent.addAndMakeVisible (component);
            // Ties the strip to its component; the first test later expects that component's
            // bounds among the repainted areas when the change completes.
            strip.setOwner (&component);
        }

        juce::Colour paint (int side = 69)
        {
            juce::Image canvas (juce::Image::ARGB, side, side, true);
            juce::Graphics g (canvas);
            strip.drawFrame (g, 2, canvas.getBounds().toFloat());
            // The centre pixel stands for the frame, compared against PictureSeam::colourOf for an
            // image number and frame.
            return canvas.getPixelAt (side / 2, side / 2);
        }

        juce::Component component;
        FilmStrip strip;
    };
}

TEST (LookChange, TheOldLookStaysUntilEveryPictureOfTheNewOneIsMadeThenAllShowTogether)
{
    PictureSeam seam;
    juce::Component panel;
    panel.setSize (200, 69);
    Control a (panel, 33, 0), b (panel, 35, 100);
    RepaintRecorder recorder (panel);

    EXPECT_EQ (a.paint(), PictureSeam::colourOf (33, 2));
    EXPECT_EQ (b.paint(), PictureSeam::colourOf (35, 2));
    // Counts taken now so later checks measure only what the change adds: two decodes, none of
    // them inside a paint.
    const auto decodes = seam.totalDecodes();
    const auto inPaints = PictureSeam::decodesOnMessageThread();

    // The other theme: both name new pictures; a paints, and its frame is made.
    LookChange::begin();
    a.strip.setImage (114);
    b.strip.setImage (116);
    EXPECT_EQ (a.paint(), PictureSeam::colourOf (33, 2));
    ASSERT_TRUE (PictureSeam::waitForPrepared());
    // Even with a's new frame ready, the old one shows, because b's is not.
    EXPECT_EQ (a.paint(), PictureSeam::colourOf (33, 2)) << "its frame is there, the rest of the look is not";

    // b paints, the panel's part ends: b's frame is still being made.
    EXPECT_EQ (b.paint(), PictureSeam::colourOf (35, 2));
    LookChange::end();
    // end does not finish the change while b's frame is still being made.
    EXPECT_TRUE (LookChange::isPending());
    EXPECT_EQ (PictureSeam::decodesOnMessageThread(), inPaints) << "nothing decoded in a paint";

    // Cleared so the recorder holds only the repaints that show the finished change.
    recorder.clear();
    ASSERT_TRUE (PictureSeam::waitForPrepared());
    EXPECT_FALSE (LookChange::isPending());
    EXPECT_TRUE (recorder.all().containsRectangle (a.component.getBounds()));
    EXPECT_TRUE (recorder.all().containsRectangle (b.component.getBounds()));
    EXPECT_EQ (a.paint(), PictureSeam::colourOf (114, 2));
    EXPECT_EQ (b.paint(), PictureSeam::colourOf (116, 2));
    // One decode for each of the two new images.
    EXPECT_EQ (seam.totalDecodes(), decodes + 2);
}

TEST (LookChange, AStripLetGoOfOrDestroyedDoesNotHoldUpTheRest)
{
    PictureSeam seam;
    juce::Component panel;
    panel.setSize (200, 69);
    Control a (panel, 33, 0);
    auto b = std::make_unique<Control> (panel, 35, 100);
    a.paint();
    b->paint();

    LookChange::begin();
    a.strip.setImage (114);
    b->strip.setImage (116);
    a.paint();
    b->paint();
    LookChange::end();

    // Hiding lets go of b's pictures, then b is destroyed; the change must still complete for a.
    b->component.setVisible (false); // lets go of its pictures
    b.reset();
    ASSERT_TRUE (PictureSeam::waitForPrepared());
    EXPECT_FALSE (LookChange::isPending());
    EXPECT_EQ (a.paint(), PictureSeam::colourOf (114, 2));
}

TEST (LookChange, AStripDrawnAtANewSizeBeforeItsFrameArrivesDoesNotHoldUpTheChange)
{
    // The layout switch resizes the controls while their new frames are made:
    // the frame of the size left still ends that wait.
    PictureSeam seam;
    juce::Component panel;
    panel.setSize (200, 69);
    Control a (panel, 33, 0);
    a.paint();

    LookChange::begin();
    a.strip.setImage (114);
    a.paint();
    // A paint at 50 x 50 asks for a frame at a new size after the 69 x 69 one was requested.
    a.paint (50);
    LookChange::end();

    ASSERT_TRUE (PictureSeam::waitForPrepared());
    EXPECT_FALSE (LookChange::isPending());
    EXPECT_EQ (a.paint (50), PictureSeam::colourOf (114, 2));
}
