#include "base/cur_dir_keeper.h"

#include "platform/os/current_dir.h"

CurDirKeeper::CurDirKeeper() {
    const DWORD room = GetCurrentDirectoryA(0, nullptr);
    if (room == 0)
        return;
    std::string directory(room, '\0');
    const DWORD length = GetCurrentDirectoryA(room, directory.data());
    if (length == 0 || length >= room)
        return;
    directory.resize(length);
    m_savedDir = std::move(directory);
}

CurDirKeeper::~CurDirKeeper() {
    if (!m_savedDir.empty())
        SetCurrentDirectoryA(m_savedDir.c_str());
}
