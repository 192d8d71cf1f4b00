#include "resources/ArtworkInventory.h"

namespace artwork
{
    namespace
    {
        using P = Picture;
        constexpr auto S = Theme::shared;
        constexpr auto D = Theme::dark;
        constexpr auto B = Theme::bright;

        // The build reads this table: one entry a line, each line starting with
        // its number and ending with the number whose pixels it shares (0 when
        // it has its own), so keep that form. Knobs of one kind look alike, and
        // sharing their pixels embeds and decodes each look once.
        const std::vector<ImageEntry> entries {
            // clang-format off
            {   1, P::arrowLeft,            S,   22,    76,   2,   0 },
            {   2, P::arrowRight,           S,   22,    76,   2,   0 },
            {   4, P::backgroundCompact,    D, 1924,   562,   1,   0 },
            {   5, P::makeupCompactDetent,  D,  138,   138,   1,  32 },
            {   6, P::makeupCompact,        D,  138, 16698, 121,  33 },
            {   7, P::mixCompactDetent,     D,  138,   138,   1,  26 },
            {   8, P::mixCompact,           D,  138, 16698, 121,  29 },
            {   9, P::scHpfCompactDetent,   D,  138,   138,   1,   0 },
            {  10, P::scHpfCompact,         D,  138, 16698, 121,   0 },
            {  11, P::txInCompactDetent,    D,  138,   138,   1,  32 },
            {  12, P::txInCompact,          D,  138, 16698, 121,  33 },
            {  16, P::backgroundFull,       D, 1924,   822,   1,   0 },
            {  17, P::linkLit,              D,  304,  7869,  61,   0 },
            {  18, P::layoutSwitch,         D,   65,    64,   2,   0 },
            {  19, P::link,                 D,  304,  7869,  61,   0 },
            {  20, P::meterModeSwitch,      D,   75,    78,   2,   0 },
            {  21, P::bias,                 D,  138, 16698, 121,  33 },
            {  23, P::makeupDetent,         D,  138,   138,   1,  32 },
            {  24, P::makeup,               D,  138, 16698, 121,  33 },
            {  25, P::saveSizeButton,       D,   50,    48,   2,   0 },
            {  26, P::mixDetent,            D,  138,   138,   1,   0 },
            {  27, P::attackLit,            D,  152, 40703, 101,   0 },
            {  28, P::attack,               D,  152, 40703, 101,   0 },
            {  29, P::mix,                  D,  138, 16698, 121,   0 },
            {  30, P::overdriveDetent,      D,  190,   164,   1,   0 },
            {  31, P::overdrive,            D,  190, 19844, 121,   0 },
            {  32, P::txInDetent,           D,  138,   138,   1,   0 },
            {  33, P::txIn,                 D,  138, 16698, 121,   0 },
            {  34, P::outDetent,            D,   40,    40,   1,   0 },
            {  35, P::out,                  D,   40,  3240,  81,   0 },
            {  36, P::ratio,                D,  225,  1575,   7,   0 },
            {  37, P::threshold,            D,  225, 31725, 141,   0 },
            {  38, P::dynamicsLamp,         D,   87,   174,   2,   0 },
            {  39, P::modeLamp,             D,   87,   261,   3,   0 },
            {  40, P::dynamics,             D,  483, 16059, 101,   0 },
            {  41, P::knee,                 D,  152,  2015,   5,   0 },
            {  43, P::psi,                  D,  152, 40703, 101,  28 },
            {  44, P::releaseLit,           D,  152, 40703, 101,   0 },
            {  45, P::release,              D,  152, 40703, 101,   0 },
            {  46, P::scHpf,                D,  304,  1290,  10,   0 },
            {  47, P::lookAheadSwitch,      D,  111,   132,   2,   0 },
            {  48, P::soulSwitch,           D,  111,   132,   2,   0 },
            {  49, P::sectionGrRing,        D,  256, 29610, 141,   0 },
            {  50, P::captionStereo,        D,  299,    90,   2,   0 },
            {  51, P::captionMono,          D,  299,    90,   2,   0 },
            {  52, P::meterFaceGr,          D,  483,   405,   1,   0 },
            {  53, P::meterFaceLevel,       D,  483,   405,   1,   0 },
            {  54, P::grNeedle,             D,  370, 27636, 141,   0 },
            {  55, P::inputNeedle,          D,  370, 25284, 129,   0 },
            {  56, P::outputNeedle,         D,  370, 25284, 129,   0 },
            {  57, P::monoOverlay,          D, 1924,   822,   1,   0 },
            {  58, P::animation,            D, 1914, 31800,  60,   0 },
            {  59, P::backgroundCompact,    B, 1924,   562,   1,   0 },
            {  60, P::makeupCompactDetent,  B,  138,   138,   1, 115 },
            {  61, P::makeupCompact,        B,  138, 16698, 121, 114 },
            {  62, P::mixCompactDetent,     B,  138,   138,   1, 111 },
            {  63, P::mixCompact,           B,  138, 16698, 121, 110 },
            {  64, P::scHpfCompactDetent,   B,  138,   138,   1,   0 },
            {  65, P::scHpfCompact,         B,  138, 16698, 121,   0 },
            {  66, P::txInCompactDetent,    B,  138,   138,   1, 115 },
            {  67, P::txInCompact,          B,  138, 16698, 121, 114 },
            {  71, P::backgroundFull,       B, 1924,   822,   1,   0 },
            {  72, P::layoutSwitch,         B,   65,    64,   2,   0 },
            {  73, P::feelSwitch,           S,   75,    88,   2,   0 },
            {  74, P::stepSwitch,           S,   48,    88,   2,   0 },
            {  75, P::linkLit,              B,  304,  7869,  61,   0 },
            {  76, P::link,                 B,  304,  7869,  61,   0 },
            {  77, P::themeSwitch,          S,   50,   100,   2,   0 },
            {  78, P::meterModeSwitch,      B,   75,    78,   2,   0 },
            {  79, P::bypassSwitch,         S,   60,    76,   2,   0 },
            {  80, P::phaseSwitch,          S,   58,    76,   2,   0 },
            {  81, P::sidechainSwitch,      S,   58,    76,   2,   0 },
            {  82, P::hammerSwitch,         S,   58,   114,   3,   0 },
            {  83, P::subSwitch,            S,   65,    76,   2,   0 },
            {  84, P::osTypeSwitch,         S,   77,   114,   3,   0 },
            {  85, P::hissSwitch,           S,   65,    76,   2,   0 },
            {  86, P::osSwitch,             S,   60,    76,   2,   0 },
            {  92, P::compareSwitch,        S,   96,    76,   2,   0 },
            {  93, P::compareCopy,          S,   64,   152,   4,   0 },
            {  94, P::limiterModeSwitch,    S,   75,   114,   3,   0 },
            {  95, P::limiterThreshold,     S,  120,  4114, 121,   0 },
            {  96, P::clipperKnee,          S,  120,  4114, 121,   0 },
            {  97, P::attackLit,            B,  152, 40703, 101,   0 },
            {  99, P::attack,               B,  152, 40703, 101,   0 },
            { 100, P::limiterRelease,       S,  120,  4114, 121,   0 },
            { 101, P::outputGrBar,          S,  104,  3366,  99,   0 },
            { 103, P::menuButton,           S,   62,    76,   2,   0 },
            { 107, P::bias,                 B,  138, 16698, 121, 114 },
            { 108, P::makeup,               B,  138, 16698, 121, 114 },
            { 109, P::makeupDetent,         B,  138,   138,   1, 115 },
            { 110, P::mix,                  B,  138, 16698, 121,   0 },
            { 111, P::mixDetent,            B,  138,   138,   1,   0 },
            { 112, P::overdrive,            B,  190, 19844, 121,   0 },
            { 113, P::overdriveDetent,      B,  190,   164,   1,   0 },
            { 114, P::txIn,                 B,  138, 16698, 121,   0 },
            { 115, P::txInDetent,           B,  138,   138,   1,   0 },
            { 116, P::out,                  B,   40,  3240,  81,   0 },
            { 117, P::outDetent,            B,   40,    40,   1,   0 },
            { 120, P::ratio,                B,  225,  1575,   7,   0 },
            { 121, P::threshold,            B,  225, 31725, 141,   0 },
            { 123, P::dynamicsLamp,         B,   87,   174,   2,   0 },
            { 124, P::modeLamp,             B,   87,   261,   3,   0 },
            { 125, P::logo,                 S,  512,   512,   1,   0 },
            { 127, P::inputPeakLeds,        S,   11,  8928,  48,   0 },
            { 128, P::outputPeakLeds,       S,   11,  8928,  48, 127 },
            { 129, P::saveSizeButton,       B,   50,    48,   2,   0 },
            { 130, P::dynamics,             B,  483, 16059, 101,   0 },
            { 131, P::knee,                 B,  152,  2015,   5,   0 },
            { 133, P::psi,                  B,  152, 40703, 101,  99 },
            { 134, P::releaseLit,           B,  152, 40703, 101,   0 },
            { 136, P::release,              B,  152, 40703, 101,   0 },
            { 137, P::scHpf,                B,  304,  1290,  10,   0 },
            { 138, P::lookAheadSwitch,      B,  111,   132,   2,   0 },
            { 139, P::soulSwitch,           B,  111,   132,   2,   0 },
            { 140, P::sectionGrRing,        B,  256, 29610, 141,   0 },
            { 141, P::captionStereo,        B,  299,    90,   2,   0 },
            { 142, P::captionMono,          B,  299,    90,   2,   0 },
            { 143, P::grNeedle,             B,  370, 27636, 141,   0 },
            { 144, P::inputNeedle,          B,  370, 25284, 129,   0 },
            { 145, P::outputNeedle,         B,  370, 25284, 129,   0 },
            { 147, P::monoOverlay,          B, 1924,   822,   1,   0 },
            { 148, P::meterFaceGr,          B,  483,   405,   1,   0 },
            { 149, P::meterFaceLevel,       B,  483,   405,   1,   0 },
            { 150, P::trimmedInputBar,      S,  316, 12320, 140,   0 },
            // clang-format on
        };
    }

    const std::vector<ImageEntry>& ArtworkInventory::all()
    {
        return entries;
    }

    const ImageEntry* ArtworkInventory::find (int number)
    {
        for (auto& e : entries)
            if (e.number == number)
                return &e;

        return nullptr;
    }

    const ImageEntry* ArtworkInventory::partnerOf (const ImageEntry& item)
    {
        if (item.theme == Theme::shared)
            return nullptr;

        for (auto& e : entries)
            if (e.picture == item.picture && e.theme != item.theme && e.theme != Theme::shared)
                return &e;

        return nullptr;
    }
}
