// "___WriteXmlSchema": the columns of the named folders gathered into a mapping schema.
#include "exchange/write_xml_schema_func.h"

#include "base/heap_text.h"
#include "base/text_scan.h"
#include "dataobjects/vantrel_folder.h"
#include "exchange/xml_escape_table.h"
#include "exchange/xml_export_args.h"
#include "exchange/xml_mapping_schema.h"
#include "interfaces/session.h"
#include "platform/com/code_page.h"
#include "script/vtl_db_wd.h"

#include <algorithm>

namespace {

constexpr int kNoContext = -1;
constexpr int kNoFolderName = 2;
constexpr int kBadArgument = 3;
constexpr int kNotWritten = 4;

// Adds the folder's columns and key columns; the folders come in text order of their names, so
// the last one that has a column gives its type and decimals.
void GatherFolder(CVantrelFolder& folder, XmlSchemaColumns& columns, std::set<std::string>& keys) {
    const int count = folder.GetFieldCount();
    for (LONG i = 0; i < count; ++i) {
        CComBSTR field;
        CComBSTR column;
        if (FAILED(folder.GetFieldName(i, &field)) || !folder.MapFieldToBaseTable(field, column) ||
            IsXmlSkippedField(std::u16string_view(column.m_str, column.Length())))
            continue;
        FieldTypeEnum type = vtlEmpty;
        LONG decimals = 0;
        LONG length = 0;
        folder.GetFieldType(i, &type);
        folder.GetFieldDec(i, &decimals);
        folder.GetFieldLen(i, &length);
        XmlSchemaColumn& entry = columns[column.ToAnsi()];
        entry.type = type;
        entry.decimals = decimals;
        entry.length = std::max(entry.length, length);
    }
    std::set<std::u16string> keyNames;
    folder.GetKeyFieldNames(true, keyNames);
    for (const std::u16string& key : keyNames)
        keys.insert(platform::com::WideToAnsi(key));
}

} // namespace

int CWriteXmlSchema_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (wd == nullptr)
        return kNoContext;
    if (empty(argument))
        return kBadArgument;
    char* substituted = heap_text_failure_as_none(Substitute(wd, argument));
    const std::string line = substituted != nullptr ? substituted : "";
    str_free(&substituted);
    const std::optional<exchange::WriteXmlSchemaArgs> args = exchange::ReadWriteXmlSchemaArgs(line);
    if (!args)
        return kBadArgument;
    if (args->folders.empty())
        return kNoFolderName;
    ISession* session = GetUser();
    XmlSchemaColumns columns;
    std::set<std::string> keys;
    for (const std::string& name : args->folders) {
        CVantrelFolder* folder = session != nullptr
                                     ? CVantrelFolder::FromInterface(session->GetFolderByName(name))
                                     : nullptr;
        if (folder != nullptr)
            GatherFolder(*folder, columns, keys);
    }
    return WriteXmlMappingSchema(args->file, args->relation, columns, keys) ? 0 : kNotWritten;
}
