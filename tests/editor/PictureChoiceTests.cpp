/*
 * Parameterised over theme, layout and display scale, each case builds the panel, moves every
 * listed slider through four proportions and every listed button off and on, and paints each
 * control into its own image. drawnPicturesIn reads those pixels back as number/frame/size
 * entries, format writes them out as a table cell, and matches compares each cell with the
 * expected table after scaling its sizes. The sweep and the table must name exactly the same
 * control and state pairs: a row with no observed cell stops the test, and an observed cell with
 * no row fails it.
 */
#include "R46GUITestSupport.h"

#include "presets/PresetFormat.h"
#include "resources/ArtworkInventory.h"
#include "processor/PluginProcessorSeam.h"

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

using paneltest::Panel;

// Which picture, which frame of it and at what size every control of the panel
// draws, for a few values of each, in both themes and layouts, at display
// scales 1 and 2. The table was taken from the panel as it draws today; the
// pictures come from synthetic strips, whose every frame is one colour naming
// its number and frame, so what is measured is what reaches the screen.
namespace
{
    // One picture as drawn: its number, frame and size in device pixels.
    struct Drawn
    {
        // number and frame come from PictureSeam::identify; width and height are the bounding box
        // of every pixel block found for that pair.
        int number, frame, width, height;
    };

    // Reads a cell such as "38/0/43x43 39/1/43x43" into two entries, splitting on whitespace. A
    // token that does not yield all four integers, such as the "-" of a hidden control, is
    // dropped, so "" and "-" both give an empty list; matches checks for "-" before calling this.
    std::vector<Drawn> parse (const std::string& cell)
    {
        std::vector<Drawn> result;
        std::istringstream in (cell);
        std::string item;

        while (in >> item)
        {
            Drawn d {};
            if (std::sscanf (item.c_str(), "%d/%d/%dx%d", &d.number, &d.frame, &d.width, &d.height) == 4)
                result.push_back (d);
        }

        return result;
    }

    // Inverse of parse: each entry becomes number/frame/WxH, joined by single spaces with none in
    // front, so an empty list gives the empty cell the table uses for a control that draws no
    // picture.
    std::string format (const std::vector<Drawn>& drawn)
    {
        std::string cell;

        for (auto& d : drawn)
            cell += (cell.empty() ? "" : " ") + std::to_string (d.number) + "/" + std::to_string (d.frame) + "/"
                    + std::to_string (d.width) + "x" + std::to_string (d.height);

        return cell;
    }

    // Every synthetic picture in an image, with the bounds of its pixels. Where
    // two pictures meet, blended edge pixels can carry colours that name some
    // other picture, in lines one pixel wide; only pixels in a 2x2 block of one
    // colour count.
    std::vector<Drawn> drawnPicturesIn (const juce::Image& image)
    {
        // Keyed by (number, frame) in a std::map, so the result comes out sorted by number, then
        // frame. Table cells must list their pictures in that order because matches compares them
        // by position, e.g. 127 before 141 in the bright meter cells.
        std::map<std::pair<int, int>, juce::Rectangle<int>> found;
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

        // Both loops stop one short of the edge because each pixel is compared with its right,
        // lower and diagonal neighbours.
        for (int y = 0; y + 1 < data.height; ++y)
        {
            for (int x = 0; x + 1 < data.width; ++x)
            {
                const auto colour = data.getPixelColour (x, y);
                int number = 0, frame = 0;

                // A pixel counts only if identify recognises its colour and the whole 2x2 block
                // starting there has that colour; any other pixel is skipped.
                if (! PictureSeam::identify (colour, number, frame) || data.getPixelColour (x + 1, y) != colour
                    || data.getPixelColour (x, y + 1) != colour || data.getPixelColour (x + 1, y + 1) != colour)
                    continue;

                // operator[] inserts an empty rectangle the first time a pair is seen, and the
                // next line replaces it with that first block.
                auto& area = found[{ number, frame }];
                // Growing by 2x2 blocks makes the bounds cover whole pixels: blocks starting at x
                // = 10 through 13 unite to span x 10 to 14, width 5, for a picture five pixels
                // wide.
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 2, 2) : area.getUnion ({ x, y, 2, 2 });
            }
        }

        std::vector<Drawn> result;

        for (auto& [key, area] : found)
            result.push_back ({ key.first, key.second, area.getWidth(), area.getHeight() });

