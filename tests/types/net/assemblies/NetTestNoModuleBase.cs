// An exposed class without SetModuleBase: it works, but cannot call back.
using VTLNetModule;

namespace NetTestNoModuleBase {

[QXPClass("Exposed QXP class")]
public class Alone {
    [QXPMethod("QXP Method")]
    public int Length(string argument) {
        return argument.Length;
    }
}

}
