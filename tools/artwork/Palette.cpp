/*
 * Builds the two theme palettes from fixed RGB values and hands them out through Palette::get.
 * makeDark and makeBright each set every field of a Palette, using hex to turn 24-bit values into
 * opaque colours. get builds both palettes once, on its first call, and returns references to them
 * that stay valid for the rest of the program.
 */
#include "Palette.h"

namespace
{
    // ORs in a full alpha byte so every palette colour is opaque; for example 0x262a31 becomes
    // 0xff262a31.
    juce::Colour hex (juce::uint32 rgb) { return juce::Colour (0xff000000u | rgb); }

    Palette makeDark()
    {
        Palette p;
        // clang-format off
        p.panelTop = hex (0x262a31);    p.panelBottom = hex (0x1b1e23);
        p.plate = hex (0x2b3037);       p.plateEdge = hex (0x3a4048);
        p.groove = hex (0x0f1114);      p.grooveEdge = hex (0x444a53);
        p.header = hex (0x121418);      p.headerEdge = hex (0x2e3239);
        p.text = hex (0xd3d7dd);        p.textDim = hex (0x8d949e);    p.textOnHeader = hex (0xb7bcc4);
        p.accent = hex (0xf2a541);      p.accentGlow = hex (0xffd27a);
        p.knobTop = hex (0x3b4048);     p.knobBottom = hex (0x1c1f24);
        p.knobRim = hex (0x0b0c0e);     p.knobCap = hex (0x2a2e35);    p.pointer = hex (0xf4f5f7);
        p.meterFace = hex (0x16191d);   p.meterInk = hex (0xc9ced6);   p.meterRed = hex (0xff5b4d);
        p.input = hex (0x4fa8ff);       p.output = hex (0xff5b4d);
        p.reduction = hex (0xff7a3d);   p.detent = hex (0x63e08f);
        // clang-format on
        return p;
    }

    Palette makeBright()
    {
        Palette p;
        // clang-format off
        p.panelTop = hex (0xebe8e1);    p.panelBottom = hex (0xd9d5cc);
        p.plate = hex (0xf3f1ec);       p.plateEdge = hex (0xc4beb2);
        p.groove = hex (0xc3bdb1);      p.grooveEdge = hex (0x9f998d);
        // The header colours and textOnHeader have the same values in both palettes, so header
        // artwork looks the same whichever theme is in force.
        p.header = hex (0x121418);      p.headerEdge = hex (0x2e3239);
        p.text = hex (0x272a30);        p.textDim = hex (0x676c74);    p.textOnHeader = hex (0xb7bcc4);
        p.accent = hex (0xe0661c);      p.accentGlow = hex (0xff9a52);
        p.knobTop = hex (0xfdfdfb);     p.knobBottom = hex (0xd3d0c9);
        p.knobRim = hex (0x8c877d);     p.knobCap = hex (0xeeece7);    p.pointer = hex (0x1f2226);
        p.meterFace = hex (0xf4eedf);   p.meterInk = hex (0x2a2d33);   p.meterRed = hex (0xd23a2c);
        p.input = hex (0x1f6fd1);       p.output = hex (0xd23a2c);
        p.reduction = hex (0xe0661c);   p.detent = hex (0x1f9d55);
        // clang-format on
        return p;
    }
}

const Palette& Palette::get (artwork::Theme theme)
{
    // Function-local statics are initialised once, on first use, and C++ makes that initialisation
    // thread-safe. Any theme other than bright gets the dark palette.
    static const Palette dark = makeDark();
    static const Palette bright = makeBright();
    return theme == artwork::Theme::bright ? bright : dark;
}
