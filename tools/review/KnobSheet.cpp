// Knob review sheets: every knob look in both themes at 1x and 2x, at its
// minimum, middle and maximum with the value box shown, at its detent, lit,
// each stepped switch in each position, and the hit shapes as masks:
// build/review/knobs-<theme>-<group>-<scale>.png and knobs-hitshapes-<theme>.png.

#include "ReviewSheet.h"

#include "editor/MSlider.h"
#include "PictureSeam.h"
#include "editor/SliderLAF.h"

#include <memory>
#include <vector>

namespace
{
    using LAFs::SliderLAF;
    using Type = SliderLAF::SliderTypes;

    // A control as the panel sizes it, in design units (the sheet is as wide as the panel).
    struct Control
    {
        // Text drawn before each state's caption, such as "Attack: min".
        const char* name;
        // The slider type the look is built with, and the type statesOf checks for the detent
        // value and the lit state.
        Type type;
        // The type passed to setupLAF; it differs from the type only for the compact entries, such
        // as TX IN built as txIn but set up with txInCompact.
        Type pictures;
        // The slider's bounds in design units; the sheet wraps its cells against the 962-unit
        // panel width.
        float width, height;
        // The slider's range; for stepped controls only maximum counts, giving one state per whole
        // number from 0 up to it.
        double minimum, maximum;
        // stepped gives a step of 1.0 and one cell per position, inlineValue goes to the look's
        // constructor, and a false valueBox switches the value label off, as for Knee and Ratio.
        bool stepped = false, inlineValue = false, valueBox = true;
        // Zero means the image is as wide as the slider; any other value also turns on the look's
        // centredFrame.
        float imageWidth = 0.0f;
        // Where the image centre falls, as a fraction of the bounds: Out at 69 x 45 with { 0.5,
        // 0.3 } centres it at (34.5, 13.5).
        juce::Point<float> centre { 0.5f, 0.5f };
    };

    // One sheet image per group, per theme and per scale.
    struct Group
    {
        const char* name;
        // Laid out in this order, each control starting on a new row.
        std::vector<Control> controls;
    };

    // shapedKnobs indexes into these vectors by position, so reordering the controls changes which
    // knobs get which hit shapes.
    const std::vector<Group>& groups()
    {
        // Aggregate initialisation fills the fields in order and leaves the rest at their
        // defaults; Knee's three trailing falses mean not stepped, no inline value and no value
        // box.
        static const std::vector<Group> all {
            { "tall",
              { { "Attack", SliderLAF::attack, SliderLAF::attack, 76, 201.5f, 0.1, 80 },
                { "Release", SliderLAF::release, SliderLAF::release, 76, 201.5f, 10, 2000 },
                { "PSI", SliderLAF::psi, SliderLAF::psi, 76, 201.5f, 0, 100 },
                { "Knee", SliderLAF::knee, SliderLAF::knee, 76, 201.5f, 0, 4, false, false, false } } },
            { "round",
              { { "Threshold", SliderLAF::threshold, SliderLAF::threshold, 112.5f, 130, -40, 0 },
                { "Ratio", SliderLAF::ratio, SliderLAF::ratio, 112.5f, 130, 0, 6, false, false, false },
                { "TX IN", SliderLAF::txIn, SliderLAF::txIn, 69, 90, -12, 12 },
                { "Bias", SliderLAF::bias, SliderLAF::bias, 69, 90, -12, 12 },
                { "Makeup", SliderLAF::makeup, SliderLAF::makeup, 69, 90, -12, 12 },
                { "Mix", SliderLAF::mix, SliderLAF::mix, 69, 90, 0, 100 },
                { "OverDrive", SliderLAF::overDrive, SliderLAF::overDrive, 95, 102.5f, 0, 100 },
                { "Out", SliderLAF::out, SliderLAF::out, 69, 45, -12, 12, false, false, true, 20.7f, { 0.5f, 0.3f } } } },
            { "wide",
              { { "Dynamics", SliderLAF::dynamics, SliderLAF::dynamics, 241.5f, 79.5f, 0, 100 },
                { "Link", SliderLAF::link, SliderLAF::link, 152, 72.5f, 0, 100 },
                { "SC HPF", SliderLAF::scHpf, SliderLAF::scHpf, 152, 77.5f, 20, 500 },
                { "TX IN compact", SliderLAF::txIn, SliderLAF::txInCompact, 69, 90, -12, 12 },
                { "Makeup compact", SliderLAF::makeup, SliderLAF::makeupCompact, 69, 90, -12, 12 },
                { "SC HPF compact", SliderLAF::scHpf, SliderLAF::scHpfCompact, 69, 90, 0, 500 },
                { "Mix compact", SliderLAF::mix, SliderLAF::mixCompact, 69, 90, 0, 100 } } },
            { "small",
              { { "Limiter thr (inline, reversed)", SliderLAF::limiterThreshold, SliderLAF::limiterThreshold, 60, 19, -12, 0, false, true },
                { "Limiter rls (inline)", SliderLAF::limiterRelease, SliderLAF::limiterRelease, 60, 19, 1, 1000, false, true },
                { "Clipper knee (inline)", SliderLAF::clipperKnee, SliderLAF::clipperKnee, 60, 19, 0, 1, false, true },
                { "OS type", SliderLAF::osType, SliderLAF::osType, 38.5f, 19, 0, 2, true },
                { "Hammer", SliderLAF::hammer, SliderLAF::hammer, 29, 19, 0, 2, true },
                { "Limiter mode", SliderLAF::limiterMode, SliderLAF::limiterMode, 37.5f, 19, 0, 2, true },
                { "Meter mode", SliderLAF::meterMode, SliderLAF::meterMode, 37.5f, 19.5f, 0, 1, true } } },
        };

        return all;
    }

