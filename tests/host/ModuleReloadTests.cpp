// Loads the built VST3 module with dlopen, as a host does when it scans or
// opens and closes projects, creates the plug-in and its editor in a window,
// unloads it again, and counts the process's connections to the X server.
// Only the module itself is loaded: no copy of the framework in this program.

#include "Vst3RunLoopFrame.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Last: its macros (None, Bool) would clash with the names above.
#include <X11/Xlib.h>

using namespace vst3abi;

namespace
{
    // Sockets of this process whose other end is an X server's.
    int xConnections()
    {
        int count = 0;

        for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/fd"))
        {
            const int fd = std::atoi (entry.path().filename().c_str());
            sockaddr_un peer {};
            socklen_t length = sizeof (peer);

            if (getpeername (fd, (sockaddr*) &peer, &length) != 0 || peer.sun_family != AF_UNIX)
                continue;

            // An abstract address starts with a zero byte.
            const auto pathLength = length - offsetof (sockaddr_un, sun_path);
            const std::string path (peer.sun_path, std::min<size_t> (pathLength, sizeof (peer.sun_path)));

            if (path.find ("/.X11-unix/X") != std::string::npos)
                ++count;
        }

        return count;
    }

    bool isMapped (const std::string& module)
    {
        std::ifstream maps ("/proc/self/maps");
        std::string line;

        while (std::getline (maps, line))
            if (line.find (module) != std::string::npos)
                return true;

        return false;
    }

    // The host's window frame: the editor's resizes are granted.
    struct HostFrame : RunLoopFrame
    {
        tresult resizeView (IPlugView* view, ViewRect* size) override { return view->onSize (size); }
    };

    struct XWindow
    {
        XWindow()
        {
            // A plug-in leaves X errors to its host (a window without a window
            // manager raises harmless ones); Xlib's default handler would end us.
            XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
            display = XOpenDisplay (nullptr);

            if (display != nullptr)
            {
                window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1000, 600, 0, 0, 0);
                XMapWindow (display, window);
                XSync (display, False);
            }
        }

        ~XWindow()
        {
            if (display != nullptr)
            {
                XDestroyWindow (display, window);
                XCloseDisplay (display);
            }
        }

        // Whether a window of the plug-in's is shown inside this one.
        bool holdsAShownWindow() const
        {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            bool shown = false;

            if (XQueryTree (display, window, &root, &parent, &children, &count) != 0)
            {
                for (unsigned int i = 0; i < count; ++i)
                {
                    XWindowAttributes attributes {};
                    shown = shown || (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable);
                }

                XFree (children);
            }

            return shown;
        }

