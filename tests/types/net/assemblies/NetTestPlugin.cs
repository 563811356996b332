// The .NET module tests' main plug-in: accepted and refused methods, conditions, rights and
// default arguments, a throwing method, calls back into the system (nested ones too) and a thread
// of its own that uses the callback object.
using System;
using System.Threading;
using VTLNetModule;

namespace NetTestPlugin {

[QXPClass("Exposed QXP class")]
public class Plugin {
    INetModuleBase m_moduleBase;
    Thread m_thread;
    readonly ManualResetEvent m_release = new ManualResetEvent(false);
    int m_threadResult;

    public void SetModuleBase(INetModuleBase moduleBase) {
        m_moduleBase = moduleBase;
    }

    [QXPMethod("QXP Method")]
    public int Check(string argument) {
        return argument.Length;
    }

    [QXPMethod("QXP Method")]
    public long Wide(string argument) {
        return 1;
    }

    [QXPMethod("QXP Method")]
    public int TwoTexts(string first, string second) {
        return 1;
    }

    [QXPMethod("QXP Method")]
    public int NoArgument() {
        return 1;
    }

    [QXPMethod("qxp method")]
    public int WrongDesc(string argument) {
        return 1;
    }

    public int NotMarked(string argument) {
        return 1;
    }

    [QXPMethod("QXP Method")]
    public int Twin(string argument) {
        return 1;
    }

    [QXPMethod("QXP Method")]
    public int TWIN(string argument) {
        return 2;
    }

    [QXPMethod("QXP Method")]
    [QXPMethodCond(new string[] { "1=1", "1=1" }, " rWx")]
    public int TwoConditions(string argument) {
        return 1;
    }

    [QXPMethod("QXP Method")]
    [QXPMethodCond(new string[] { "TRUE", "", "1=0" }, "")]
    public int ThreeConditions(string argument) {
        return 1;
    }

    [QXPMethod("QXP Method")]
    [QXPMethodDefArg("fallback")]
    public int Defaulted(string argument) {
        return argument == "fallback" ? 1 : 0;
    }

    // The plug-in's own message holds characters outside code page 1252.
    [QXPMethod("QXP Method")]
    public int Throws(string argument) {
        throw new InvalidOperationException("Gr\u00f6\u00dfe \u2211 " + argument);
    }

    // The argument expanded through the callback object: its length.
    [QXPMethod("QXP Method")]
    public int Expand(string argument) {
        return m_moduleBase.Substitute(argument).Length;
    }

    // 0 with the expanded text's length added, or -1.
    [QXPMethod("QXP Method")]
    public int ExpandOut(string argument) {
        string result;
        int answer = m_moduleBase.Substitute(argument, out result);
        return answer == 0 ? result.Length : answer;
    }

    // The argument is a function's name, a blank and the argument for it: calls that function
    // through the system (nested into this plug-in when it is one of its own), then expands the
    // argument again: 100 times the function's result plus the length of the expansion.
    [QXPMethod("QXP Method")]
    public int CallAndExpand(string argument) {
        int blank = argument.IndexOf(' ');
        string name = blank < 0 ? argument : argument.Substring(0, blank);
        string rest = blank < 0 ? "" : argument.Substring(blank + 1);
        int inner = m_moduleBase.CallFunction(name, rest);
        return inner * 100 + m_moduleBase.Substitute(rest).Length;
    }

    // A thread of the plug-in's own waits until Release, then uses the callback object with the
    // argument: Collect gives 1 when Substitute gave the text unchanged, plus 10 when its other
    // form gave -1, plus 100 when CallFunction gave -1.
    [QXPMethod("QXP Method")]
    public int StartThread(string argument) {
        m_thread = new Thread(() => {
            m_release.WaitOne();
            string result;
            m_threadResult = (m_moduleBase.Substitute(argument) == argument ? 1 : 0) +
                             (m_moduleBase.Substitute(argument, out result) == -1 ? 10 : 0) +
                             (m_moduleBase.CallFunction("Check", argument) == -1 ? 100 : 0);
        });
        m_thread.Start();
        return 0;
    }

    [QXPMethod("QXP Method")]
    public int Release(string argument) {
        m_release.Set();
        return 0;
    }

    [QXPMethod("QXP Method")]
    public int Collect(string argument) {
        m_thread.Join();
        return m_threadResult;
    }
}

}