    // One state of a control in one cell of the sheet.
    struct State
    {
        juce::String caption;
        // Set with dontSendNotification, so no listener reacts.
        double value;
        // Becomes both the look's litStrip and its stepModeFlag.
        bool lit;
    };

    // The probe look must already be set up, because its detent number decides whether a detent
    // state is added.
    std::vector<State> statesOf (const Control& c, const SliderLAF& look)
    {
        if (c.stepped)
        {
            std::vector<State> positions;

            // OS type with maximum 2 gives positions 0, 1 and 2; Meter mode gives 0 and 1.
            for (int i = 0; i <= (int) c.maximum; ++i)
                positions.push_back ({ "position " + juce::String (i), (double) i, false });

            return positions;
        }

        // Threshold from -40 to 0 gives -40, -20 and 0.
        std::vector<State> states { { "min", c.minimum, false },
                                    { "mid", 0.5 * (c.minimum + c.maximum), false },
                                    { "max", c.maximum, false } };

        // Mix's detent is drawn at its maximum, every other look's at 0.
        if (look.getDetentNumber() != 0)
            states.push_back ({ "detent", c.type == SliderLAF::mix ? c.maximum : 0.0, false });

        // At 0.3 of the maximum: Attack at 24, Release at 600, Link at 30.
        if (c.type == SliderLAF::attack || c.type == SliderLAF::release || c.type == SliderLAF::link)
            states.push_back ({ "lit (step mode)", 0.3 * c.maximum, true });

        return states;
    }

    // Owns one cell's look and the slider that draws with it.
    struct Knob
    {
        std::unique_ptr<SliderLAF> look;
        std::unique_ptr<MSlider> slider;
        // The slider goes first, while the look set on it still exists.
        ~Knob() { slider.reset(); }
    };

    /** Controls in rows, one state a cell, captions above, drawn on the theme's
        panel colour; the sheet is as wide as the panel in design units. */
    class Sheet : public juce::Component
    {
    public:
        // Fills cells left to right, each advancing by the larger of 190 and the control's width
        // plus 12, and wraps when a cell would pass 962; a control 112.5 wide placed at x 958
        // would reach 1070.5 and move to x 8 on the next row.
        Sheet (const Group& group, int themeNumber) : theme (themeNumber)
        {
            constexpr float cellWidth = 190.0f;
            float y = 8.0f;

            for (auto& control : group.controls)
            {
                // Built only so statesOf can ask it for the detent number; it draws nothing.
                auto probe = SliderLAF (control.type, control.stepped, control.inlineValue);
                probe.setupLAF (control.pictures);
                float x = 8.0f;

                for (auto& state : statesOf (control, probe))
                {
                    if (x + control.width > 962.0f)
                    {
                        x = 8.0f;
                        y += control.height + 34.0f;
                    }

                    // The caption takes the top 14 units of the cell and the knob starts 16 units
                    // below it.
                    captions.push_back ({ juce::String (control.name) + ": " + state.caption,
                                          juce::Rectangle<float> (x, y, cellWidth - 8.0f, 14.0f) });
                    add (control, state, { x, y + 16.0f });
                    x += juce::jmax (cellWidth, control.width + 12.0f);
                }

                // Each row is the control's height plus 34 units for the caption and spacing.
                y += control.height + 34.0f;
            }

            // The height is where the next row would have started.
            setSize (962, (int) y);
        }

