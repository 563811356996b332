#pragma once
// NamedMap, a session's registry of named maps, held by the session's built-in function "___Map":
// maps from text keys to text values by name, map names generated on request, and a map's entries
// as one text. Names, keys and values are byte texts compared exactly (maps and entries run in
// ascending byte order); nothing here upper-cases them. Used on the session's calling thread
// only, without a lock.

#include "interfaces/named_maps.h"

#include <map>
#include <string>

struct ISession;

class NamedMap : public INamedMaps {
public:
    // What each item of Stream holds, and how items are quoted.
    enum class StreamWhat { Keys, Values, Pairs };
    enum class Quoting { None, Single, Double };

    NamedMap() = default;
    virtual ~NamedMap() = default;
    NamedMap(const NamedMap&) = delete;
    NamedMap& operator=(const NamedMap&) = delete;

    // The registry of the session's built-in function "___Map"; null without a session or
    // without such a function.
    static NamedMap* ForUser(const ISession* session);

    const Entries* FindMap(const std::string& name) const override;
    int Create(const std::string& name) override;
    // The names are "_M_A_P" and the counter in nine digits; the counter starts at 100 and only
    // grows.
    const char* CreateAnonymous() override;
    int Destroy(const std::string& name) override;
    bool KeyExists(const std::string& name, const std::string& key) const override;
    const char* GetValue(const std::string& name, const std::string& key) const override;
    int SetValue(const std::string& name, const std::string& key,
                 const std::string& value) override;
    int RemoveKey(const std::string& name, const std::string& key) override;
    bool VisitCopy(const std::string& name,
                   const std::function<void(const std::string& key, const std::string& value)>&
                       visit) const override;

    // Copies every entry of the source into the target, which is made when missing; equal keys
    // take the source's value. 0; 1 (nothing changed) when there is no source.
    int CopyInto(const std::string& target, const std::string& source);
    // The number of keys; 0 when there is no such map.
    int GetSize(const std::string& name) const;
    // Every map by name.
    const std::map<std::string, Entries>& Maps() const { return m_maps; }

    // The map's items in key order, each quoted (see QuoteItem) and followed by the separator
    // (", " with comma, else a blank), as a new heap text (str_free); with comma the final ", "
    // is left off, a blank-separated text keeps its final blank. Null for an empty map, and for
    // a missing one (error log 11003).
    char* Stream(const std::string& name, StreamWhat what, Quoting quoting, bool comma) const;
    // One item of Stream: in double quotes when asked for them, or when it holds a blank and no
    // single quote, unless it has a double quote; else in single quotes when asked for them and
    // it has no single quote, or when double quotes were asked for, it has a double quote and no
    // single quote; else as it is. An item has a quote when it begins with one or holds "="
    // directly followed by one.
    static std::string QuoteItem(const std::string& item, Quoting quoting);

private:
    int m_counter = 100;
    char m_generatedName[24] = {};
    std::map<std::string, Entries> m_maps;
};
