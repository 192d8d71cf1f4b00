#include "editor/SliderLAF.h"

namespace LAFs
{
    namespace
    {
        // Picture numbers of each type: strip, lit strip and detent picture, dark
        // and bright (one number for both where the picture is shared), and the
        // frames of the strip. A type missing here has no strip.
        struct TypeRow
        {
            int type;
            int dark, bright;
            int litDark, litBright;
            int detentDark, detentBright;
            int frames;
        };

        constexpr TypeRow typeTable[] = {
            { 10, 84, 84, 0, 0, 0, 0, 3 },
            { 14, 95, 95, 0, 0, 0, 0, 121 },
            { 15, 100, 100, 0, 0, 0, 0, 121 },
            { 16, 28, 99, 27, 97, 0, 0, 101 },
            { 17, 45, 136, 44, 134, 0, 0, 101 },
            { 18, 37, 121, 0, 0, 0, 0, 141 },
            { 19, 36, 120, 0, 0, 0, 0, 7 },
            { 20, 31, 112, 0, 0, 30, 113, 121 },
            { 21, 33, 114, 0, 0, 32, 115, 121 },
            { 22, 35, 116, 0, 0, 34, 117, 81 },
            { 23, 21, 107, 0, 0, 0, 0, 121 },
            { 24, 19, 76, 17, 75, 0, 0, 61 },
            { 25, 24, 108, 0, 0, 23, 109, 121 },
            { 26, 29, 110, 0, 0, 26, 111, 121 },
            { 27, 43, 133, 0, 0, 0, 0, 101 },
            { 28, 41, 131, 0, 0, 0, 0, 5 },
            { 29, 40, 130, 0, 0, 0, 0, 101 },
            { 30, 46, 137, 0, 0, 0, 0, 10 },
            { 31, 82, 82, 0, 0, 0, 0, 3 },
            { 32, 20, 78, 0, 0, 0, 0, 2 },
            { 33, 94, 94, 0, 0, 0, 0, 3 },
            { 34, 96, 96, 0, 0, 0, 0, 121 },
            { 35, 12, 67, 0, 0, 11, 66, 121 },
            { 36, 6, 61, 0, 0, 5, 60, 121 },
            { 38, 10, 65, 0, 0, 9, 64, 121 },
            { 39, 8, 63, 0, 0, 7, 62, 121 },
        };

        const TypeRow* rowOf (int type)
        {
            for (auto& row : typeTable)
                if (row.type == type)
                    return &row;

            return nullptr;
        }
    }

    SliderLAF::SliderLAF (SliderTypes type, bool isStepped, bool hasInlineValue)
        : sliderType (type),
          stepped (isStepped),
          inlineValue (hasInlineValue ? 1 : 0)
    {
        setupLAF (type);
    }

    SliderLAF::~SliderLAF()
    {
        stopTimer (fadeInTimer);
        stopTimer (fadeOutTimer);
        stopTimer (hideTimer);

        // Owners destroy the slider first; should one get the order wrong, the
        // slider must not keep calling a look that is gone.
        if (auto* slider = attachedSlider.getComponent())
        {
            slider->removeListener (this);
            slider->removeMouseListener (this);
            slider->removeKeyListener (this);
            slider->onDragStart = nullptr;

            if (&slider->getLookAndFeel() == this)
                slider->setLookAndFeel (nullptr);
        }
    }

    void SliderLAF::setupLAF (SliderTypes type)
    {
        const auto* row = rowOf (type);

        if (row == nullptr)
        {
            frames.setImage (0);
            litNumber = 0;
            return;
        }

        const auto bright = theme == 1;
        litNumber = bright ? row->litBright : row->litDark;
        const auto strip = litStrip == 1 && litNumber != 0 ? litNumber : (bright ? row->bright : row->dark);

        frameCount = (float) row->frames;
        frames.setImage (strip, row->frames);

        if (type == osType)
            numSteps = stepped ? 2 : 3;
        else if (type == meterMode)
            numSteps = 2;

        if (row->detentDark != 0)
            detentImage.setImage (bright ? row->detentBright : row->detentDark);
        else if (type == scHpf)
            detentImage.setImage (0);
    }

    int SliderLAF::getStripNumber() const noexcept
    {
        return frames.getImageNumber();
    }

    void SliderLAF::switchOffValueLabel()
    {
        showValueLabel = false;

        if (auto* slider = attachedSlider.getComponent(); slider != nullptr && sliderType != stepTwin)
            slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 1, 1);
    }

    void SliderLAF::prepareLitStrip()
    {
        // Holds the lit strip while the step switch is on, so the frames each
        // flash after a change decodes stay for the next one; lets it go when
        // the switch is off. Nothing is decoded before a flash shows it.
        litFrames.setImage (stepModeFlag != 0 ? litNumber : 0);
        litFrames.hold();
    }
}
