#pragma once

#include <vector>

namespace artwork
{
    /** The theme an embedded picture belongs to. A shared picture is drawn in both. */
    enum class Theme
    {
        shared,
        dark,
        bright
    };

    /** What a picture shows, independent of its theme: the dark and the bright
        variant of one control share the same Picture. */
    enum class Picture
    {
        backgroundFull,
        backgroundCompact,
        monoOverlay,
        modeLamp,
        dynamicsLamp,
        meterFaceLevel,
        meterFaceGr,
        inputNeedle,
        outputNeedle,
        grNeedle,
        captionStereo,
        captionMono,
        inputPeakLeds,
        outputPeakLeds,
        trimmedInputBar,
        sectionGrRing,
        outputGrBar,
        animation,
        logo,
        arrowLeft,
        arrowRight,
        bypassSwitch,
        phaseSwitch,
        osSwitch,
        sidechainSwitch,
        compareSwitch,
        compareCopy,
        menuButton,
        saveSizeButton,
        hissSwitch,
        subSwitch,
        feelSwitch,
        soulSwitch,
        lookAheadSwitch,
        stepSwitch,
        layoutSwitch,
        themeSwitch,
        osTypeSwitch,
        hammerSwitch,
        limiterModeSwitch,
        meterModeSwitch,
        limiterThreshold,
        limiterRelease,
        clipperKnee,
        attack,
        attackLit,
        release,
        releaseLit,
        psi,
        knee,
        threshold,
        ratio,
        overdrive,
        overdriveDetent,
        txIn,
        txInDetent,
        bias,
        makeup,
        makeupDetent,
        mix,
        mixDetent,
        out,
        outDetent,
        link,
        linkLit,
        dynamics,
        scHpf,
        txInCompact,
        txInCompactDetent,
        makeupCompact,
        makeupCompactDetent,
        scHpfCompact,
        scHpfCompactDetent,
        mixCompact,
        mixCompactDetent
    };

    /** One embedded PNG: its number, what it shows, its theme and its exact
        geometry. Strips are vertical, frame 0 at the top, all frames equally high. */
    struct ImageEntry
    {
        int number;
        Picture picture;
        Theme theme;
        int width;
        int height;
        int frames;
        int sameAs; // the picture whose pixels this one shows, or 0 when it has its own

        int frameHeight() const noexcept { return height / frames; }
    };

    /** Every embedded picture of the product, once. The build generates exactly
        these images and the registry serves exactly these numbers. */
    class ArtworkInventory
    {
    public:
        static const std::vector<ImageEntry>& all();

        /** Null when no picture carries the number. */
        static const ImageEntry* find (int number);

        /** The same picture in the other theme; null for shared and unpaired pictures. */
        static const ImageEntry* partnerOf (const ImageEntry&);

        /** The file name the build gives the picture, e.g. "img016.png". */
        static const char* fileNameFormat() noexcept { return "img%03d.png"; }
    };
}
