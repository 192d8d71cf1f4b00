#pragma once

namespace testenv
{
    /** Events the X library has read from the framework's connection and not
        yet handed out: what a run loop woken by the socket alone cannot see. */
    int queuedXEvents();

    /** Has the X server send the window an exposure of its whole area, as
        when it is uncovered. */
    void exposeWindow (void* nativeHandle);

    /** Takes the window off the screen, or puts it back, behind the
        framework's back (as a host hides the tab holding it), and waits until
        the server has done so. */
    void setWindowMapped (void* nativeHandle, bool mapped);

    /** How many requests have been sent on the framework's connection so far. */
    unsigned long xRequestsSent();
}
