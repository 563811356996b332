// Several marked classes: one whose Desc differs only in case (not exposed, logged), then two
// rightly marked ones, of which the first that Assembly.GetTypes returns is exposed.
using VTLNetModule;

namespace NetTestClasses {

[QXPClass("exposed QXP class")]
public class Lower {
    [QXPMethod("QXP Method")]
    public int Which(string argument) {
        return 0;
    }
}

[QXPClass("Exposed QXP class")]
public class First {
    [QXPMethod("QXP Method")]
    public int Which(string argument) {
        return 1;
    }
}

[QXPClass("Exposed QXP class")]
public class Second {
    [QXPMethod("QXP Method")]
    public int Which(string argument) {
        return 2;
    }
}

}
