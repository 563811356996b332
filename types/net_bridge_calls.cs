// The internal calls of the bridge assembly "VtlNetBridge": the module's native side, registered
// by types/net_bridge.cpp before the bridge runs.
using System.Runtime.CompilerServices;

namespace VtlNetBridge {

static class NativeCalls {
    // An error-log line with the code.
    [MethodImpl(MethodImplOptions.InternalCall)]
    internal static extern void Log(int code, string text);

    // One exposed method found by CNetAssemblyWrapper.ListMethods, handed to the function list
    // being built on this thread: its name, the Desc of its QXPMethodAttribute, 1 when it returns
    // Int32 and takes one String, its condition texts and rights letters (null without a
    // QXPMethodCondAttribute) and its default argument (null without a QXPMethodDefArgAttribute).
    [MethodImpl(MethodImplOptions.InternalCall)]
    internal static extern void AddMethod(string name, string desc, int callable, string[] cond,
                                          string right, string arg);

    // The text expanded in the context of the module's call in progress on this thread; null when
    // there is none or the expansion gives nothing.
    [MethodImpl(MethodImplOptions.InternalCall)]
    internal static extern string Substitute(long moduleBase, string text);

    // A function of the system called in the context of the module's call in progress on this
    // thread: its result; -1 when there is none.
    [MethodImpl(MethodImplOptions.InternalCall)]
    internal static extern int CallFunction(long moduleBase, string name, string argument);
}

}
