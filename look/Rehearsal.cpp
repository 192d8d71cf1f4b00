/*
 * Runs a component's whole paint, children included, through a graphics context that fills
 * nothing. It still tracks transforms, clip and font in a stack of states, as a real renderer
 * would, so paint code that reads them back behaves as in a real paint. isRehearsal lets a paint
 * tell it is running inside such a context.
 */
#include "look/Rehearsal.h"

#include <cmath>
#include <vector>

namespace
{
    // A context that keeps the transform, the clip and the font as the
    // software renderer does (paints read them back) and draws nothing.
    class NothingDrawn : public juce::LowLevelGraphicsContext
    {
    public:
        NothingDrawn (juce::Rectangle<int> area, float scale)
        {
            // The base state maps logical units to pixels by the scale, with the clip as the whole
            // area in pixels.
            states.push_back ({ juce::AffineTransform::scale (scale), area.toFloat() * scale, {} });
        }

        bool isVectorDevice() const override { return false; }

        void setOrigin (juce::Point<int> o) override { addTransform (juce::AffineTransform::translation ((float) o.x, (float) o.y)); }
        // The new transform is applied before the existing one, so nested origins compose as they
        // do in real drawing.
        void addTransform (const juce::AffineTransform& t) override { top().transform = t.followedBy (top().transform); }

        float getPhysicalPixelScaleFactor() override
        {
            // For a uniform scale of 2, the determinant is 4 and the result is 2.
            return std::sqrt (std::abs (top().transform.getDeterminant()));
        }

        bool clipToRectangle (const juce::Rectangle<int>& r) override
        {
            // The rectangle is mapped to pixels. Under rotation, its bounding box is used, so the
            // clip can only be larger than the real one.
            top().clip = top().clip.getIntersection (r.toFloat().transformedBy (top().transform));
            return ! isClipEmpty();
        }

        bool clipToRectangleList (const juce::RectangleList<int>& list) override
        {
            // The list's bounds can be larger than its rectangles, which again only widens the
            // clip.
            return clipToRectangle (list.getBounds());
        }

        // What a paint leaves out may be too much to track as a rectangle; a
        // rehearsal that runs a few paints more asks for nothing it would not show.
        void excludeClipRectangle (const juce::Rectangle<int>&) override {}
        void clipToPath (const juce::Path& path, const juce::AffineTransform& t) override
        {
            top().clip = top().clip.getIntersection (path.getBoundsTransformed (t.followedBy (top().transform)));
        }
        void clipToImageAlpha (const juce::Image& image, const juce::AffineTransform& t) override
        {
            top().clip = top().clip.getIntersection (image.getBounds().toFloat().transformedBy (t.followedBy (top().transform)));
        }

        bool clipRegionIntersects (const juce::Rectangle<int>& r) override
        {
            return top().clip.intersects (r.toFloat().transformedBy (top().transform));
        }

        juce::Rectangle<int> getClipBounds() const override
        {
            const auto& s = states.back();
            // Maps the pixel clip back to logical units, rounding outward. For example, 201 pixels
            // at scale 2 give 100.5, which becomes a width of 101.
            return s.clip.transformedBy (s.transform.inverted()).getSmallestIntegerContainer();
        }

        bool isClipEmpty() const override { return states.back().clip.isEmpty(); }

        void saveState() override { states.push_back (top()); }

        void restoreState() override
        {
            // The base state is never popped, so an unbalanced restore still leaves a valid top.
            if (states.size() > 1)
                states.pop_back();
        }

        // A layer only needs to behave as a save and restore pair here.
        void beginTransparencyLayer (float) override { saveState(); }
        void endTransparencyLayer() override { restoreState(); }

        void setFill (const juce::FillType&) override {}
        void setOpacity (float) override {}
        void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}
        void fillRect (const juce::Rectangle<int>&, bool) override {}
        void fillRect (const juce::Rectangle<float>&) override {}
        void fillRectList (const juce::RectangleList<float>&) override {}
        void fillPath (const juce::Path&, const juce::AffineTransform&) override {}
        void drawImage (const juce::Image&, const juce::AffineTransform&) override {}
        void drawLine (const juce::Line<float>&) override {}
        void setFont (const juce::Font& f) override { top().font = f; }
        const juce::Font& getFont() override { return top().font; }
        void drawGlyph (int, const juce::AffineTransform&) override {}
        // Returning true tells Graphics the text was handled, so no layout work follows.
        bool drawTextLayout (const juce::AttributedString&, const juce::Rectangle<float>&) override { return true; }

    private:
        struct State
        {
            juce::AffineTransform transform;
            juce::Rectangle<float> clip; // in pixels
            juce::Font font;
        };

        State& top() { return states.back(); }

        std::vector<State> states;
    };
}

void Rehearsal::paint (juce::Component& component, float scale)
{
    // The negated comparison also rejects a NaN scale.
    if (component.getLocalBounds().isEmpty() || ! (scale > 0.0f))
        return;

    NothingDrawn context (component.getLocalBounds(), scale);
    juce::Graphics g (context);
    component.paintEntireComponent (g, true);
}

bool Rehearsal::isRehearsal (juce::Graphics& g)
{
    // Only contexts created by paint above match, so a real renderer always gives false.
    return dynamic_cast<NothingDrawn*> (&g.getInternalContext()) != nullptr;
}