        Display* display = nullptr;
        Window window = 0;
    };

    // One load of the module: the plug-in and its controller, connected as a
    // host connects them, and with a window, its editor; everything released
    // and the module unloaded when it goes.
    struct LoadedModule
    {
        explicit LoadedModule (const char* path)
        {
            handle = dlopen (path, RTLD_NOW | RTLD_LOCAL);

            if (handle == nullptr)
                return;

            auto entry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry"));
            auto getFactory = reinterpret_cast<IPluginFactory* (*) ()> (dlsym (handle, "GetPluginFactory"));
            entered = entry != nullptr && entry (handle);
            factory = getFactory != nullptr ? getFactory() : nullptr;

            if (factory == nullptr)
                return;

            for (int32_t i = 0; i < factory->countClasses() && component == nullptr; ++i)
            {
                PClassInfo info {};

                if (factory->getClassInfo (i, &info) == resultOk && std::string (info.category) == "Audio Module Class")
                    factory->createInstance (info.cid, componentIid.bytes, reinterpret_cast<void**> (&component));
            }

            if (component == nullptr || component->initialize (nullptr) != resultOk)
                return;

            TUID controllerId {};

            if (component->getControllerClassId (controllerId) != resultOk
                || factory->createInstance (controllerId, editControllerIid.bytes, reinterpret_cast<void**> (&controller)) != resultOk
                || controller->initialize (nullptr) != resultOk)
                return;

            componentPoint = query<IConnectionPoint> (component, connectionPointIid);
            controllerPoint = query<IConnectionPoint> (controller, connectionPointIid);

            if (componentPoint != nullptr && controllerPoint != nullptr)
            {
                componentPoint->connect (controllerPoint);
                controllerPoint->connect (componentPoint);
            }
        }

        bool openEditor (HostFrame& frame, XWindow& parent)
        {
            if (controller == nullptr || (view = controller->createView ("editor")) == nullptr)
                return false;

            view->setFrame (&frame);
            attached = view->attached ((void*) parent.window, "X11EmbedWindowID") == resultOk;
            return attached;
        }

        ~LoadedModule()
        {
            if (view != nullptr)
            {
                if (attached)
                    view->removed();

                view->setFrame (nullptr);
                view->release();
            }

            if (componentPoint != nullptr && controllerPoint != nullptr)
            {
                componentPoint->disconnect (controllerPoint);
                controllerPoint->disconnect (componentPoint);
                componentPoint->release();
                controllerPoint->release();
            }

            if (controller != nullptr)
            {
                controller->terminate();
                controller->release();
            }

            if (component != nullptr)
            {
                component->terminate();
                component->release();
            }

            if (factory != nullptr)
                factory->release();

            if (handle != nullptr)
            {
                if (auto exit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")); exit != nullptr && entered)
                    exit();

                dlclose (handle);
            }
        }

        void* handle = nullptr;
        bool entered = false;
        IPluginFactory* factory = nullptr;
        IComponent* component = nullptr;
        IEditController* controller = nullptr;
        IConnectionPoint* componentPoint = nullptr;
        IConnectionPoint* controllerPoint = nullptr;
        IPlugView* view = nullptr;
        bool attached = false;
    };

    // The plug-in writes its presets under the user's folders: a fresh home of
    // its own for this process, removed afterwards.
    struct TemporaryHome
    {
        TemporaryHome()
        {
            char pattern[] = "/tmp/tarnwell-reload-XXXXXX";

            if (mkdtemp (pattern) != nullptr)
                path = pattern;

            setenv ("HOME", path.c_str(), 1);
            setenv ("XDG_DATA_HOME", (path + "/share").c_str(), 1);
            setenv ("XDG_CONFIG_HOME", (path + "/config").c_str(), 1);
        }

        ~TemporaryHome()
        {
            std::error_code ignored;
            std::filesystem::remove_all (path, ignored);
        }

        std::string path;
    };
}

TEST (ModuleReload, LoadingAndUnloadingThreeHundredTimesLeavesNoXConnectionBehind)
{
    TemporaryHome home;
    XWindow parent;

    if (parent.display == nullptr)
        GTEST_SKIP() << "needs a display";

    const std::string module = TARNWELL_VST3_BINARY;
    ASSERT_FALSE (isMapped (module));
    const auto before = xConnections();
    ASSERT_EQ (before, 1) << "this program's own connection, seen by the count";

    for (int cycle = 0; cycle < 300; ++cycle)
    {
        {
            HostFrame frame;
            LoadedModule loaded (module.c_str());
            ASSERT_NE (loaded.controller, nullptr) << "cycle " << cycle;
            ASSERT_TRUE (loaded.openEditor (frame, parent)) << "cycle " << cycle;
            ASSERT_TRUE (frame.serveUntil ([&] { return parent.holdsAShownWindow(); })) << "the editor is shown, cycle " << cycle;

            if (cycle == 0)
                EXPECT_GT (xConnections(), before) << "the plug-in's own connection, seen by the count";
        }

        ASSERT_FALSE (isMapped (module)) << "unloaded, cycle " << cycle;
        ASSERT_EQ (xConnections(), before) << "after cycle " << cycle;
    }
}
