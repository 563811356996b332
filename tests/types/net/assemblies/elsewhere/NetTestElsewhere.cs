// A plug-in kept in another folder than the module, beside its own copy of the interface
// assembly: the attributes it carries are read all the same.
using VTLNetModule;

namespace NetTestElsewhere {

[QXPClass("Exposed QXP class")]
public class Remote {
    INetModuleBase m_moduleBase;

    public void SetModuleBase(INetModuleBase moduleBase) {
        m_moduleBase = moduleBase;
    }

    [QXPMethod("QXP Method")]
    public int Expand(string argument) {
        return m_moduleBase.Substitute(argument).Length;
    }
}

}