        // The knobs are destroyed while the sheet, their parent, is still whole.
        ~Sheet() override { knobs.clear(); }

        // Must run after the constructor and before any snapshot; drawKnobSheets calls it once per
        // sheet.
        void prepare()
        {
            // The looks attach once the sheet has its width, which value boxes
            // are measured against; then every value box is shown as it is
            // while the mouse rests on its knob.
            for (auto& knob : knobs)
                knob->look->attachTo (*knob->slider);

            // Inline-value looks are left alone; for the others full alpha shows the box.
            for (auto& knob : knobs)
                if (auto* box = knob->look->valueLabel.getComponent(); box != nullptr && knob->look->inlineValue == 0)
                    box->setAlpha (1.0f);
        }

        void paint (juce::Graphics& g) override
        {
            // Theme 1 is the bright panel colour with black captions; any other number gives the
            // dark one with white captions.
            g.fillAll (theme == 1 ? juce::Colour (0xffd9d6d0) : juce::Colour (0xff2a2b2e));
            g.setColour (theme == 1 ? juce::Colours::black : juce::Colours::white);
            g.setFont (juce::Font (11.0f, juce::Font::plain));

            for (auto& [text, area] : captions)
                g.drawText (text, area, juce::Justification::centredLeft, true);
        }

    private:
        // The theme and strip flags are set before setupLAF, and the look's geometry comes from
        // the slider's rounded bounds, so those bounds must be set first.
        void add (const Control& control, const State& state, juce::Point<float> at)
        {
            auto knob = std::make_unique<Knob>();
            knob->look = std::make_unique<SliderLAF> (control.type, control.stepped, control.inlineValue);
            knob->slider = std::make_unique<MSlider>();
            auto& look = *knob->look;
            auto& slider = *knob->slider;

            look.theme = theme;
            // Only the limiter threshold draws its strip reversed.
            look.reversedStrip = control.type == SliderLAF::limiterThreshold;
            look.litStrip = state.lit ? 1 : 0;
            look.stepModeFlag = state.lit ? 1 : 0;
            look.setupLAF (control.pictures);

            slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
            slider.setRange (control.minimum, control.maximum, control.stepped ? 1.0 : 0.1);
            slider.setValue (state.value, juce::dontSendNotification);
            slider.setLookAndFeel (&look);
            addAndMakeVisible (slider);
            // Rounded to whole pixels, so a width of 112.5 becomes a whole number before the look
            // measures it.
            slider.setBounds (juce::Rectangle<float> (at.x, at.y, control.width, control.height).toNearestInt());

            if (! control.valueBox)
                look.switchOffValueLabel();

            // What the panel's placement gives the look.
            const auto w = (float) slider.getWidth();
            const auto h = (float) slider.getHeight();
            // Taken from the rounded bounds, so the look sees the same size the slider has.
            look.componentSize = { w, h };
            look.imageWidth = control.imageWidth > 0.0f ? control.imageWidth : w;
            look.imageCentre = { w * control.centre.x, h * control.centre.y };
            look.centredFrame = control.imageWidth > 0.0f;

            knobs.push_back (std::move (knob));
        }

        int theme;
        std::vector<std::pair<juce::String, juce::Rectangle<float>>> captions;
        std::vector<std::unique_ptr<Knob>> knobs;
    };

