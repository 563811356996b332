#include "platform/dbserver/server_error.h"

namespace platform::dbserver {

ServerError::ServerError(ErrorKind kind, const std::string& message, int native)
    : std::runtime_error(message), m_kind(kind), m_native(native) {}

const char* ServerError::sql_state() const {
    switch (m_kind) {
    case ErrorKind::Syntax:
    case ErrorKind::NoObject:
        return "42000";
    case ErrorKind::Integrity:
        return "23000";
    case ErrorKind::Conversion:
        return "22018";
    case ErrorKind::Overflow:
        return "22003";
    case ErrorKind::Login:
        return "28000";
    case ErrorKind::NoDatabase:
        return "08001";
    case ErrorKind::Busy:
        return "HYT00";
    case ErrorKind::NotSupported:
        return "HYC00";
    case ErrorKind::Transaction:
        return "25000";
    case ErrorKind::Other:
        break;
    }
    return "HY000";
}

} // namespace platform::dbserver
