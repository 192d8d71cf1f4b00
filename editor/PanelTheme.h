#pragma once

#include <juce_core/juce_core.h>

/** The main panel's choices of theme and layout, and the pictures they select. */
struct PanelTheme
{
    static constexpr int dark = 0;
    static constexpr int bright = 1;

    /** The theme switch starts on unless its entry holds 1 (a missing entry reads 0). */
    static bool themeSwitchStartsOn (const juce::var& entry);

    /** The layout switch (compact) starts on only for entries other than 0 and 1. */
    static bool compactSwitchStartsOn (const juce::var& entry);

    /** The stored theme option, 0-based: 0 dark, 1 bright, 2 follow the switch. */
    static int themeOption (const juce::var& entry);

    struct Choice
    {
        int theme;
        bool switchVisible;
    };

    /** Dark or bright from the stored option, following the switch for option 3, a missing or odd value. */
    static Choice choose (const juce::var& optionEntry, bool themeSwitchOn);

    static int backgroundImage (int theme, bool compact) noexcept;
    static int overlayImage (int theme) noexcept;
    static int modeLampImage (int theme) noexcept;
    static int dynamicsLampImage (int theme) noexcept;
    static double designHeight (bool compact) noexcept;
};