    //==============================================================================
    // The panel's hit shapes over their knobs.
    struct Shaped
    {
        // Copied from the group entry; every field below is copied onto the slider before its mask
        // is drawn.
        Control control;
        int hitShape;
        juce::Point<float> circleCentre;
        float circleRadius, mirrorCurve, curveWidth;
        std::array<float, 8> curvePoints;
        juce::Rectangle<float> extraRect;
    };

    const std::vector<Shaped>& shapedKnobs()
    {
        // All -1, used where a shape gives no curve points.
        constexpr std::array<float, 8> defaults { -1, -1, -1, -1, -1, -1, -1, -1 };
        constexpr std::array<float, 8> arch { 0, 0, 0.3f, 0.7f, 0.6f, 0.7f, 1, 0 };
        // Group 1's entries 6 and 7 are OverDrive and Out; the Threshold and Ratio entries share
        // the same circle and rectangle.
        static const std::vector<Shaped> all {
            { groups()[0].controls[0], 4, {}, 0, 1, 0.6f, defaults, { 0, 0.9f, 1, 0.1f } },
            { groups()[0].controls[1], 4, {}, 0, 0, 0.6f, { 0.1f, 0, 0.9f, 0.2f, 0.9f, 0.6f, 0.1f, 1 }, { 0, 0.9f, 1, 0.1f } },
            { groups()[0].controls[2], 4, {}, 0, 1, 0.6f, defaults, { 0, 0.9f, 1, 0.1f } },
            { groups()[0].controls[3], 4, {}, 0, 0, 0.6f, defaults, { 0, 0.9f, 1, 0.1f } },
            { groups()[1].controls[0], 2, { 1, 0.89f }, 1, 0, 0, {}, { 0.2f, 0.85f, 0.6f, 0.15f } },
            { groups()[1].controls[1], 2, { 1, 0.89f }, 1, 0, 0, {}, { 0.2f, 0.85f, 0.6f, 0.15f } },
            { groups()[1].controls[2], 2, { 1, 0.76f }, 1, 0, 0, {}, { 0, 0.8f, 1, 0.2f } },
            { groups()[1].controls[6], 2, { 1, 0.9f }, 0.8f, 0, 0, {}, { 0, 0.8f, 1, 0.2f } },
            { groups()[1].controls[7], 2, { 0.97f, 0.61f }, 0.65f, 0, 0, {}, { 0.2f, 0.6f, 0.6f, 0.4f } },
            { groups()[2].controls[0], 4, {}, 0, 0, 0.2f, arch, { 0.3f, 0.8f, 0.4f, 0.4f } },
            { groups()[2].controls[1], 4, {}, 0, 0, 0.3f, arch, { 0.25f, 0.75f, 0.5f, 0.25f } },
        };

        return all;
    }

