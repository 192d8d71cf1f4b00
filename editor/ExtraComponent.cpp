#include "editor/ExtraComponent.h"

#include "editor/MeterScale.h"
#include "look/NearestStretch.h"
#include "look/ScreenPresence.h"
#include "look/VisibleTiles.h"

#include <cmath>

ExtraComponent::ExtraComponent (std::function<float()> sourceToUse)
    : source (std::move (sourceToUse))
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
    frames.setImage (FilmStrip::numberFor (artwork::Picture::animation, 0), (int) frameCount);
    startTimer (0, tickMilliseconds);
}

ExtraComponent::~ExtraComponent() = default;

void ExtraComponent::timerCallback (int)
{
    if (mode == loopingMode)
    {
        progress += 0.005f;

        if (progress > 1.0f)
            progress = 0.0f;

        showFrame (currentFrame());
        return;
    }

    if (! source)
        return;

    const auto value = meters::clampReading (source(), 0.0f, 1.0f);

    if (value == progress)
        return;

    progress = value;
    showFrame (currentFrame());
}

juce::Rectangle<int> ExtraComponent::pixelSizeAt (float scale) const
{
    return FilmStrip::pixelAreaOf (getLocalBounds().toFloat(), scale).withZeroOrigin();
}

void ExtraComponent::useSize (juce::Rectangle<int> pixelSize)
{
    if (! frames.isValid() || pixelSize.isEmpty())
    {
        release();
        return;
    }

    if (made != nullptr && made->getPixelSize() == pixelSize)
        return;

    // What is on screen stands in for the new size; the frames of the old
    // size are let go before any of the new ones are made.
    if (canvas.isValid() && canvasFrame >= 0)
    {
        standIn = canvas;
        standInStretched = {};
    }

    made.reset();
    canvas = {};
    canvasFrame = -1;
    visibleFrame = -1;
    requestedFrame = -1;

    // Dragged through sizes: the stand-in stays until the size holds still.
    if (standIn.isValid() && SizeSettle::isMoving())
    {
        SizeSettle::waitFor (*this);
        return;
    }

    made = PictureStore::getInstance()->animation (frames.getImageNumber(), frames.getNumFrames(),
                                                   pixelSize, juce::jmax (0, currentFrame()));
}

void ExtraComponent::prepareFor (float scale)
{
    if (! isVisible() || getWidth() <= 0 || getHeight() <= 0)
        return;

    // The ticks follow the scale the frames were last asked for at: going
    // back to that of the stars' own last paint would throw these away, and
    // the next paint at this scale would throw away the tick's.
    paintScale = scale;
    useSize (pixelSizeAt (scale));
}

void ExtraComponent::joinLookChange (float scale)
{
    if (isVisible() || getWidth() <= 0 || getHeight() <= 0 || ! LookChange::isPending())
        return;

    useSize (pixelSizeAt (scale));

    if (made == nullptr || made->isMade (juce::jmax (0, currentFrame())) || made->hasFailed())
        return;

    waitInLookChange();
}

void ExtraComponent::waitInLookChange()
{
    if (waitingInChange)
        return;

    waitingInChange = true;
    LookChange::join (*this);
    LookChange::waitFor (*this);
}

void ExtraComponent::release()
{
    made.reset();
    canvas = {};
    canvasFrame = -1;
    visibleFrame = -1;
    visible.clear();
    standIn = {};
    standInStretched = {};
    waitingInChange = false;
    LookChange::leave (*this);
    SizeSettle::leave (*this);
}

void ExtraComponent::lookChanged()
{
    waitingInChange = false;
    repaint();
}

void ExtraComponent::sizeSettled()
{
    repaint();
}

void ExtraComponent::showFrame (int frame)
{
    // Hidden, it only waits for its first frame of a new look.
    if (! isVisible())
    {
        if (waitingInChange && made != nullptr && (made->isMade (frame) || made->hasFailed()))
        {
            waitingInChange = false;
            LookChange::arrived (*this);
        }

        return;
    }

    if (frame == requestedFrame || frame < 0 || ! ScreenPresence::isOnScreen (*this))
        return;

    // The size of the last paint; before one, the display's scale as far as
    // the component can tell, so the frames are being made by the first paint.
    const auto scale = paintScale > 0.0f ? paintScale
                                         : (float) juce::Component::getApproximateScaleFactorForComponent (this);
    useSize (pixelSizeAt (scale));

    if (made == nullptr)
        return;

    if (! canvas.isValid())
    {
        // Drawn whole once its frame is made; until then what stands in stays.
        // Frames that cannot be made hold up no change of look.
        if (! made->isMade (frame) && ! made->hasFailed())
            return;

        requestedFrame = frame;

        if (waitingInChange && LookChange::isMember (*this))
            LookChange::arrived (*this);
        else
            repaint();

        return;
    }

    // A frame not made yet is shown on a later tick.
    juce::RectangleList<int> changed;

    if (! made->bringTo (canvas, canvasFrame, frame, changed))
        return;

    requestedFrame = frame;
    repaintChanged (changed, scale);
}