        return result;
    }

    // What a component of the panel draws by itself (with its children) at a
    // display scale; "-" when it or a parent inside the panel is hidden.
    std::string cellOf (juce::Component& c, float scale, bool ownPaintOnly = false)
    {
        // Walks up from the control to the R46GUI, not including it; any hidden component on the
        // way makes the cell "-", even when the control itself is visible. The walk also ends at a
        // null parent.
        for (auto* p = &c; p != nullptr && dynamic_cast<R46GUI*> (p) == nullptr; p = p->getParentComponent())
            if (! p->isVisible())
                return "-";

        // Paints into a cleared ARGB image of the control's size times scale, rounded, with the
        // graphics scaled so the control paints in its own coordinates; at scale 2 a 75x201
        // control fills a 150x402 image.
        const auto draw = [&] {
            juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                               juce::roundToInt ((float) c.getHeight() * scale), true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));

            // ownPaintOnly skips the children, so the panel's cell lists only the pictures the
            // panel paints itself, not those of every control on it.
            if (ownPaintOnly)
                c.paint (g);
            else
                c.paintEntireComponent (g, true);

            return image;
        };

        // What it shows once the frames a change asked for are made (until
        // then the frames it showed before stand in).
        draw();
        PictureSeam::waitForNewLook();
        return format (drawnPicturesIn (draw()));
    }

    // Observed cells by control and state, for one theme, layout and scale.
    using Cells = std::map<std::pair<std::string, std::string>, std::string>;

    Cells observe (int theme, bool compact, float scale)
    {
        // Theme 1 passes 2 and theme 0 passes 1 to setEXTRAState for the theme button's state,
        // which is how each case gets its bright or dark panel.
        Panel panel ([theme] (PluginProcessor& p) { PluginProcessorSeam::setEXTRAState (p, theme == 1 ? 2 : 1, Globals::pThemeBtn, Globals::pEXTRATree); });
        auto& gui = *panel;

        // Only the test moves what moves: the messages delivered while frames
        // are made would tick the real timers as often as the machine allows.
        gui.extraComponent.stopTimer (0);
        gui.sectionGrMeter.stopTimer (0);
        gui.outputGrMeter.stopTimer (0);
        // The io meter's timer is stopped by its IOMeter::tickTimer id, the same id the test later
        // passes to its timerCallback to tick it by hand.
        gui.ioMeter.stopTimer (IOMeter::tickTimer);

        // Compact layout is switched on after the panel is built; the compact columns record the
        // controls it hides as "-".
        if (compact)
            panel.setCompact (true);

        Cells cells;

        // Each name becomes the control half of a cell key and must equal a control string in
        // expectedChoices.
        const std::pair<const char*, MSlider*> sliders[] {
            { "osType", &gui.osTypeSldr },
            { "overdrive", &gui.odSldr },
            { "attackStep", &gui.attackStpSldr },
            { "attack", &gui.attackSldr },
            { "releaseStep", &gui.releaseStpSldr },
            { "release", &gui.releaseSldr },
            { "threshold", &gui.thresholdSldr },
            { "ratio", &gui.ratioSldr },
            { "knee", &gui.kneeSldr },
            { "dynamics", &gui.dynamicsSldr },
            { "txIn", &gui.txInSldr },
            { "out", &gui.trimOutSldr },
            { "bias", &gui.biasSldr },
            { "mix", &gui.mixSldr },
            { "makeup", &gui.makeupSldr },
            { "scHpf", &gui.scHpfFreqSldr },
            { "psi", &gui.psiSldr },
            { "link", &gui.linkSldr },
            { "linkStep", &gui.linkStepSldr },
            { "limiterMode", &gui.bwLimiterModeSldr },
            { "limiterThreshold", &gui.bwLimiterThrSldr },
            { "limiterRelease", &gui.bwLimiterRlsSldr },
            { "clipperKnee", &gui.clipperKneeSldr },
            { "hammer", &gui.hammerSldr },
        };

        for (auto [name, slider] : sliders)
        {
            // The value is put back after its four states, so each control's sweep leaves the
            // panel as it was for the controls drawn after it.
            const auto original = slider->getValue();

            for (auto proportion : { 0.0, 0.37, 0.5, 1.0 })
            {
                // proportionOfLengthToValue maps a position along the slider's length to a value,
                // so 0.5 is the middle of the travel whatever the range or skew; synchronous
                // notification lets listeners run before the draw.
                slider->setValue (slider->proportionOfLengthToValue (proportion), juce::sendNotificationSync);

                // A lit strip stays lit until the test has seen it.
                if (auto* look = dynamic_cast<LAFs::SliderLAF*> (&slider->getLookAndFeel()))
                    look->stopTimer (LAFs::SliderLAF::litStripTimer);

                // The state half of the key is the proportion as text, which has to read as in the
                // table's state column, such as "0.37".
                cells[{ name, juce::String (proportion).toStdString() }] = cellOf (*slider, scale);
            }

            slider->setValue (original, juce::sendNotificationSync);
        }

        const std::pair<const char*, juce::Button*> buttons[] {
            { "theme", &gui.themeBtn },
            { "bypass", &gui.bypassBtn },
            { "phase", &gui.phaseBtn },
            { "os", &gui.osBtn },
            { "scHpfFeel", &gui.scHpfFeelBtn },
            { "ratioFeel", &gui.ratioFeelBtn },
            { "compare", &gui.abBtn },
            { "compareCopy", &gui.abStoreBtn },
            { "saveSize", &gui.saveSizeBtn },
            { "soul", &gui.soulBtn },
            { "lookAhead", &gui.lookAheadBtn },
            { "sidechain", &gui.scBtn },
            { "stepMode", &gui.stepContBtn },
            { "linkStepMode", &gui.linkStepContBtn },
            { "hiss", &gui.hissBtn },
            { "sub", &gui.subBtn },
            { "layout", &gui.easyBtn },
            { "infoDump", &gui.infoDumpBtn },
        };

        // Only the look follows the toggle here: nothing is switched.
        for (auto [name, button] : buttons)
        {
            const auto original = button->getToggleState();

            for (auto on : { false, true })
            {
                // dontSendNotification changes only the toggle state, so no listener reacts and
                // the rest of the panel stays as it is.
                button->setToggleState (on, juce::dontSendNotification);
                cells[{ name, on ? "on" : "off" }] = cellOf (*button, scale);
            }

            // Restored the same way, so the next button is drawn on an unchanged panel.
            button->setToggleState (original, juce::dontSendNotification);
        }

        // These three have a single look each here, and are keyed with an empty state, as in the
        // table.
        cells[{ "presetBar", "" }] = cellOf (gui.presetManager, scale);
        cells[{ "animation", "" }] = cellOf (gui.extraComponent, scale);
        // The panel is painted without its children, so its cell holds only the pictures the panel
        // draws itself.
        cells[{ "panel", "" }] = cellOf (gui, scale, true);

        // The meters at rest in both modes, then fed steady readings until their
        // needles settle.
        auto& meter = gui.ioMeter;
        // Records the io meter in both modes and the two gain-reduction meters under the given
        // state, ticking the io meter ticks times after each mode change.
        const auto meterCells = [&] (const char* state, int ticks) {
            for (auto mode : { 0, 1 })
            {
                // Mode 0 is recorded as "level" and mode 1 as "gr", matching the ioMeter states in
                // the table.
                meter.modeSldr.setValue (mode, juce::sendNotificationSync);

                // The needles follow on the meter's own tick in the mode shown.
                for (int tick = 0; tick < ticks; ++tick)
                    meter.timerCallback (IOMeter::tickTimer);

                cells[{ "ioMeter", state + std::string (mode == 0 ? " level" : " gr") }] = cellOf (meter, scale);
            }

            // These two are not ticked here; they move only in the loop further down.
            cells[{ "outputGr", state }] = cellOf (gui.outputGrMeter, scale);
            cells[{ "sectionGr", state }] = cellOf (gui.sectionGrMeter, scale);
        };

        // With no ticks, and before any source is replaced, the meters show their resting frames.
        meterCells ("rest", 0);

        // Constant sources replace the meters' usual ones, so the settled frames depend only on
        // these numbers and the number of ticks, not on audio.
        meter.inRmsSource = [] { return -12.0f; };
        meter.inPeakSource = [] { return -6.0f; };
        meter.outRmsSource = [] { return -9.0f; };
        meter.outPeakSource = [] { return -3.0f; };
        meter.grLeftSource = meter.grRightSource = [] { return 5.0f; };
        gui.outputGrMeter.source = [] { return 3.0f; };
        gui.sectionGrMeter.source = [] { return 7.0f; };

        // 200 calls to each meter's own callback, with the ids their timers use, move the needles
        // toward the constant readings while the timers themselves stay stopped.
        for (int tick = 0; tick < 200; ++tick)
        {
            meter.timerCallback (IOMeter::tickTimer);
            gui.outputGrMeter.timerCallback (0);
            gui.sectionGrMeter.timerCallback (0);
        }

        // Each mode gets another 200 ticks after the switch, since the io meter's needles follow
        // in the mode shown.
        meterCells ("signal", 200);
        return cells;
    }

    // One expected row: a control and state key, with its cell in each of the four theme and
    // layout columns; sizes are at scale 1, and matches scales them.
    struct Row
    {
        const char* control;
        const char* state;
        const char* darkFull;
        const char* darkCompact;
        const char* brightFull;
        const char* brightCompact;
    };

    // States: a knob's position as a proportion of its length (set as a user's
    // change, so attack, release and link show their lit strips in step mode),
    // a switch off or on, a meter at rest or fed. Cells: number/frame/WxH at
    // scale 1 for each picture drawn, "-" for a hidden control, empty for a
    // control that draws no picture.
    const Row expectedChoices[] = {
        { "animation", "", "58/0/956x265", "58/0/956x265", "-", "-" },
        { "attack", "0", "28/0/75x201", "28/0/75x201", "99/0/75x201", "99/0/75x201" },
        { "attack", "0.37", "27/37/75x201", "27/37/75x201", "97/37/75x201", "97/37/75x201" },
        { "attack", "0.5", "27/50/75x201", "27/50/75x201", "97/50/75x201", "97/50/75x201" },
        { "attack", "1", "27/100/75x201", "27/100/75x201", "97/100/75x201", "97/100/75x201" },
        { "attackStep", "0", "", "", "", "" },
        { "attackStep", "0.37", "", "", "", "" },
        { "attackStep", "0.5", "", "", "", "" },
        { "attackStep", "1", "", "", "", "" },
        { "bias", "0", "21/0/68x69", "21/0/68x69", "107/0/68x69", "107/0/68x69" },
        { "bias", "0.37", "21/44/68x69", "21/44/68x69", "107/44/68x69", "107/44/68x69" },
        { "bias", "0.5", "21/60/68x69", "21/60/68x69", "107/60/68x69", "107/60/68x69" },
        { "bias", "1", "21/120/68x69", "21/120/68x69", "107/120/68x69", "107/120/68x69" },
        { "bypass", "off", "79/0/29x19", "79/0/29x19", "79/0/29x19", "79/0/29x19" },
        { "bypass", "on", "79/1/29x19", "79/1/29x19", "79/1/29x19", "79/1/29x19" },
        { "clipperKnee", "0", "-", "-", "-", "-" },
        { "clipperKnee", "0.37", "-", "-", "-", "-" },
        { "clipperKnee", "0.5", "-", "-", "-", "-" },
        { "clipperKnee", "1", "-", "-", "-", "-" },
        { "compare", "off", "92/0/47x19", "92/0/47x19", "92/0/47x19", "92/0/47x19" },
        { "compare", "on", "92/1/47x19", "92/1/47x19", "92/1/47x19", "92/1/47x19" },
        { "compareCopy", "off", "93/0/31x19", "93/0/31x19", "93/0/31x19", "93/0/31x19" },
        { "compareCopy", "on", "93/1/31x19", "93/1/31x19", "93/1/31x19", "93/1/31x19" },
        { "dynamics", "0", "40/0/240x79", "-", "130/0/240x79", "-" },
        { "dynamics", "0.37", "40/37/240x79", "-", "130/37/240x79", "-" },
        { "dynamics", "0.5", "40/50/240x79", "-", "130/50/240x79", "-" },
        { "dynamics", "1", "40/100/240x79", "-", "130/100/240x79", "-" },
        { "hammer", "0", "82/0/28x19", "82/0/28x19", "82/0/28x19", "82/0/28x19" },
        { "hammer", "0.37", "82/1/28x19", "82/1/28x19", "82/1/28x19", "82/1/28x19" },
        { "hammer", "0.5", "82/1/28x19", "82/1/28x19", "82/1/28x19", "82/1/28x19" },
        { "hammer", "1", "82/2/28x19", "82/2/28x19", "82/2/28x19", "82/2/28x19" },
        { "hiss", "off", "85/0/31x19", "85/0/31x19", "85/0/31x19", "85/0/31x19" },
        { "hiss", "on", "85/1/31x19", "85/1/31x19", "85/1/31x19", "85/1/31x19" },
        { "infoDump", "off", "-", "-", "-", "-" },
        { "infoDump", "on", "-", "-", "-", "-" },
        { "ioMeter", "rest gr", "20/1/36x19 50/1/149x21 52/0/240x202 54/0/185x96 127/0/5x97 128/0/5x97", "20/1/36x19 50/1/149x21 52/0/240x202 54/0/185x96 127/0/5x97 128/0/5x97", "78/1/36x19 127/0/5x97 128/0/5x97 141/1/149x21 143/0/185x96 148/0/240x202", "78/1/36x19 127/0/5x97 128/0/5x97 141/1/149x21 143/0/185x96 148/0/240x202" },
        { "ioMeter", "rest level", "20/0/36x19 50/0/150x22 53/0/240x202 55/0/185x96 127/0/5x97 128/0/5x97", "20/0/36x19 50/0/150x22 53/0/240x202 55/0/185x96 127/0/5x97 128/0/5x97", "78/0/37x19 127/0/5x97 128/0/5x97 141/0/149x22 144/0/185x97 149/0/240x202", "78/0/37x19 127/0/5x97 128/0/5x97 141/0/149x22 144/0/185x97 149/0/240x202" },
        { "ioMeter", "signal gr", "20/1/36x19 50/1/149x21 52/0/240x202 54/63/185x96 127/34/5x97 128/40/5x97", "20/1/36x19 50/1/149x21 52/0/240x202 54/63/185x96 127/34/5x97 128/40/5x97", "78/1/36x19 127/34/5x97 128/40/5x97 141/1/149x21 143/63/185x96 148/0/240x202", "78/1/36x19 127/34/5x97 128/40/5x97 141/1/149x21 143/63/185x96 148/0/240x202" },
        { "ioMeter", "signal level", "20/0/36x19 50/0/150x22 53/0/240x202 55/77/185x96 127/34/5x97 128/40/5x97", "20/0/36x19 50/0/150x22 53/0/240x202 55/77/185x96 127/34/5x97 128/40/5x97", "78/0/37x19 127/34/5x97 128/40/5x97 141/0/149x22 144/77/185x96 149/0/240x202", "78/0/37x19 127/34/5x97 128/40/5x97 141/0/149x22 144/77/185x96 149/0/240x202" },
        { "knee", "0", "41/0/75x201", "41/0/75x201", "131/0/75x201", "131/0/75x201" },
        { "knee", "0.37", "41/1/75x201", "41/1/75x201", "131/1/75x201", "131/1/75x201" },
        { "knee", "0.5", "41/2/75x201", "41/2/75x201", "131/2/75x201", "131/2/75x201" },
        { "knee", "1", "41/4/75x201", "41/4/75x201", "131/4/75x201", "131/4/75x201" },
        { "layout", "off", "18/0/31x16", "18/0/31x16", "72/0/31x16", "72/0/31x16" },
        { "layout", "on", "18/1/31x16", "18/1/31x16", "72/1/31x16", "72/1/31x16" },
        { "limiterMode", "0", "94/0/36x18", "94/0/36x18", "94/0/36x18", "94/0/36x18" },
        { "limiterMode", "0.37", "94/1/36x18", "94/1/36x18", "94/1/36x18", "94/1/36x18" },
        { "limiterMode", "0.5", "94/1/36x18", "94/1/36x18", "94/1/36x18", "94/1/36x18" },
        { "limiterMode", "1", "94/2/36x18", "94/2/36x18", "94/2/36x18", "94/2/36x18" },
        { "limiterRelease", "0", "100/0/59x17", "100/0/59x17", "100/0/59x17", "100/0/59x17" },
        { "limiterRelease", "0.37", "100/45/59x17", "100/45/59x17", "100/45/59x17", "100/45/59x17" },
        { "limiterRelease", "0.5", "100/60/59x17", "100/60/59x17", "100/60/59x17", "100/60/59x17" },
        { "limiterRelease", "1", "100/120/59x17", "100/120/59x17", "100/120/59x17", "100/120/59x17" },
        { "limiterThreshold", "0", "95/120/59x17", "95/120/59x17", "95/120/59x17", "95/120/59x17" },
        { "limiterThreshold", "0.37", "95/75/59x17", "95/75/59x17", "95/75/59x17", "95/75/59x17" },
        { "limiterThreshold", "0.5", "95/60/59x17", "95/60/59x17", "95/60/59x17", "95/60/59x17" },
        { "limiterThreshold", "1", "95/0/59x17", "95/0/59x17", "95/0/59x17", "95/0/59x17" },
        { "link", "0", "19/0/151x64", "-", "76/0/151x64", "-" },
        { "link", "0.37", "17/22/151x64", "-", "75/22/151x64", "-" },
        { "link", "0.5", "17/30/151x64", "-", "75/30/151x64", "-" },
        { "link", "1", "17/60/151x64", "-", "75/60/151x64", "-" },
        { "linkStep", "0", "", "-", "", "-" },
        { "linkStep", "0.37", "", "-", "", "-" },
        { "linkStep", "0.5", "", "-", "", "-" },
        { "linkStep", "1", "", "-", "", "-" },
        { "linkStepMode", "off", "74/0/23x22", "-", "74/0/23x22", "-" },
        { "linkStepMode", "on", "74/1/23x22", "-", "74/1/23x22", "-" },
        { "lookAhead", "off", "47/0/54x33", "47/0/54x33", "138/0/54x33", "138/0/54x33" },
        { "lookAhead", "on", "47/1/54x33", "47/1/54x33", "138/1/54x33", "138/1/54x33" },
        { "makeup", "0", "24/0/68x69", "6/0/68x69", "108/0/68x69", "61/0/68x69" },
        { "makeup", "0.37", "24/44/68x69", "6/44/68x69", "108/44/68x69", "61/44/68x69" },
        { "makeup", "0.5", "23/0/68x69", "5/0/68x69", "109/0/69x69", "60/0/68x69" },
        { "makeup", "1", "24/120/68x69", "6/120/68x69", "108/120/68x69", "61/120/68x69" },
        { "mix", "0", "29/0/68x69", "8/0/68x69", "110/0/68x69", "63/0/68x69" },
        { "mix", "0.37", "29/44/68x69", "8/44/68x69", "110/44/68x69", "63/44/68x69" },
        { "mix", "0.5", "29/60/68x69", "8/60/68x69", "110/60/68x69", "63/60/68x69" },
        { "mix", "1", "26/0/68x69", "7/0/68x69", "111/0/68x69", "62/0/68x69" },
        { "os", "off", "86/0/29x19", "86/0/29x19", "86/0/29x19", "86/0/29x19" },
        { "os", "on", "86/1/29x19", "86/1/29x19", "86/1/29x19", "86/1/29x19" },
        { "osType", "0", "84/0/37x18", "84/0/37x18", "84/0/37x18", "84/0/37x18" },
        { "osType", "0.37", "84/0/37x18", "84/0/37x18", "84/0/37x18", "84/0/37x18" },
        { "osType", "0.5", "84/1/37x18", "84/1/37x18", "84/1/37x18", "84/1/37x18" },
        { "osType", "1", "84/1/37x18", "84/1/37x18", "84/1/37x18", "84/1/37x18" },
        { "out", "0", "35/0/19x19", "-", "116/0/19x19", "-" },
        { "out", "0.37", "35/30/19x19", "-", "116/30/19x19", "-" },
        { "out", "0.5", "34/0/19x19", "-", "117/0/19x19", "-" },
        { "out", "1", "35/80/19x19", "-", "116/80/19x19", "-" },
        { "outputGr", "rest", "101/0/51x17", "101/0/51x17", "101/0/51x17", "101/0/51x17" },
        { "outputGr", "signal", "101/28/51x17", "101/28/51x17", "101/28/51x17", "101/28/51x17" },
        { "overdrive", "0", "30/0/94x82", "-", "113/0/95x82", "-" },
        { "overdrive", "0.37", "31/44/94x82", "-", "112/44/94x82", "-" },
        { "overdrive", "0.5", "31/60/94x82", "-", "112/60/94x82", "-" },
        { "overdrive", "1", "31/120/94x82", "-", "112/120/94x82", "-" },
        { "panel", "", "16/0/962x411 38/0/43x43 39/1/43x43", "4/0/962x281 39/1/43x43", "71/0/962x411 123/0/43x43 124/1/43x43", "59/0/962x281 124/1/43x43" },
        { "phase", "off", "80/0/28x19", "80/0/28x19", "80/0/28x19", "80/0/28x19" },
        { "phase", "on", "80/1/28x19", "80/1/28x19", "80/1/28x19", "80/1/28x19" },
        { "presetBar", "", "1/0/14x18 2/0/14x18", "1/0/14x18 2/0/14x18", "1/0/14x18 2/0/14x18", "1/0/14x18 2/0/14x18" },
        { "psi", "0", "43/0/75x201", "43/0/75x201", "133/0/75x201", "133/0/75x201" },
        { "psi", "0.37", "43/37/75x201", "43/37/75x201", "133/37/75x201", "133/37/75x201" },
        { "psi", "0.5", "43/50/75x201", "43/50/75x201", "133/50/75x201", "133/50/75x201" },
        { "psi", "1", "43/100/75x201", "43/100/75x201", "133/100/75x201", "133/100/75x201" },
        { "ratio", "0", "36/0/111x112", "36/0/111x112", "120/0/111x112", "120/0/111x112" },
        { "ratio", "0.37", "36/2/111x112", "36/2/111x112", "120/2/111x112", "120/2/111x112" },
        { "ratio", "0.5", "36/3/111x112", "36/3/111x112", "120/3/111x112", "120/3/111x112" },
        { "ratio", "1", "36/6/111x112", "36/6/111x112", "120/6/111x112", "120/6/111x112" },
        { "ratioFeel", "off", "73/0/36x22", "-", "73/0/36x22", "-" },
        { "ratioFeel", "on", "73/1/36x22", "-", "73/1/36x22", "-" },
        { "release", "0", "45/0/75x201", "45/0/75x201", "136/0/75x201", "136/0/75x201" },
        { "release", "0.37", "44/37/75x201", "44/37/75x201", "134/37/75x201", "134/37/75x201" },
        { "release", "0.5", "44/50/75x201", "44/50/75x201", "134/50/75x201", "134/50/75x201" },
        { "release", "1", "44/100/75x201", "44/100/75x201", "134/100/75x201", "134/100/75x201" },
        { "releaseStep", "0", "", "", "", "" },
        { "releaseStep", "0.37", "", "", "", "" },
        { "releaseStep", "0.5", "", "", "", "" },
        { "releaseStep", "1", "", "", "", "" },
        { "saveSize", "off", "25/0/31x16", "25/0/31x16", "129/0/31x16", "129/0/31x16" },
        { "saveSize", "on", "25/1/31x16", "25/1/31x16", "129/1/31x16", "129/1/31x16" },
        { "scHpf", "0", "46/0/151x64", "9/0/68x69", "137/0/151x64", "64/0/68x69" },
        { "scHpf", "0.37", "46/3/151x64", "10/40/68x69", "137/3/151x64", "65/40/68x69" },
        { "scHpf", "0.5", "46/5/151x64", "10/67/68x69", "137/5/151x64", "65/67/68x69" },
        { "scHpf", "1", "46/9/151x64", "10/120/68x69", "137/9/151x64", "65/120/68x69" },
        { "scHpfFeel", "off", "73/0/36x22", "-", "73/0/36x22", "-" },
        { "scHpfFeel", "on", "73/1/36x22", "-", "73/1/36x22", "-" },
        { "sectionGr", "rest", "49/0/127x105", "49/0/121x105", "140/0/127x105", "140/0/121x105" },
        { "sectionGr", "signal", "49/52/127x105", "49/52/121x105", "140/52/127x105", "140/52/121x105" },
        { "sidechain", "off", "81/0/28x19", "81/0/28x19", "81/0/28x19", "81/0/28x19" },
        { "sidechain", "on", "81/1/28x19", "81/1/28x19", "81/1/28x19", "81/1/28x19" },
        { "soul", "off", "48/0/54x33", "48/0/54x33", "139/0/54x33", "139/0/54x33" },
        { "soul", "on", "48/1/54x33", "48/1/54x33", "139/1/54x33", "139/1/54x33" },
        { "stepMode", "off", "74/0/23x22", "-", "74/0/23x22", "-" },
        { "stepMode", "on", "74/1/23x22", "-", "74/1/23x22", "-" },
        { "sub", "off", "83/0/31x19", "83/0/31x19", "83/0/31x19", "83/0/31x19" },
        { "sub", "on", "83/1/31x19", "83/1/31x19", "83/1/31x19", "83/1/31x19" },
        { "theme", "off", "77/0/24x25", "77/0/24x25", "77/0/24x25", "77/0/24x25" },
        { "theme", "on", "77/1/24x25", "77/1/24x25", "77/1/24x25", "77/1/24x25" },
        { "threshold", "0", "37/0/111x112", "37/0/111x112", "121/0/111x112", "121/0/111x112" },
        { "threshold", "0.37", "37/52/111x112", "37/52/111x112", "121/52/111x112", "121/52/111x112" },
        { "threshold", "0.5", "37/70/111x112", "37/70/111x112", "121/70/111x112", "121/70/111x112" },
        { "threshold", "1", "37/140/111x112", "37/140/111x112", "121/140/111x112", "121/140/111x112" },
        { "txIn", "0", "33/0/68x69", "12/0/68x69", "114/0/68x69", "67/0/68x69" },
        { "txIn", "0.37", "33/44/68x69", "12/44/68x69", "114/44/68x69", "67/44/68x69" },
        { "txIn", "0.5", "32/0/68x69", "11/0/68x69", "115/0/69x69", "66/0/68x69" },
        { "txIn", "1", "33/120/68x69", "12/120/68x69", "114/120/68x69", "67/120/68x69" },
    };

    // A hidden control matches only a hidden control. Otherwise the pictures must agree one by
    // one, in order: number and frame exactly, sizes within a tolerance.
    bool matches (const std::string& expected, const std::string& observed, float scale)
    {
        if (expected == "-" || observed == "-")
            return expected == observed;

        const auto e = parse (expected), o = parse (observed);

        if (e.size() != o.size())
            return false;

        // A frame drawn on whole device pixels may end a pixel either way.
        const auto near = [scale] (int expectedSize, int size) {
            // The table is at scale 1, so the expected size is scaled and rounded, and up to
            // round(2 * scale) pixels either way is accepted: at scale 2 an expected 75 becomes
            // 150, and anything from 146 to 154 passes.
            return std::abs (juce::roundToInt ((float) expectedSize * scale) - size) <= juce::roundToInt (2.0f * scale);
        };

        for (size_t i = 0; i < e.size(); ++i)
            if (e[i].number != o[i].number || e[i].frame != o[i].frame
                || ! near (e[i].width, o[i].width) || ! near (e[i].height, o[i].height))
                return false;

        return true;
    }

    // The parameters are the theme (0 dark, 1 bright), whether the layout is compact, and the
    // display scale.
    class PictureChoice : public ::testing::TestWithParam<std::tuple<int, bool, float>>
    {};
}

