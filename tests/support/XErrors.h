#pragma once

#include <dlfcn.h>

namespace testenv
{
    /** A plug-in leaves X errors to its host; a program that stands in for the
        host installs this, so a harmless error of a window without a window
        manager does not end it through Xlib's default handler. */
    inline void ignoreXErrors()
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);

        if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
            if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
                set ([] (void*, void*) { return 0; });
    }
}
