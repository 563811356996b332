// The sample .NET plug-in "VtlSamplePlugin": one exposed method, NetSampleLength, which expands its
// argument through the callback object and returns the length of the result.
using VTLNetModule;

namespace VtlSamplePlugin {

[QXPClass("Exposed QXP class")]
public class SamplePlugin {
    INetModuleBase m_moduleBase;

    public void SetModuleBase(INetModuleBase moduleBase) {
        m_moduleBase = moduleBase;
    }

    [QXPMethod("QXP Method")]
    public int NetSampleLength(string argument) {
        string expanded = m_moduleBase != null ? m_moduleBase.Substitute(argument) : argument;
        return expanded.Length;
    }
}

}