void ExtraComponent::repaintChanged (const juce::RectangleList<int>& changed, float scale)
{
    const auto inverse = 1.0f / scale;

    for (auto area : changed)
        repaint (area.toFloat()
                     .transformedBy (juce::AffineTransform::scale (inverse))
                     .getSmallestIntegerContainer()
                     .expanded (1));
}

int ExtraComponent::currentFrame() const
{
    return meters::frameFor (progress, (int) frameCount);
}

void ExtraComponent::paint (juce::Graphics& g)
{
    const auto frame = currentFrame();

    if (frame < 0 || getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    paintScale = scale;
    const auto size = pixelSizeAt (scale);
    useSize (size);

    if (made == nullptr)
    {
        if (standIn.isValid())
            drawStandIn (g, size, scale);

        return;
    }

    const auto inChange = waitingInChange && LookChange::isMember (*this);

    if (! inChange && made->isMade (frame))
    {
        juce::RectangleList<int> changed;
        const auto before = canvasFrame;

        // What changed outside this paint's area is drawn by the next: only
        // that, as the frames' own steps do (a panel painted a band at a time
        // meets the stars at another frame in each band).
        if (made->bringTo (canvas, canvasFrame, frame, changed) && before >= 0 && before != frame)
            repaintChanged (changed, scale);

        if (canvas.isValid() && canvasFrame >= 0)
        {
            standIn = {};
            standInStretched = {};
            drawCanvas (g, size, scale);
            return;
        }
    }

    if (! standIn.isValid())
    {
        if (LookChange::isPending())
        {
            // Part of a new look: shown with the rest of it once made.
            waitInLookChange();
            return;
        }

        // Nothing was shown before: this paint makes the frame it shows, so
        // that the window's first paint is whole; the worker's frames replace it.
        standIn = PictureStore::getInstance()->makeNow (frames.getImageNumber(), frame, size);
        standInStretched = {};

        if (! standIn.isValid())
            return;
    }

    drawStandIn (g, size, scale);
}

void ExtraComponent::drawCanvas (juce::Graphics& g, juce::Rectangle<int> size, float scale)
{
    // A paint of all of the stars (the panel painted whole: a drag's first
    // step, a new look) blends only the tiles where a star shows: the ground
    // between them is clear, and the renderer would blend each of its pixels,
    // a large share of such a paint at a display scale of 2. At a whole scale
    // only, where the canvas is copied pixel for pixel. The steps' repaints
    // of spots scan nothing: their clip may span the stars (spots far apart)
    // but misses most of a grid of points across them.
    const auto whole = (int) scale;
    bool spansAll = (float) whole == scale && whole >= 1;

    for (int i = 0; i < 9 && spansAll; ++i)
        spansAll = g.clipRegionIntersects ({ getWidth() * (1 + 2 * (i % 3)) / 6, getHeight() * (1 + 2 * (i / 3)) / 6, 1, 1 });

    if (! spansAll)
    {
        FilmStrip::drawPixels (g, canvas, size, scale);
        return;
    }

    if (visibleFrame != canvasFrame || visibleSize != size)
    {
        visible.clear();

        // In points, each tile's pixels all inside.
        for (auto tile : visibletiles::of (canvas, visibleTilePoints * whole))
            visible.addWithoutMerging ((tile + size.getPosition()).toFloat().transformedBy (juce::AffineTransform::scale (1.0f / (float) whole)).getSmallestIntegerContainer());

        visibleFrame = canvasFrame;
        visibleSize = size;
    }

    if (visible.isEmpty())
        return;

    juce::Graphics::ScopedSaveState state (g);

    if (g.reduceClipRegion (visible))
        FilmStrip::drawPixels (g, canvas, size, scale);
}

void ExtraComponent::drawStandIn (juce::Graphics& g, juce::Rectangle<int> size, float scale)
{
    if (standIn.getBounds() == size)
    {
        FilmStrip::drawPixels (g, standIn, size, scale);
        return;
    }

    // Stretched once per size and copied from then on: while the window is
    // dragged every step repaints the stars whole, and the renderer's own
    // scaled drawing costs several times a copy.
    if (standInStretched.getBounds() != size)
        standInStretched = neareststretch::stretched (standIn, size);

    FilmStrip::drawPixels (g, standInStretched, size, scale);
}

void ExtraComponent::visibilityChanged()
{
    if (! isVisible())
    {
        release();
        frames.release();
    }

    // Whatever was shown before, the next frame is painted whole.
    requestedFrame = -1;
}
