#pragma once

namespace testenv
{
    /** Events the X library has read from the framework's connection and not
        yet handed out: what a run loop woken by the socket alone cannot see. */
    int queuedXEvents();

    /** Has the X server send the window an exposure of its whole area, as
        when it is uncovered. */
    void exposeWindow (void* nativeHandle);
}
