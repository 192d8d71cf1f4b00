/*
 * Tests a fading overlay by calling its timer callback directly instead of waiting on the message
 * loop. They check that alpha steps up in tenths, holds, then steps down, and that each end
 * callback fires once per cycle. They also check that a callback may delete the component, that it
 * paints black at its alpha, and that clicks pass through it.
 */
#include <gtest/gtest.h>

#include "editor/TransitionComponent.h"

#include <vector>

namespace
{
    // Runs one whole fade by calling the running timer's callback, as the
    // message loop would, and records the alpha after every tick.
    std::vector<float> runCycle (TransitionComponent& fade)
    {
        std::vector<float> alphas;
        fade.startTimer (TransitionComponent::fadeInTimer, 5);

        // A full cycle takes 21 ticks, so the 100-tick limit only stops a cycle whose timers never
        // stop.
        for (int tick = 0; tick < 100; ++tick)
        {
            int running = -1;

            // If more than one timer runs, the highest id wins, because each later match
            // overwrites the earlier one.
            for (int id : { 0, 1, 2 })
                if (fade.isTimerRunning (id))
                    running = id;

            // When no timer is running, the cycle has ended.
            if (running < 0)
                break;

            fade.timerCallback (running);
            alphas.push_back (fade.alpha);
        }

        return alphas;
    }

    juce::Colour pixelAfterPaint (TransitionComponent& fade)
    {
        // The image is filled white before painting, so the pixel shows how much black the
        // component laid over white.
        juce::Image image (juce::Image::ARGB, 20, 20, true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colours::white);
            fade.paintEntireComponent (g, false);
        }
        return image.getPixelAt (10, 10);
    }
}

TEST (TransitionComponent, FadesInHoldsAndFadesOutCallingEachCallbackOnce)
{
    TransitionComponent fade;
    fade.setBounds (0, 0, 20, 20);

    int fadedIn = 0, fadedOut = 0;
    std::vector<float> alphaAtFadedIn;
    fade.onFadedIn = [&] { ++fadedIn; alphaAtFadedIn.push_back (fade.alpha); };
    fade.onFadedOut = [&] { ++fadedOut; };

    const auto alphas = runCycle (fade);

    // The 21 ticks are 10 fade-in ticks, 1 hold tick and 10 fade-out ticks.
    ASSERT_EQ (alphas.size(), 21u);

    for (size_t i = 0; i < 10; ++i)
        EXPECT_NEAR (alphas[i], 0.1f * (float) (i + 1), 1.0e-5f) << "fade-in tick " << i;

    // This exact comparison requires alpha to land on 1.0 itself, not merely within the tolerance
    // used above.
    EXPECT_EQ (alphas[9], 1.0f);
    EXPECT_EQ (alphas[10], 1.0f); // the hold

    for (size_t i = 11; i < 21; ++i)
        EXPECT_NEAR (alphas[i], 1.0f - 0.1f * (float) (i - 10), 1.0e-5f) << "fade-out tick " << i;

    EXPECT_EQ (alphas[20], 0.0f);
    EXPECT_EQ (fadedIn, 1);
    // onFadedIn fires only after alpha has reached full.
    EXPECT_EQ (alphaAtFadedIn, std::vector<float> { 1.0f });
    EXPECT_EQ (fadedOut, 1);

    // Starting again runs the whole cycle again.
    EXPECT_EQ (runCycle (fade).size(), 21u);
    EXPECT_EQ (fadedIn, 2);
    EXPECT_EQ (fadedOut, 2);
}

TEST (TransitionComponent, CompletesWithoutCallbacksAndSurvivesBeingDeletedByOne)
{
    TransitionComponent fade;
    EXPECT_EQ (runCycle (fade).size(), 21u);
    EXPECT_EQ (fade.alpha, 0.0f);

    auto owned = std::make_unique<TransitionComponent>();
    // The callback destroys the component inside its own timerCallback, so the callback must not
    // touch the object after calling onFadedIn.
    owned->onFadedIn = [&] { owned.reset(); };
    owned->startTimer (TransitionComponent::holdTimer, 5);
    owned->timerCallback (TransitionComponent::holdTimer);
    EXPECT_EQ (owned, nullptr);
}

TEST (TransitionComponent, PaintsBlackAtItsAlphaAndNothingAtZero)
{
    TransitionComponent fade;
    fade.setBounds (0, 0, 20, 20);

    EXPECT_EQ (pixelAfterPaint (fade), juce::Colours::white);

    fade.alpha = 0.5f;
    // Half-opaque black over white leaves about 255 × 0.5 = 127 in each channel.
    EXPECT_NEAR (pixelAfterPaint (fade).getRed(), 127, 1);

    fade.alpha = 1.0f;
    EXPECT_EQ (pixelAfterPaint (fade), juce::Colours::black);

    // A negative alpha paints nothing, the same as zero.
    fade.alpha = -0.25f;
    EXPECT_EQ (pixelAfterPaint (fade), juce::Colours::white);
}

TEST (TransitionComponent, ClicksReachTheComponentBelow)
{
    juce::Component parent, below;
    TransitionComponent fade;
    parent.setBounds (0, 0, 100, 100);
    parent.setVisible (true);
    below.setBounds (0, 0, 100, 100);
    fade.setBounds (0, 0, 100, 100);
    parent.addAndMakeVisible (below);
    parent.addAndMakeVisible (fade);
    fade.alpha = 0.6f;

    // Even at 0.6 alpha, the hit test at the centre returns the component below, so the overlay
    // never takes the click.
    EXPECT_EQ (parent.getComponentAt (50, 50), &below);
}
