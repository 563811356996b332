#pragma once
// Rights letters R W D C O G A L (bits 0 to 7): RightBits reads one set of granted and denied
// rights ("+W+D", "-C", or plain letters "RW"); RightArgs holds the owner, group and world group
// of a rights assignment with three 10-bit rights fields (owner bits 0-9, group 10-19, default
// 20-29). Plain values, one thread each; warnings go to the error log (codes 2472, 2473).

#include <cstdint>
#include <cstdio>

class RightBits {
public:
    RightBits() = default;
    // No rights, then Parse of the text.
    explicit RightBits(const char* text);
    RightBits(const RightBits&) = default;
    RightBits& operator=(const RightBits&) = default;
    virtual ~RightBits() = default;

    std::uint32_t Effective() const { return m_granted & ~m_denied; }
    std::uint32_t Granted() const { return m_granted; }
    std::uint32_t Denied() const { return m_denied; }
    void Clear() { m_granted = m_denied = 0; }

    // The bit number 0-7 of the letter under the pointer (either case), -1 for anything else.
    static int LetterToBit(const char* p);
    // Items of a sign and a letter: "+" grants (and un-denies), "-" denies (and un-grants), a
    // later item for a letter wins. Result bits: 1 some item was invalid, 2 no item was valid;
    // 0 also for an empty or blank text (no rights); 2 for null, which changes nothing.
    int Parse(const char* text);
    // Plain letters, each granted; white space is skipped, anything else (signs too) is
    // invalid. Results as Parse.
    int ParseLetters(const char* text);

private:
    std::uint32_t m_granted = 0;
    std::uint32_t m_denied = 0;
};

class RightArgs {
public:
    RightArgs() = default;
    RightArgs(const RightArgs&) = delete;
    RightArgs& operator=(const RightArgs&) = delete;
    virtual ~RightArgs();

    // Reads blank-separated arguments Owner=, Group=, World= or WorldGroup=, OwnerRights=,
    // GroupRights=, DefaultRights= (names in any case; values trimmed and unquoted) from at most
    // 1023 characters of text. An unknown argument is logged with 2473 through warning_format
    // (its %s conversions, at most four, each receive the argument; a format with any other
    // conversion is not used) or the built-in format. 1 for an empty text (nothing changes);
    // else the result of the last name setter (0, -1 out of memory), 0 when none ran.
    int Parse(const char* text, const char* warning_format);
    // Replace a name; an empty text leaves it null. 0, or -1 (logged with 3470) out of memory.
    int SetOwner(const char* name);
    int SetGroup(const char* name);
    int SetWorldGroup(const char* name);
    // Replaces the rights field at shift 0 (owner), 10 (group) or 20 (default) with the signed
    // letters of text; invalid letters are logged with 2472, the valid ones take effect.
    void SetRights(const char* text, int shift);
    void Clear();
    bool IsEmpty() const;
    // Writes the arguments back in their text form; nothing for a null stream. The letter L is
    // not written.
    void Print(std::FILE* stream) const;

    const char* GetOwner() const { return m_owner; }
    const char* GetGroup() const { return m_group; }
    const char* GetWorldGroup() const { return m_worldGroup; }
    std::uint32_t GetGranted() const { return m_granted; }
    std::uint32_t GetDenied() const { return m_denied; }

private:
    char* m_owner = nullptr;
    char* m_group = nullptr;
    char* m_worldGroup = nullptr;
    std::uint32_t m_granted = 0;
    std::uint32_t m_denied = 0;
};

// Writes "\"<name>=" and "+X" or "-X" for each of R W D C O G A that is granted or denied, then
// "\" "; nothing for a null stream or when none of these seven bits is set in either word.
void rights_print(std::FILE* stream, const char* name, std::uint32_t granted, std::uint32_t denied);
