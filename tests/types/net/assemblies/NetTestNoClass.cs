// No exposed class: the class carries no QXPClassAttribute.
using VTLNetModule;

namespace NetTestNoClass {

public class Unmarked {
    [QXPMethod("QXP Method")]
    public int Which(string argument) {
        return 1;
    }
}

}