TEST_P (PictureChoice, EveryControlDrawsTodaysPictureFrameAndSize)
{
    const auto [theme, compact, scale] = GetParam();
    // A fresh panel is built for each case, and the whole sweep runs once per case.
    const auto cells = observe (theme, compact, scale);
    std::set<std::pair<std::string, std::string>> listed;

    for (auto& row : expectedChoices)
    {
        const std::pair<std::string, std::string> key { row.control, row.state };
        // Every row's key is remembered for the reverse check below; the set merges duplicates.
        listed.insert (key);
        const auto found = cells.find (key);
        // ASSERT ends the test at the first row the sweep did not produce, since there is no cell
        // to compare.
        ASSERT_NE (found, cells.end()) << row.control << " " << row.state;

        // Theme 0 reads the dark columns and any other theme the bright ones; compact then chooses
        // between the full and compact column.
        const auto* expected = theme == 0 ? (compact ? row.darkCompact : row.darkFull)
                                          : (compact ? row.brightCompact : row.brightFull);
        EXPECT_TRUE (matches (expected, found->second, scale))
            << row.control << " " << row.state << ": expected \"" << expected << "\", drawn \"" << found->second << "\"";
    }

    // The reverse check: any cell the sweep produced that no row lists fails, so a new control or
    // state must also be added to the table.
    for (auto& [key, cell] : cells)
        EXPECT_EQ (listed.count (key), 1u) << "not in the table: " << key.first << " " << key.second << " \"" << cell << "\"";
}

// Two themes, two layouts and two scales give eight cases.
INSTANTIATE_TEST_SUITE_P (ThemesLayoutsScales, PictureChoice,
                          ::testing::Combine (::testing::Values (0, 1), ::testing::Bool(), ::testing::Values (1.0f, 2.0f)),
                          [] (const auto& param) {
                              // Names each case from its parameters, e.g. theme 1, compact, scale
                              // 2 gives "BrightCompact2x".
                              return std::string (std::get<0> (param.param) == 0 ? "Dark" : "Bright")
                                     + (std::get<1> (param.param) ? "Compact" : "Full")
                                     + (std::get<2> (param.param) == 1.0f ? "1x" : "2x");
                          });
