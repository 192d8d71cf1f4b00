#include "look/MToggleButton.h"

MToggleButton::MToggleButton() = default;

MToggleButton::~MToggleButton() = default;

bool MToggleButton::hitTest (int x, int y)
{
    // A switch faded out entirely is not there for the user: it must not take clicks.
    if (getAlpha() <= 0.0f)
        return false;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto px = (float) x;
    const auto py = (float) y;

    const float left = hitArea.getX() * w;

    if (px < left)
        return false;

    const float top = hitArea.getY() * h;

    if (py < top)
        return false;

    const float right = left + hitArea.getWidth() * w;

    if (px >= right)
        return false;

    const float bottom = top + hitArea.getHeight() * h;
    return py < bottom;
}

void MToggleButton::paint (juce::Graphics& g)
{
    juce::ToggleButton::paint (g);
}
