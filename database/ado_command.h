#pragma once
// CADOCommand, an ADO Command of its own prepared once on a connection and run as often as needed,
// and the typed parameter members that create its ADO Parameters (fixed ADO type, direction and
// size) and set and read their values. Every failing HRESULT, and running an unprepared command
// (E_FAIL), is thrown as a long; nothing is caught here. One object is used by one thread.

#include "platform/ado/command.h"
#include "platform/com/com_bstr.h"

#include <string>
#include <type_traits>

class CADOCommand {
public:
    // The command text starts as the given text (the table name of the commands that build their
    // statement from it), or empty.
    explicit CADOCommand(BSTR text);
    CADOCommand();
    virtual ~CADOCommand();
    CADOCommand(const CADOCommand&) = delete;
    CADOCommand& operator=(const CADOCommand&) = delete;

    // Makes a new ADO Command (replacing any earlier one) on the connection with the command type
    // (1 text, 4 stored procedure) and the text; the command counts as prepared only when every
    // step succeeded.
    virtual void Create(_Connection* connection, LONG type, BSTR text);
    // Runs the prepared command with the arguments unchanged.
    virtual void Execute(VARIANT* recordsAffected, VARIANT* parameters, LONG options,
                         _Recordset** recordset);

protected:
    CComBSTR m_commandText;
    _CommandPtr m_command;
    bool m_prepared = false;
};

namespace database {

// Makes command a new ADO Command on the connection (none when null) that waits as long as the
// connection does: a new ADO Command waits its own 30 seconds whatever the command time-out the
// connection was opened with, so every command the connection layer runs is made here. Answers
// the first failing HRESULT; command may then hold a command that is not (fully) set up.
HRESULT CreateCommandOn(_Connection* connection, _CommandPtr& command);

// A new ADO Parameter of the command (empty value) appended to its Parameters collection.
_ParameterPtr CreateCommandParameter(_Command* command, BSTR name, LONG type, LONG direction,
                                     LONG size);
// Values of a created parameter: numbers as VT_R8 or VT_I4; a text as VT_BSTR, or NULL when
// emptyAsNull is set and the text is empty. A parameter not created yet fails with E_POINTER.
void SetParameterNumber(_Parameter* parameter, double value);
void SetParameterNumber(_Parameter* parameter, LONG value);
void SetParameterText(_Parameter* parameter, const std::string& text, bool emptyAsNull);
// The parameter's value converted to VT_R8 or VT_I4.
double ParameterAsDouble(_Parameter* parameter);
LONG ParameterAsLong(_Parameter* parameter);

} // namespace database

// One ADO Parameter of the ADO type, direction and size, created on a command and appended to it.
template <LONG Type, LONG Direction, LONG Size> class CCommandParameterBase {
public:
    virtual ~CCommandParameterBase() = default;
    // A further call creates and appends a further Parameter.
    virtual void Create(_Command* command, BSTR name) {
        m_parameter = database::CreateCommandParameter(command, name, Type, Direction, Size);
    }

protected:
    _ParameterPtr m_parameter;
};

// A number parameter: T double (VT_R8) or a 32-bit integer (VT_I4).
template <class T, LONG Type, LONG Direction, int Flag>
class CCommandParameter : public CCommandParameterBase<Type, Direction, 0> {
public:
    void SetValue(T value) {
        if constexpr (std::is_floating_point_v<T>)
            database::SetParameterNumber(this->m_parameter, static_cast<double>(value));
        else
            database::SetParameterNumber(this->m_parameter, static_cast<LONG>(value));
    }
    T GetValue() {
        if constexpr (std::is_floating_point_v<T>)
            return static_cast<T>(database::ParameterAsDouble(this->m_parameter));
        else
            return static_cast<T>(database::ParameterAsLong(this->m_parameter));
    }
};

// A text parameter (8-bit text, code page 1252); with Flag 1 an empty text is passed as NULL.
template <LONG Type, LONG Direction, LONG Size, int Flag>
class CCommandParameterStr : public CCommandParameterBase<Type, Direction, Size> {
public:
    void SetValue(const std::string& text) {
        database::SetParameterText(this->m_parameter, text, Flag == 1);
    }
};
