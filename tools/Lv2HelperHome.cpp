// Linked into the LV2 manifest helper, which loads the plug-in at build time
// to write its description. The plug-in writes its preset folder when it is
// created; this gives the helper a home inside the build tree, so a build
// never writes into the home folder of whoever runs it.

#include <stdlib.h>

namespace
{
    const bool homeIsolated = [] {
        setenv ("HOME", TARNWELL_HELPER_HOME, 1);
        setenv ("XDG_DATA_HOME", TARNWELL_HELPER_HOME "/share", 1);
        setenv ("XDG_CONFIG_HOME", TARNWELL_HELPER_HOME "/config", 1);
        return true;
    }();
}
