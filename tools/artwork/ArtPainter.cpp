/*
 * Picks the painter for each inventory entry's picture and passes it the entry's width, height and
 * frame count, plus the palette of the entry's theme where the painter takes one. Some header
 * toggles and the feel key use the dark palette's colours whatever the entry's theme. Each case
 * returns the painter's image directly. A picture the switch does not list yields an invalid
 * image.
 */
#include "ArtPainter.h"

#include "Backgrounds.h"
#include "Extras.h"
#include "Knobs.h"
#include "Meters.h"
#include "Palette.h"
#include "Switches.h"

juce::Image ArtPainter::paint (const artwork::ImageEntry& item)
{
    using P = artwork::Picture;
    // p follows the entry's theme; dark is fetched for the controls drawn in the dark palette's
    // colours in every theme.
    const auto& p = Palette::get (item.theme);
    // n is the frame count; strip painters stack that many frames.
    const auto w = item.width, h = item.height, n = item.frames;
    const auto& dark = Palette::get (artwork::Theme::dark);

    switch (item.picture)
    {
        // clang-format off
        case P::backgroundFull:      return backgrounds::panel (p, w, h, false);
        // The flag selects the compact layout of the panel.
        case P::backgroundCompact:   return backgrounds::panel (p, w, h, true);
        case P::monoOverlay:         return backgrounds::monoOverlay (p, w, h);
        case P::modeLamp:            return switches::modeLamp (p, w, h);
        case P::dynamicsLamp:        return switches::dynamicsLamp (p, w, h);

        case P::meterFaceLevel:      return meters::face (p, w, h, false);
        // The flag selects the gain-reduction face.
        case P::meterFaceGr:         return meters::face (p, w, h, true);
        case P::inputNeedle:         return meters::needle (p, w, h, n, p.input, false);
        case P::outputNeedle:        return meters::needle (p, w, h, n, p.output, false);
        // The gain-reduction needle uses the meter ink colour and sets the needle's flag; the
        // input and output needles use their own colours.
        case P::grNeedle:            return meters::needle (p, w, h, n, p.meterInk, true);
        case P::captionStereo:       return meters::caption (p, w, h, true);
        case P::captionMono:         return meters::caption (p, w, h, false);
        // Both peak-LED pictures share one painter, which takes no palette.
        case P::inputPeakLeds:
        case P::outputPeakLeds:      return meters::peakLeds (w, h, n);
        case P::trimmedInputBar:     return meters::trimmedInputBar (w, h, n);
        case P::sectionGrRing:       return meters::sectionGrRing (p, w, h, n);
        case P::outputGrBar:         return meters::outputGrBar (w, h, n);

        case P::animation:           return extras::starField (w, h, n);
        case P::logo:                return extras::logo (w);

        case P::arrowLeft:           return switches::arrow (w, h, true);
        case P::arrowRight:          return switches::arrow (w, h, false);
        // Header toggles take a label and a colour from the dark palette: red for bypass, the
        // accent glow for the others.
        case P::bypassSwitch:        return switches::headerToggle (w, h, "BYPASS", dark.meterRed);
        case P::phaseSwitch:         return switches::headerToggle (w, h, juce::String (juce::CharPointer_UTF8 ("\xc3\x98")), dark.accentGlow);
        case P::osSwitch:            return switches::headerToggle (w, h, "OS", dark.accentGlow);
        case P::sidechainSwitch:     return switches::headerToggle (w, h, "SC", dark.accentGlow);
        case P::hissSwitch:          return switches::headerToggle (w, h, "HISS", dark.accentGlow);
        case P::subSwitch:           return switches::headerToggle (w, h, "SUB", dark.accentGlow);
        case P::compareSwitch:       return switches::compareSwitch (w, h);
        case P::compareCopy:         return switches::compareCopy (w, h);
        case P::menuButton:          return switches::menuButton (w, h);
        case P::saveSizeButton:      return switches::saveSizeButton (p, w, h);
        // Feel uses the dark palette with 1.0. Soul and look-ahead use the entry's palette with
        // 0.6.
        case P::feelSwitch:          return switches::panelKey (dark, w, h, "FEEL", {}, 1.0f);
        case P::stepSwitch:          return switches::headerToggle (w, h, "STEP", dark.accentGlow);
        case P::soulSwitch:          return switches::panelKey (p, w, h, "SOUL", {}, 0.6f);
        case P::lookAheadSwitch:     return switches::panelKey (p, w, h, "LOOK-AHEAD", {}, 0.6f);
        case P::layoutSwitch:        return switches::layoutSwitch (p, w, h);
        case P::themeSwitch:         return switches::themeSwitch (w, h);
        // Stepped header switches take their step labels in order, followed by a caption.
        case P::osTypeSwitch:        return switches::headerStepped (w, h, { "A", "B", "AUTO" }, "OS TYPE");
        case P::hammerSwitch:        return switches::headerStepped (w, h, { "OFF", "1", "2" }, "HAMMER");
        case P::limiterModeSwitch:   return switches::headerStepped (w, h, { "OFF", "LIMIT", "CLIP" }, "OUTPUT");
        case P::meterModeSwitch:     return switches::meterModeSwitch (p, w, h);

        // Of the three inline bar strips, only threshold sets the flag.
        case P::limiterThreshold:    return knobs::inlineBarStrip (w, h, n, "THR", true);
        case P::limiterRelease:      return knobs::inlineBarStrip (w, h, n, "REL", false);
        case P::clipperKnee:         return knobs::inlineBarStrip (w, h, n, "KNEE", false);
            // clang-format on

        case P::attack:
        case P::release:
        case P::psi:
        case P::knee:
        case P::link:
        case P::dynamics:
        case P::scHpf:
            // faderFor looks up each picture's fader geometry, so one call serves every fader.
            return knobs::faderStrip (p, w, h, n, knobs::faderFor (item.picture), false);
        case P::attackLit:
        case P::releaseLit:
        case P::linkLit:
            // The lit variants differ from the plain faders only in the final flag.
            return knobs::faderStrip (p, w, h, n, knobs::faderFor (item.picture), true);

        case P::threshold:
        case P::ratio:
        case P::overdrive:
        case P::txIn:
        case P::bias:
        case P::makeup:
        case P::mix:
        case P::out:
        case P::txInCompact:
        case P::makeupCompact:
        case P::scHpfCompact:
        case P::mixCompact:
            // Each round knob is a strip of n frames, with its geometry looked up by picture.
            return knobs::roundKnobStrip (p, w, h, n, knobs::roundKnobFor (item.picture));

        case P::overdriveDetent:
        case P::txInDetent:
        case P::makeupDetent:
        case P::mixDetent:
        case P::outDetent:
        case P::txInCompactDetent:
        case P::makeupCompactDetent:
        case P::scHpfCompactDetent:
        case P::mixCompactDetent:
            // Detent pictures take no frame count: each is a single image of its knob.
            return knobs::roundKnobDetent (p, w, h, knobs::roundKnobFor (item.picture));
    }

    // Reached only for a picture value that no case names.
    return {};
}
