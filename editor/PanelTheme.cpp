/*
 * Maps the stored theme and layout entries to the switches' starting states and to a theme, and
 * maps theme and layout to picture numbers; any theme other than dark selects the bright pictures.
 */
#include "editor/PanelTheme.h"

#include "editor/PanelLayout.h"

namespace
{
    // A missing entry reads as its placeholder text, whose integer value is 0.
    int integerOf (const juce::var& entry)
    {
        return (int) entry;
    }
}

bool PanelTheme::themeSwitchStartsOn (const juce::var& entry)
{
    return integerOf (entry) != 1;
}

bool PanelTheme::compactSwitchStartsOn (const juce::var& entry)
{
    const auto v = integerOf (entry);
    return v != 0 && v != 1;
}

// Entries 1 to 3 give 0 to 2, a missing entry (0) also gives 2, and any other value comes out one
// lower.
int PanelTheme::themeOption (const juce::var& entry)
{
    const auto opt = (int) ((float) integerOf (entry) - 1.0f);
    return opt == -1 ? 2 : opt;
}

PanelTheme::Choice PanelTheme::choose (const juce::var& optionEntry, bool themeSwitchOn)
{
    const auto opt = themeOption (optionEntry);
    // Any option but 0 and 1 follows the switch, yet the switch is shown only for option 2.
    const auto theme = (opt == 0 || opt == 1) ? opt : (themeSwitchOn ? bright : dark);
    return { theme, opt == 2 };
}

int PanelTheme::backgroundImage (int theme, bool compact) noexcept
{
    if (theme == dark)
        return compact ? 4 : 16;

    return compact ? 59 : 71;
}

int PanelTheme::overlayImage (int theme) noexcept
{
    return theme == dark ? 57 : 147;
}

int PanelTheme::modeLampImage (int theme) noexcept
{
    return theme == dark ? 39 : 124;
}

int PanelTheme::dynamicsLampImage (int theme) noexcept
{
    return theme == dark ? 38 : 123;
}

double PanelTheme::designHeight (bool compact) noexcept
{
    return compact ? PanelLayout::compactDesignHeight : PanelLayout::fullDesignHeight;
}
