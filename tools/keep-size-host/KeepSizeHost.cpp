// A bare VST3 host for the review pictures: shows the plug-in's editor in a
// window of its own that keeps the size it opened with, as some hosts do. A
// resize the editor asks for (a layout switch) is refused, and the editor is
// given the window's size again. Runs until interrupted.
//
//   tarnwell_keep_size_host MODULE.so

#include "Vst3RunLoopFrame.h"

#include <dlfcn.h>

#include <csignal>
#include <cstdio>
#include <string>

// Last: its macros (None, Bool) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace vst3abi;

namespace
{
    volatile std::sig_atomic_t stopRequested = 0;

    struct Host : RunLoopFrame
    {
        tresult resizeView (IPlugView*, ViewRect* wanted) override
        {
            std::printf ("refused a resize to %d x %d\n", wanted->right - wanted->left, wanted->bottom - wanted->top);
            std::fflush (stdout);
            sizeToGiveBack = true;
            return resultFalse;
        }

        bool sizeToGiveBack = false;
    };

    int fail (const char* what)
    {
        std::fprintf (stderr, "keep-size host: %s\n", what);
        return 1;
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
        return fail ("usage: tarnwell_keep_size_host MODULE.so");

    std::signal (SIGINT, [] (int) { stopRequested = 1; });
    std::signal (SIGTERM, [] (int) { stopRequested = 1; });

    // A plug-in leaves X errors to its host; Xlib's default handler would end us.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return fail ("no display");

    auto* module = dlopen (argv[1], RTLD_NOW | RTLD_LOCAL);

    if (module == nullptr)
        return fail (dlerror());

    auto entry = reinterpret_cast<bool (*) (void*)> (dlsym (module, "ModuleEntry"));
    auto getFactory = reinterpret_cast<IPluginFactory* (*) ()> (dlsym (module, "GetPluginFactory"));
    auto* factory = entry != nullptr && entry (module) && getFactory != nullptr ? getFactory() : nullptr;

    if (factory == nullptr)
        return fail ("no factory");

    IComponent* component = nullptr;

    for (int32_t i = 0; i < factory->countClasses() && component == nullptr; ++i)
    {
        PClassInfo info {};

        if (factory->getClassInfo (i, &info) == resultOk && std::string (info.category) == "Audio Module Class")
            factory->createInstance (info.cid, componentIid.bytes, reinterpret_cast<void**> (&component));
    }

    TUID controllerId {};
    IEditController* controller = nullptr;

    if (component == nullptr || component->initialize (nullptr) != resultOk
        || component->getControllerClassId (controllerId) != resultOk
        || factory->createInstance (controllerId, editControllerIid.bytes, reinterpret_cast<void**> (&controller)) != resultOk
        || controller->initialize (nullptr) != resultOk)
        return fail ("no plug-in");

    auto* componentPoint = query<IConnectionPoint> (component, connectionPointIid);
    auto* controllerPoint = query<IConnectionPoint> (controller, connectionPointIid);
    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);

    auto* view = controller->createView ("editor");

    if (view == nullptr)
        return fail ("no editor");

    ViewRect kept;
    view->getSize (&kept);
    const auto width = (unsigned int) (kept.right - kept.left), height = (unsigned int) (kept.bottom - kept.top);

    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 40, 40, width, height, 0, 0, 0);
    XStoreName (display, window, "Keep-size host");

    // The window keeps its size: the window manager is told so as well.
    XSizeHints hints {};
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = (int) width;
    hints.min_height = hints.max_height = (int) height;
    XSetWMNormalHints (display, window, &hints);
    XMapWindow (display, window);
    XSync (display, False);

    Host host;
    view->setFrame (&host);

    if (view->attached ((void*) window, "X11EmbedWindowID") != resultOk)
        return fail ("the editor did not attach");

    std::printf ("showing %u x %u\n", width, height);
    std::fflush (stdout);

    while (stopRequested == 0)
    {
        host.serveOnce();

        if (host.sizeToGiveBack)
        {
            host.sizeToGiveBack = false;
            auto again = kept;
            view->onSize (&again);
        }
    }

    view->removed();
    view->setFrame (nullptr);
    view->release();
    componentPoint->disconnect (controllerPoint);
    controllerPoint->disconnect (componentPoint);
    componentPoint->release();
    controllerPoint->release();
    controller->terminate();
    controller->release();
    component->terminate();
    component->release();
    factory->release();

    if (auto exit = reinterpret_cast<bool (*)()> (dlsym (module, "ModuleExit")))
        exit();

    dlclose (module);
    XDestroyWindow (display, window);
    XCloseDisplay (display);
    return 0;
}
