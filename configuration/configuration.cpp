#include "configuration/configuration.h"

Configuration::Configuration() {
    InitializeCriticalSection(&m_lock);
}

Configuration::~Configuration() {
    DeleteCriticalSection(&m_lock);
}
