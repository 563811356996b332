// An exposed class whose constructor throws.
using System;
using VTLNetModule;

namespace NetTestThrowingConstructor {

[QXPClass("Exposed QXP class")]
public class Failing {
    public Failing() {
        throw new InvalidOperationException("no instance");
    }

    [QXPMethod("QXP Method")]
    public int Which(string argument) {
        return 1;
    }
}

}
