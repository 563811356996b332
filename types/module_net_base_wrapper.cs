// CModuleNetBaseWrapper, the callback object a .NET plug-in receives: it implements the interface
// assembly's INetModuleBase over the module's callback state, which it names by the number the
// module gave it. Outside a call of the module on the calling thread it reaches nothing.
using VTLNetModule;

namespace VtlNetBridge {

public class CModuleNetBaseWrapper : INetModuleBase {
    readonly long m_moduleBase;

    public CModuleNetBaseWrapper(long moduleBase) {
        m_moduleBase = moduleBase;
    }

    public string Substitute(string text) {
        string expanded = NativeCalls.Substitute(m_moduleBase, text);
        return expanded ?? text;
    }

    public int Substitute(string text, out string result) {
        result = NativeCalls.Substitute(m_moduleBase, text);
        return result == null ? -1 : 0;
    }

    public int CallFunction(string name, string argument) {
        return NativeCalls.CallFunction(m_moduleBase, name, argument);
    }
}

}
