/*
 * Declares the VST3 binary interface as pure-virtual structs, all deriving from FUnknown, whose
 * virtual order has to match the slot order the module was built with. Iid turns four 32-bit words
 * into the 16-byte id that queryInterface and createInstance take, and query wraps queryInterface
 * into a typed pointer. Objects come back holding a reference, which the caller drops with release
 * once it is done with them.
 */
#pragma once

// The few VST3 interfaces a host needs to create a plug-in and show its
// editor, declared by their binary layout (Linux: no COM compatibility, so
// interface ids are stored big-endian), so that a test can drive a module
// through dlopen without the framework of its own.

#include <cstdint>
#include <cstring>

namespace vst3abi
{
    using tresult = int32_t;
    using TUID = char[16];

    // queryInterface answers noInterface when an object lacks the interface asked for.
    constexpr tresult resultOk = 0;
    constexpr tresult resultFalse = 1;
    constexpr tresult noInterface = -1;

    struct Iid
    {
        // Each word is stored most significant byte first: a word 0x12345678 becomes the bytes 12
        // 34 56 78.
        constexpr Iid (uint32_t a, uint32_t b, uint32_t c, uint32_t d) : bytes {
                                                                             byteOf (a, 24), byteOf (a, 16), byteOf (a, 8), byteOf (a, 0),
                                                                             byteOf (b, 24), byteOf (b, 16), byteOf (b, 8), byteOf (b, 0),
                                                                             byteOf (c, 24), byteOf (c, 16), byteOf (c, 8), byteOf (c, 0),
                                                                             byteOf (d, 24), byteOf (d, 16), byteOf (d, 8), byteOf (d, 0)
                                                                         }
        {
        }

        // A shift of 24 yields the top byte, a shift of 0 the bottom one.
        static constexpr char byteOf (uint32_t v, int shift) { return (char) ((v >> shift) & 0xff); }

        // Compares all 16 bytes against a raw TUID.
        bool operator== (const char* other) const { return std::memcmp (bytes, other, sizeof (bytes)) == 0; }

        // Passed directly wherever the interface expects a TUID or a const char* id.
        char bytes[16];
    };

    // clang-format off
    constexpr Iid funknownIid         { 0x00000000, 0x00000000, 0xC0000000, 0x00000046 };
    // Each constant pairs with the interface struct of the same name below.
    constexpr Iid componentIid        { 0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802 };
    constexpr Iid editControllerIid   { 0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E };
    constexpr Iid connectionPointIid  { 0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1 };
    constexpr Iid plugFrameIid        { 0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3 };
    constexpr Iid runLoopIid          { 0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389 };
    // clang-format on

    struct FUnknown
    {
        // Declaration order is vtable order here and in every struct below: adding, removing or
        // reordering a method shifts every later slot and calls the wrong function in the module.
        virtual tresult queryInterface (const TUID iid, void** obj) = 0;
        virtual uint32_t addRef() = 0;
        virtual uint32_t release() = 0;
    };

    // The array sizes are part of the binary layout, not limits chosen here.
    struct PFactoryInfo
    {
        char vendor[64];
        char url[256];
        char email[128];
        int32_t flags;
    };

    struct PClassInfo
    {
        TUID cid;
        int32_t cardinality;
        // Zero-terminated within its 32 bytes, so it can be turned into a string and compared with
        // a category name.
        char category[32];
        char name[64];
    };

    struct IPluginFactory : FUnknown
    {
        virtual tresult getFactoryInfo (PFactoryInfo* info) = 0;
        virtual int32_t countClasses() = 0;
        virtual tresult getClassInfo (int32_t index, PClassInfo* info) = 0;
        // cid and iid are both 16 raw bytes; on success obj receives a pointer that already holds
        // one reference.
        virtual tresult createInstance (const char* cid, const char* iid, void** obj) = 0;
    };

