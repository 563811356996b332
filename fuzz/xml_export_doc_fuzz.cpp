// The XML data document of the export over any names and values, on a database of its own: the
// input's pieces (split at NUL bytes) are a row attribute text, the values of the fields NAME and
// NOTE, then name/value pairs of extra elements; its first byte chooses the operation. The
// document written must read back with pugixml, its ROW holding exactly the elements expected:
// the extra pairs whose names are XML names, the non-empty fields an extra pair does not
// override, and QEL_EXP_TABLES, each value as its bytes; a value written that holds bytes XML
// cannot hold must fail the document's close and leave no document. An attribute text that the
// writer would take must read back as a start tag's attributes.
#include "exchange/export_xml_doc.h"
#include "exchange/xml_names.h"
#include "fuzz_session.h"
#include "fuzz_support.h"
#include "interfaces/record_buffer_interface.h"
#include "platform/com/code_page.h"
#include "platform/com/com_variant.h"
#include "session/vantrel_user.h"

#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// The field values are texts of at most this many bytes.
constexpr std::size_t kFieldLength = 2000;

struct Setting {
    CVANTRELUser* session = nullptr;
    IVantrelFolder* folder = nullptr;
};

Setting& TheSetting() {
    static Setting setting = [] {
        fuzzsupport::EnterWorkDirectory();
        setenv("VANTREL_REGISTRY", (std::filesystem::current_path() / "registry").c_str(), 1);
        Setting made;
        made.session = fuzzsupport::LoginOnDemoDatabase(
            {"CREATE TABLE FUZZ_ROWS (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, NAME "
             "varchar(2000), NOTE varchar(2000))"});
        made.folder = made.session->GetFolderByName("FUZZ_ROWS");
        if (made.folder == nullptr)
            std::abort();
        return made;
    }();
    return setting;
}

void Check(bool holds) {
    if (!holds)
        std::abort();
}

// Whether the value holds a byte XML cannot hold.
bool Unholdable(const std::string& value) {
    for (const char c : value)
        if (static_cast<unsigned char>(c) < 32 && c != '\t' && c != '\n' && c != '\r')
            return true;
    return false;
}

std::vector<std::string> Pieces(const uint8_t* data, size_t size) {
    std::vector<std::string> pieces(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            pieces.emplace_back();
        else
            pieces.back() += static_cast<char>(data[i]);
    }
    return pieces;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheSetting();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    Setting& setting = TheSetting();
    const bool base = (data[0] & 1) != 0;
    std::vector<std::string> pieces = Pieces(data + 1, size - 1);
    pieces.resize(std::max<std::size_t>(pieces.size(), 3));
    const std::string& attributes = pieces[0];
    if (IsXmlAttributeText(attributes)) {
        const std::string tag = "<ROW " + attributes + "/>";
        pugi::xml_document document;
        Check(document.load_buffer(tag.data(), tag.size(), pugi::parse_default,
                                   pugi::encoding_latin1));
    }

    const std::string name = pieces[1].substr(0, kFieldLength);
    const std::string note = pieces[2].substr(0, kFieldLength);
    IExportXmlDoc::ExtraFields extra;
    for (std::size_t i = 3; i + 1 < pieces.size(); i += 2)
        extra[pieces[i]] = pieces[i + 1];

    CComPtr<IRecordBuffer> record;
    Check(SUCCEEDED(setting.folder->CreateBuffer(&record)));
    record->SetValue(CComVariant(u"NAME"), CComVariant(std::string_view(name)));
    record->SetValue(CComVariant(u"NOTE"), CComVariant(std::string_view(note)));
    // The elements the ROW must hold, in order.
    std::vector<std::pair<std::string, std::string>> want;
    for (const auto& [key, value] : extra)
        if (IsXmlName(key))
            want.emplace_back(key, value);
    for (const auto& [field, value] :
         {std::pair<const char*, const std::string&>{"NAME", name}, {"NOTE", note}})
        if (!value.empty() && !extra.contains(field))
            want.emplace_back(field, value);
    want.emplace_back("QEL_EXP_TABLES", "FUZZ_ROWS");
    bool unholdable = false;
    for (const auto& element : want)
        unholdable = unholdable || Unholdable(element.second);

    std::filesystem::remove("fuzz.xml");
    {
        CExportXmlDoc document("fuzz.xml", setting.session);
        Check(base ? document.AddRecordBufferBase(record, extra)
                   : document.AddrecordBuffer(record, extra));
        Check(document.Close() != unholdable);
    }
    if (unholdable) {
        Check(!std::filesystem::exists("fuzz.xml"));
        return 0;
    }

    pugi::xml_document document;
    Check(document.load_file("fuzz.xml"));
    const pugi::xml_node row =
        document.child("QEL_SYSTEMS").child("VANTREL").child("DATA").child("ROW");
    Check(row && !row.next_sibling());
    std::size_t at = 0;
    for (const pugi::xml_node element : row.children()) {
        Check(at < want.size() && platform::com::Utf8ToAnsi(element.name()) == want[at].first &&
              platform::com::Utf8ToAnsi(element.text().get()) == want[at].second);
        ++at;
    }
    Check(at == want.size());
    return 0;
}
