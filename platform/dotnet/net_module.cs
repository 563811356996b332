// The plug-in interface assembly "NetModule": the attributes with which a .NET plug-in marks its
// exposed class and methods, and the callback interface through which it reaches the system. The
// bridge reads the attributes as properties; plug-ins reference this assembly, and the runtime
// layer resolves every such reference to the one copy beside the module.
using System;
using System.Reflection;

[assembly: AssemblyTitle("NetModule")]
[assembly: AssemblyVersion("1.0.0.0")]

namespace VTLNetModule {

// Marks the exposed class; Desc must be "Exposed QXP class".
[AttributeUsage(AttributeTargets.Class, AllowMultiple = true, Inherited = false)]
public class QXPClassAttribute : Attribute {
    public QXPClassAttribute(string desc) { Desc = desc; }
    public string Desc { get; private set; }
}

// Marks an exposed method; Desc must be "QXP Method".
[AttributeUsage(AttributeTargets.Method, AllowMultiple = true, Inherited = false)]
public class QXPMethodAttribute : Attribute {
    public QXPMethodAttribute(string desc) { Desc = desc; }
    public string Desc { get; private set; }
}

// The three condition texts of an exposed method and its rights letters.
[AttributeUsage(AttributeTargets.Method, AllowMultiple = true, Inherited = false)]
public class QXPMethodCondAttribute : Attribute {
    public QXPMethodCondAttribute(string[] cond, string right) {
        this.cond = cond;
        this.right = right;
    }
    public string[] cond { get; private set; }
    public string right { get; private set; }
}

// The default argument of an exposed method.
[AttributeUsage(AttributeTargets.Method, AllowMultiple = true, Inherited = false)]
public class QXPMethodDefArgAttribute : Attribute {
    public QXPMethodDefArgAttribute(string arg) { this.arg = arg; }
    public string arg { get; private set; }
}

// The callback object a plug-in receives through its method SetModuleBase. It works only within a
// call of one of the plug-in's functions, on the thread of that call.
public interface INetModuleBase {
    // The text expanded in the context of the call in progress; the text unchanged when that fails.
    string Substitute(string text);
    // 0 with the expanded text, or -1 (result then null).
    int Substitute(string text, out string result);
    // Calls a function of the system in the context of the call in progress: its result.
    int CallFunction(string name, string argument);
}

}