    struct IPluginBase : FUnknown
    {
        // context may be nullptr, as the test passes it.
        virtual tresult initialize (FUnknown* context) = 0;
        virtual tresult terminate() = 0;
    };

    struct IComponent : IPluginBase
    {
        virtual tresult getControllerClassId (TUID classId) = 0;
    };

    struct IPlugView;

    struct IEditController : IPluginBase
    {
        // The void* parameters stand in for SDK types never used here; the slots must still be
        // declared so createView keeps its place in the vtable.
        virtual tresult setComponentState (void* stream) = 0;
        virtual tresult setState (void* stream) = 0;
        virtual tresult getState (void* stream) = 0;
        virtual int32_t getParameterCount() = 0;
        virtual tresult getParameterInfo (int32_t index, void* info) = 0;
        virtual tresult getParamStringByValue (uint32_t id, double value, char16_t* text) = 0;
        virtual tresult getParamValueByString (uint32_t id, char16_t* text, double& value) = 0;
        virtual double normalizedParamToPlain (uint32_t id, double value) = 0;
        virtual double plainParamToNormalized (uint32_t id, double value) = 0;
        virtual double getParamNormalized (uint32_t id) = 0;
        virtual tresult setParamNormalized (uint32_t id, double value) = 0;
        virtual tresult setComponentHandler (void* handler) = 0;
        virtual IPlugView* createView (const char* name) = 0;
    };

    struct IConnectionPoint : FUnknown
    {
        virtual tresult connect (IConnectionPoint* other) = 0;
        virtual tresult disconnect (IConnectionPoint* other) = 0;
        virtual tresult notify (void* message) = 0;
    };

    // Width is right - left and height bottom - top.
    struct ViewRect
    {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
    };

    struct IPlugFrame : FUnknown
    {
        virtual tresult resizeView (IPlugView* view, ViewRect* newSize) = 0;
    };

    struct IPlugView : FUnknown
    {
        virtual tresult isPlatformTypeSupported (const char* type) = 0;
        // On X11 the type is "X11EmbedWindowID" and parent is the host window's id cast to a
        // pointer.
        virtual tresult attached (void* parent, const char* type) = 0;
        virtual tresult removed() = 0;
        virtual tresult onWheel (float distance) = 0;
        virtual tresult onKeyDown (char16_t key, int16_t keyCode, int16_t modifiers) = 0;
        virtual tresult onKeyUp (char16_t key, int16_t keyCode, int16_t modifiers) = 0;
        virtual tresult getSize (ViewRect* size) = 0;
        virtual tresult onSize (ViewRect* newSize) = 0;
        virtual tresult onFocus (uint8_t state) = 0;
        // setFrame (nullptr) detaches the frame before the view is released.
        virtual tresult setFrame (IPlugFrame* frame) = 0;
        virtual tresult canResize() = 0;
        virtual tresult checkSizeConstraint (ViewRect* rect) = 0;
    };

    struct IEventHandler : FUnknown
    {
        virtual void onFDIsSet (int fd) = 0;
    };

    struct ITimerHandler : FUnknown
    {
        virtual void onTimer() = 0;
    };

    struct IRunLoop : FUnknown
    {
        virtual tresult registerEventHandler (IEventHandler* handler, int fd) = 0;
        virtual tresult unregisterEventHandler (IEventHandler* handler) = 0;
        // The interval is in milliseconds.
        virtual tresult registerTimer (ITimerHandler* handler, uint64_t milliseconds) = 0;
        virtual tresult unregisterTimer (ITimerHandler* handler) = 0;
    };

    template <typename Interface>
    Interface* query (FUnknown* object, const Iid& iid)
    {
        void* result = nullptr;
        // On failure the result is nullptr; on success the pointer holds a reference the caller
        // must release, which a static_cast from void* keeps unchanged.
        return object->queryInterface (iid.bytes, &result) == resultOk ? static_cast<Interface*> (result) : nullptr;
    }
}
