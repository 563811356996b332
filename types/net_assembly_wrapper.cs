// CNetAssemblyWrapper, a .NET plug-in assembly as a module sees it: the loaded assembly, its
// exposed class (the first type marked "Exposed QXP class") and the one instance of that class.
// Each operation turns the runtime's exceptions into the module's codes, except CallFunction,
// whose caller reads the plug-in's exception.
using System;
using System.IO;
using System.Reflection;
using VTLNetModule;

namespace VtlNetBridge {

public class CNetAssemblyWrapper {
    const string ExposedClass = "Exposed QXP class";

    Assembly m_assembly;
    Type m_exposedType;
    object m_instance;

    // 1 loaded; 1000 no such file; 1001 the file is no assembly or cannot be loaded; 1002 other.
    public int LoadNetAssembly(string path) {
        try {
            m_assembly = Assembly.LoadFrom(path);
            return 1;
        } catch (FileNotFoundException) {
            return 1000;
        } catch (FileLoadException) {
            return 1001;
        } catch (BadImageFormatException) {
            return 1001;
        } catch (Exception) {
            return 1002;
        }
    }

    public string GetLocation() {
        return m_assembly == null ? "" : m_assembly.Location;
    }

    // 1, also when no class qualifies; 1000, 1001, 1002 for an argument-null, type-load or other
    // exception while the types are walked.
    public int SetExposedType() {
        try {
            foreach (Type type in m_assembly.GetTypes()) {
                object[] marks = type.GetCustomAttributes(typeof(QXPClassAttribute), false);
                if (marks.Length == 0)
                    continue;
                if (((QXPClassAttribute)marks[0]).Desc == ExposedClass) {
                    m_exposedType = type;
                    break;
                }
                NativeCalls.Log(13001, "Exposed QXP class in Net module " + m_assembly.Location +
                                           " : the argument of QXPClassAttribute should be \"" +
                                           ExposedClass + "\" ");
            }
            return 1;
        } catch (ArgumentNullException) {
            return 1000;
        } catch (TypeLoadException) {
            return 1001;
        } catch (ReflectionTypeLoadException) {
            return 1001;
        } catch (Exception) {
            return 1002;
        }
    }

    // 1 created; -1 when SetExposedType does not give 1; 1000 type-load failure; 1001 any other
    // failure, no exposed class and a throwing constructor among them.
    public int CreateInstance() {
        if (SetExposedType() != 1)
            return -1;
        try {
            m_instance = Activator.CreateInstance(m_exposedType);
            return 1;
        } catch (TypeLoadException) {
            return 1000;
        } catch (Exception) {
            return 1001;
        }
    }

    // Hands the callback object to the instance's method SetModuleBase: 1; 1000 when the class
    // has no such method; 1001 any other failure.
    public int SetNetModuleBase(object moduleBase) {
        try {
            m_exposedType.InvokeMember("SetModuleBase", BindingFlags.InvokeMethod, null,
                                       m_instance, new object[] { moduleBase });
            return 1;
        } catch (MissingMethodException) {
            return 1000;
        } catch (Exception) {
            return 1001;
        }
    }

    public Type GetExposedType() {
        return m_exposedType;
    }

    // Reports each public method of the exposed class that carries a QXPMethodAttribute, in the
    // order Type.GetMethods gives them, through NativeCalls.AddMethod: 1; 1000, 1001, 1002 for an
    // argument-null, type-load or other exception (the methods reported until then stay).
    public int ListMethods() {
        try {
            foreach (MethodInfo method in m_exposedType.GetMethods()) {
                object[] marks = method.GetCustomAttributes(typeof(QXPMethodAttribute), false);
                if (marks.Length == 0)
                    continue;
                ParameterInfo[] parameters = method.GetParameters();
                bool callable = method.ReturnType == typeof(int) && parameters.Length == 1 &&
                                parameters[0].ParameterType == typeof(string);
                object[] conditions =
                    method.GetCustomAttributes(typeof(QXPMethodCondAttribute), false);
                object[] defaults =
                    method.GetCustomAttributes(typeof(QXPMethodDefArgAttribute), false);
                QXPMethodCondAttribute condition =
                    conditions.Length > 0 ? (QXPMethodCondAttribute)conditions[0] : null;
                NativeCalls.AddMethod(
                    method.Name, ((QXPMethodAttribute)marks[0]).Desc, callable ? 1 : 0,
                    condition == null ? null : condition.cond,
                    condition == null ? null : condition.right,
                    defaults.Length > 0 ? ((QXPMethodDefArgAttribute)defaults[0]).arg : null);
            }
            return 1;
        } catch (ArgumentNullException) {
            return 1000;
        } catch (TypeLoadException) {
            return 1001;
        } catch (Exception) {
            return 1002;
        }
    }

    // Runs the instance's method of that name with the argument: its Int32 result. Throws what
    // the invocation throws (the plug-in's exception as the inner one).
    public int CallFunction(string name, string argument) {
        return (int)m_exposedType.InvokeMember(name, BindingFlags.InvokeMethod, null, m_instance,
                                               new object[] { argument });
    }
}

}
