#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "look/ScreenPresence.h"

#include <vector>

/** Notes every area that a component, or anything inside it, asks to repaint,
    in the component's own coordinates, while the recorder lives. It makes the
    component visible, so that repaints from inside reach it; painting it draws
    as without the recorder.
*/
class RepaintRecorder
{
public:
    explicit RepaintRecorder (juce::Component& c)
        : component (c)
    {
        component.setVisible (true);
        component.setCachedComponentImage (new Hook (*this));
    }

    ~RepaintRecorder()
    {
        component.setCachedComponentImage (nullptr);
    }

    void clear() { areas.clear(); }
    bool isEmpty() const { return areas.empty(); }

    /** Everything asked for since the last clear, as one list. */
    juce::RectangleList<int> all() const
    {
        juce::RectangleList<int> list;

        for (auto& a : areas)
            list.add (a);

        return list;
    }

    /** Clears, runs the action and tells what it asked to repaint. */
    template <typename Action>
    juce::RectangleList<int> during (Action&& action)
    {
        clear();
        action();
        return all();
    }

    std::vector<juce::Rectangle<int>> areas;

private:
    struct Hook : public juce::CachedComponentImage
    {
        explicit Hook (RepaintRecorder& r) : recorder (r) {}

        void paint (juce::Graphics& g) override { recorder.component.paintEntireComponent (g, false); }

        bool invalidateAll() override
        {
            recorder.areas.push_back (recorder.component.getLocalBounds());
            return true;
        }

        bool invalidate (const juce::Rectangle<int>& area) override
        {
            recorder.areas.push_back (area);
            return true;
        }

        void releaseResources() override {}

        RepaintRecorder& recorder;
    };

    juce::Component& component;

    JUCE_DECLARE_NON_COPYABLE (RepaintRecorder)
};

namespace repainttest
{
    /** Whether the editor's window counts as on screen, as the test says. */
    struct ScreenAnswer
    {
        ScreenAnswer()
        {
            ScreenPresence::setAnswerForTesting ([this] (const juce::Component&) {
                ++asked;
                return shown;
            });
        }
        ~ScreenAnswer() { ScreenPresence::setAnswerForTesting ({}); }

        bool shown = true;
        // Each question is a round trip to the window system in the product.
        int asked = 0;
    };

    /** Draws the component and its children as the screen would. */
    inline juce::Image paint (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, false);
        return image;
    }

    /** The pixels that differ between two drawings and lie outside the list. */
    inline int changesOutside (const juce::Image& before, const juce::Image& after, const juce::RectangleList<int>& repainted)
    {
        int misses = 0;

        for (int y = 0; y < after.getHeight(); ++y)
            for (int x = 0; x < after.getWidth(); ++x)
                if (before.getPixelAt (x, y) != after.getPixelAt (x, y) && ! repainted.containsPoint ({ x, y }))
                    ++misses;

        return misses;
    }
}