    // Cells are 250 units wide, so rows hold three knobs, at x 8, 258 and 508, since a fourth at
    // 758 would reach 1008; each row is as tall as its tallest knob plus 30.
    juce::Image drawHitShapes (int theme)
    {
        constexpr float scale = 2.0f;
        const float cellWidth = 250.0f;
        // y starts at 24, leaving room for the first row's labels, which sit 16 units above their
        // knobs.
        float x = 8.0f, y = 24.0f, rowHeight = 0.0f;

        struct Placed
        {
            const Shaped* shaped;
            juce::Rectangle<int> bounds;
        };

        std::vector<Placed> placed;

        for (auto& shaped : shapedKnobs())
        {
            if (x + cellWidth > 962.0f)
            {
                x = 8.0f;
                y += rowHeight + 30.0f;
                rowHeight = 0.0f;
            }

            placed.push_back ({ &shaped, juce::Rectangle<float> (x, y, shaped.control.width, shaped.control.height).toNearestInt() });
            rowHeight = juce::jmax (rowHeight, shaped.control.height);
            x += cellWidth;
        }

        // The last row's height plus 16 units of margin.
        const auto height = (int) (y + rowHeight + 16.0f);
        juce::Image image (juce::Image::ARGB, (int) (962 * scale), (int) ((float) height * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.fillAll (theme == 1 ? juce::Colour (0xffd9d6d0) : juce::Colour (0xff2a2b2e));

        // Each knob gets its own panel, look and slider, so no state carries over from one cell to
        // the next.
        for (auto& [shaped, bounds] : placed)
        {
            // A parent as wide as the panel, which the attached look can measure against.
            juce::Component panel;
            panel.setBounds (0, 0, 962, height);
            SliderLAF look (shaped->control.type, false, false);
            MSlider slider;
            look.theme = theme;
            look.setupLAF (shaped->control.type);
            slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
            slider.setRange (shaped->control.minimum, shaped->control.maximum);
            slider.setValue (0.5 * (shaped->control.minimum + shaped->control.maximum));
            slider.setLookAndFeel (&look);
            panel.addAndMakeVisible (slider);
            slider.setBounds (bounds);
            look.componentSize = { (float) bounds.getWidth(), (float) bounds.getHeight() };
            look.imageWidth = shaped->control.imageWidth > 0.0f ? shaped->control.imageWidth : (float) bounds.getWidth();
            look.imageCentre = { (float) bounds.getWidth() * shaped->control.centre.x, (float) bounds.getHeight() * shaped->control.centre.y };
            look.centredFrame = shaped->control.imageWidth > 0.0f;
            // Switched off before attachTo, so the mask shows the knob alone.
            look.switchOffValueLabel();
            look.attachTo (slider);

            slider.hitShape = shaped->hitShape;
            slider.circleCentre = shaped->circleCentre;
            slider.circleRadius = shaped->circleRadius;
            slider.mirrorCurve = shaped->mirrorCurve;
            slider.curveWidth = shaped->curveWidth;
            slider.curvePoints = shaped->curvePoints;
            slider.extraRect = shaped->extraRect;

            {
                juce::Graphics::ScopedSaveState state (g);
                g.setOrigin (bounds.getPosition());
                // Drawn at the cell's origin, so hitTest's local coordinates match the pixels
                // filled below.
                slider.paintEntireComponent (g, false);

                // The mask: every point of the bounds that reaches the knob.
                g.setColour (juce::Colours::red.withAlpha (0.4f));

                // One hitTest per pixel: a 241 x 80 cell makes 19,280 calls.
                for (int py = 0; py < bounds.getHeight(); ++py)
                    for (int px = 0; px < bounds.getWidth(); ++px)
                        if (slider.hitTest (px, py))
                            g.fillRect (px, py, 1, 1);

                // The cyan outline shows the full bounds, so any part of them outside the hit
                // shape stands out.
                g.setColour (juce::Colours::cyan);
                g.drawRect (bounds.withZeroOrigin().toFloat(), 0.5f);
            }

            g.setColour (theme == 1 ? juce::Colours::black : juce::Colours::white);
            g.setFont (juce::Font (11.0f, juce::Font::plain));
            // The label is 240 units wide, within the 250-unit cell.
            g.drawText (juce::String (shaped->control.name) + ", shape " + juce::String (shaped->hitShape),
                        bounds.toFloat().withHeight (14.0f).translated (0.0f, -16.0f).withWidth (240.0f),
                        juce::Justification::centredLeft, true);
            // The slider lets go of the look before the scope ends.
            slider.setLookAndFeel (nullptr);
        }

        return image;
    }

    // For each theme it writes every group's sheet at 1x and 2x, then that theme's hit-shape
    // sheet.
    void drawKnobSheets (const juce::File& output)
    {
        PictureSeam realPictures (false);

        for (int theme : { 0, 1 })
        {
            const juce::String themeName (theme == 1 ? "bright" : "dark");

            for (auto& group : groups())
            {
                Sheet sheet (group, theme);
                // The sheet must be prepared once before either scale is drawn.
                sheet.prepare();

                // For example knobs-dark-tall-1x.png and knobs-bright-small-2x.png.
                for (int scale : { 1, 2 })
                    review::writePng (review::snapshot (sheet, (float) scale), output,
                                      "knobs-" + themeName + "-" + group.name + "-" + juce::String (scale) + "x.png");
            }

            review::writePng (drawHitShapes (theme), output, "knobs-hitshapes-" + themeName + ".png");
            // Called once per theme, after all of that theme's images are written.
            FilmStrip::releaseUnused();
        }
    }

    // Runs drawKnobSheets under the sheet name "knobs".
    const review::Registration registration ("knobs", drawKnobSheets);
}
