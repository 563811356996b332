// The runtime layer's test assembly: a class whose methods answer with what they were given,
// throw, and make the collector run.
using System;

namespace DotnetProbe {

public class Probe {
    readonly long m_number;

    public Probe(long number) {
        m_number = number;
    }

    public int Number() {
        return (int)m_number;
    }

    public int Length(string text) {
        return text == null ? -1 : text.Length;
    }

    public string Echo(string text) {
        return text;
    }

    // A text with characters inside and outside code page 1252.
    public string Mixed() {
        return "Gr\u00f6\u00dfe \u20ac \u2211 \u4e2d \ud83d\ude00";
    }

    public int Same(object other) {
        return ReferenceEquals(this, other) ? 1 : 0;
    }

    public int Throw(string message) {
        throw new InvalidOperationException(message);
    }

    public int ThrowWrapped(string message) {
        throw new ApplicationException("outer", new ArgumentException(message));
    }

    public void Collect() {
        for (int i = 0; i < 100000; ++i)
            new object[4].ToString();
        GC.Collect();
        GC.WaitForPendingFinalizers();
    }
}

}
