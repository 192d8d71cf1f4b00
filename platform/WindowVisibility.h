#pragma once

// Whether a native window is mapped on screen together with every window that
// holds it. A minimised window and a window inside a host's hidden tab are
// not; where the window system cannot be asked, every window counts as shown.
namespace platform
{
    bool isNativeWindowViewable (void* nativeWindowHandle);
}
