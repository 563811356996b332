// Qualified names server.database.owner.object: any text, read whole or as a stream shorter than
// its buffer, gives parts and a name as written that are pieces of the text, and leaves the
// stream inside it.
#include "database/remote_db_utils.h"
#include "script/qel_token.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte chooses how much of the text the stream may read.
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto length = static_cast<unsigned>(text.size() * data[0] / 255);

    CRemoteDBUtils whole(text.c_str(), "db", "srv");
    if (whole.GetRest().size() > text.size())
        std::abort();
    (void)whole.QualifyLike("srv.db.dbo.T");
    (void)whole.IsRemote(text.c_str());

    QEL_TOKEN stream(text.c_str(), length, 0);
    CRemoteDBUtils read(&stream, "db", "srv");
    const char* at = stream.current();
    if (read.GetRest().size() > length ||
        (stream.length() != 0 &&
         (at < text.c_str() || at + stream.length() > text.c_str() + length)))
        std::abort();
    return 0;
}
