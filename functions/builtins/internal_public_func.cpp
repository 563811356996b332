// The session's built-in function table: one object per registered name, in registration order.
#include "functions/builtins/internal_public_func.h"

#include "exchange/export_collect_func.h"
#include "exchange/export_confirm_func.h"
#include "exchange/export_destroy_func.h"
#include "exchange/export_dlg_func.h"
#include "exchange/export_execute_func.h"
#include "exchange/export_pack_func.h"
#include "exchange/import_check_func.h"
#include "exchange/import_dlg_func.h"
#include "exchange/import_element_func.h"
#include "exchange/import_execute_func.h"
#include "exchange/import_unpack_func.h"
#include "exchange/textrecords/read_rec_info_func.h"
#include "exchange/textrecords/write_text_records_funcs.h"
#include "exchange/write_qel_xml_func.h"
#include "exchange/write_xml_schema_func.h"
#include "functions/builtins/archive_funcs.h"
#include "functions/builtins/ask_func.h"
#include "functions/builtins/askq_func.h"
#include "functions/builtins/break_enum_func.h"
#include "functions/builtins/builtin_returns.h"
#include "functions/builtins/change_field_func.h"
#include "functions/builtins/change_password_func.h"
#include "functions/builtins/change_status_func.h"
#include "functions/builtins/check_extension_flags_func.h"
#include "functions/builtins/chk_condition_func.h"
#include "functions/builtins/client_command_funcs.h"
#include "functions/builtins/compare_func.h"
#include "functions/builtins/db_utils_func.h"
#include "functions/builtins/delete_record_func.h"
#include "functions/builtins/dwf_update_sync_func.h"
#include "functions/builtins/edit_document_func.h"
#include "functions/builtins/edit_filter_func.h"
#include "functions/builtins/enum_fields_func.h"
#include "functions/builtins/enum_token_func.h"
#include "functions/builtins/environment_func.h"
#include "functions/builtins/errlog_func.h"
#include "functions/builtins/execute_sql_func.h"
#include "functions/builtins/exist_file_func.h"
#include "functions/builtins/file_flag_funcs.h"
#include "functions/builtins/folder_bar_funcs.h"
#include "functions/builtins/for_record_call_func.h"
#include "functions/builtins/for_rela_func.h"
#include "functions/builtins/for_table_func.h"
#include "functions/builtins/install_option_func.h"
#include "functions/builtins/lock_funcs.h"
#include "functions/builtins/log_write_func.h"
#include "functions/builtins/named_map_func.h"
#include "functions/builtins/new_object_func.h"
#include "functions/builtins/one_prop_update_func.h"
#include "functions/builtins/open_gui_view_func.h"
#include "functions/builtins/perf_log_func.h"
#include "functions/builtins/prepare_func.h"
#include "functions/builtins/print_report_func.h"
#include "functions/builtins/print_stl_func.h"
#include "functions/builtins/profile_manager_func.h"
#include "functions/builtins/record_buffer_func.h"
#include "functions/builtins/repl_copy_file_func.h"
#include "functions/builtins/reset_folder_func.h"
#include "functions/builtins/select_directory_func.h"
#include "functions/builtins/selection_func.h"
#include "functions/builtins/set_printer_func.h"
#include "functions/builtins/set_rights_func.h"
#include "functions/builtins/sql_command_func.h"
#include "functions/builtins/status_bar_func.h"
#include "functions/builtins/string_function_func.h"
#include "functions/builtins/vtl_utility_func.h"
#include "functions/builtins/write_configuration_func.h"
#include "functions/builtins/write_registry_func.h"
#include "functions/shell/shell_entry_functions.h"
#include "jobs/job_server_funcs.h"
#include "jobs/link_element_func.h"

#include <memory>

namespace {

// Function cannot be deduced from the parameters, so each call names it. The class must take the
// list, the name and the flags in its constructor, as CForRela_PubFunc does through the
// constructors it inherits. The name goes in as a bare pointer; the string literals used below
// live as long as the program, which a temporary text would not.
template <class Function> void Register(CPublicFuncList& table, const char* name, int flags) {
    // The unique_ptr owns the object until add answers 0; release then leaves it to the list,
    // which would otherwise be left with a deleted object. With another answer, or when add
    // throws, the object is destroyed on leaving Register. Register returns nothing, so after a
    // refusal the constructor simply goes on with the next name.
    auto function = std::make_unique<Function>(&table, name, flags);
    if (table.add(function.get()) == 0)
        function.release();
}

// Short names for the flags of CPublicFuncVTL. They are joined with "|", so one entry can carry
// several; kNone sets none.
constexpr int kNone = 0x0;
constexpr int kArgument = CPublicFuncVTL::kArgumentRequired;
// The first and second own condition together; the lock functions further down take the second
// alone.
constexpr int kOwnConditions12 = CPublicFuncVTL::kOwnCondition1 | CPublicFuncVTL::kOwnCondition2;
constexpr int kOwnCondition2 = CPublicFuncVTL::kOwnCondition2;
constexpr int kOwnCondition3 = CPublicFuncVTL::kOwnCondition3;
constexpr int kNotForWebServer = CPublicFuncVTL::kNotForWebServer;

} // namespace

// The base list is built from the session before this body runs, so *this can already serve as the
// list. Each line makes one object, in the order written. When a line throws, for instance for
// lack of memory, the exception leaves the constructor: the base part is destroyed, but the
// destructor of this class does not run. A new function needs its header above and a line here.
CInternalPublicFunc::CInternalPublicFunc(ISession* session) : CPublicFuncList(session) {
    Register<CApp1Feld_PubFunc>(*this, "___ChangeField", kArgument);
    Register<CEnumFields_PubFunc>(*this, "___EnumFields", kArgument);
    // Registered without kArgument because Execute copes with an empty argument: it takes the ini
    // value, then "*", as the option name. Execute also asks the user and opens a file dialog, so
    // it depends on a client that can show both.
    Register<CInstallOption_PubFunc>(*this, "___InstallOption", kNotForWebServer);
    Register<CExecuteSQL_PubFunc>(*this, "___ExecuteSQL", kNotForWebServer);
    // Execute tests for an empty argument itself and logs 5205, so that check does not depend on
    // the flag.
    Register<CForRecordCall_PubFunc>(*this, "___ForRecordCallFunc", kArgument);
    Register<CAskQ_PubFunc>(*this, "___AskQ", kArgument);
    Register<CNamedMap_PubFunc>(*this, "___Map", kArgument);
    Register<CEnvironment_PubFunc>(*this, "___Environment", kArgument);
    Register<CReturn0_PubFunc>(*this, "___Return_0", kNone);
    Register<CReturn1_PubFunc>(*this, "___Return_1", kNone);
    // CReturn1_PubFunc is registered under three names, each with an object of its own; a change
    // to that class reaches "___Return_1", "OnExitVtlApp" and "___NotInstalled" alike.
    Register<CReturn1_PubFunc>(*this, "OnExitVtlApp", kNone);
    Register<CReturn1_PubFunc>(*this, "___NotInstalled", kNone);
    Register<CAsk_PubFunc>(*this, "___Ask", kArgument);
    Register<CPrepare_PubFunc>(*this, "___Prepare", kArgument);
    Register<CProfileManager_PubFunc>(*this, "___ProfileManager",
                                      kNotForWebServer | kOwnConditions12);
    Register<CConfigurator_PubFunc>(*this, "___StartConfigurator", kNotForWebServer);
    Register<CExecute_PubFunc>(*this, "___Execute", kArgument);
    Register<CXExecute_PubFunc>(*this, "___xExecute", kArgument);
    Register<CReadRecInfo_PubFunc>(*this, "___ReadRecInfo", kArgument);
    Register<CDBUtils_PubFunc>(*this, "___DBUtils", kArgument | kOwnCondition3);
    Register<CDeleteRecord_PubFunc>(*this, "___DeleteRecord", kNone);
    Register<CInfoDialog_PubFunc>(*this, "___VantrelInfo", kNone);
    Register<COpenHelp_PubFunc>(*this, "___OpenHelp", kNone);
    Register<CNewObjectFact_PubFunc>(*this, "___New_Object", kArgument | kOwnConditions12);
    Register<CErrLog_PubFunc>(*this, "___ErrLog", kArgument);
    Register<CLinkElement_PubFunc>(*this, "___LinkElement", kArgument);
    Register<CExistFile_PubFunc>(*this, "___Exist", kArgument);
    Register<CCompare_PubFunc>(*this, "___Compare", kArgument);
    Register<CWriteSDF_PubFunc>(*this, "___WriteSDF", kArgument | kNotForWebServer);
    Register<CWriteSTD_PubFunc>(*this, "___WriteSTD", kArgument | kNotForWebServer);
    Register<CWriteRecInfo_PubFunc>(*this, "___WriteRecInfo", kArgument | kNotForWebServer);
    Register<CPrintSTL_PubFunc>(*this, "___PrintStl", kArgument);
    Register<CPrintReport_PubFunc>(*this, "___Print", kArgument);
    Register<CRecordBuffer_PubFunc>(*this, "___RecordBuffer", kArgument);
    Register<CSelection_PubFunc>(*this, "___Selection", kArgument);
    Register<CSetRights_PubFunc>(*this, "___SetRights", kArgument | kOwnConditions12);
    // The flag for the third condition goes with the code behind both folder views: ShowInMode
    // recognises that condition's keyword and answers it with the session's result for mode 3. It
    // answers other keywords with -1, so a flag for the first or second condition would need new
    // code there.
    Register<CFolderStruct_PubFunc>(*this, "___FolderStructure", kArgument | kOwnCondition3);
    Register<CFolderBar_PubFunc>(*this, "___FolderBar", kArgument | kOwnCondition3);
    Register<CStatusBar_PubFunc>(*this, "___StatusBar", kNotForWebServer | kOwnCondition3);
    // The string is the registered name, and it need not resemble the class: CSQLCommand_PubFunc
    // stands under "___YRQCmd". Renaming a class leaves callers alone; changing the string does
    // not.
    Register<CSQLCommand_PubFunc>(*this, "___YRQCmd", kArgument);
    Register<CChkCondition_PubFunc>(*this, "___ChkCondition", kNone);
    Register<CSeleDirectory_PubFunc>(*this, "___SelectDirectory", kArgument);
    Register<CExtendedSearch_PubFunc>(*this, "___EditFilter", kNotForWebServer);
    Register<CForTable_PubFunc>(*this, "___ForTable", kArgument);
    // CForRecordCall_PubFunc calls this entry by its literal name, so the string here and the one
    // there must stay equal. Each of the four relation loops needs its own class, since the
    // switches firstOnly and refuseHidden are fixed in its Execute and do not follow from the
    // registered name.
    Register<CForRela_PubFunc>(*this, "___ForRela", kArgument);
    Register<CForAllRela_PubFunc>(*this, "___ForAllRela", kArgument);
    Register<CForRelaH_PubFunc>(*this, "___ForRelaH", kArgument);
    Register<CForAllRelaH_PubFunc>(*this, "___ForAllRelaH", kArgument);
    Register<COpenArcive_PubFunc>(*this, "___OpenArchiv", kArgument);
    // "___InstallOption" calls this entry by name once its program has started, handing on its own
    // argument, which may be empty; requiring an argument here would not fit that call.
    Register<CCloseArcive_PubFunc>(*this, "___CloseArchiv", kNone);
    Register<CVtlUtility_PubFunc>(*this, "___VtlUtility", kArgument);
    Register<CBreakEnum_PubFunc>(*this, "___Break_Enum", kNone);
    Register<CResetFolder_PubFunc>(*this, "___ResetFolder", kArgument);
    // "___InstallOption" calls this entry with a fixed line and a null text, then judges the start
    // by ShellCommandNotFound and not by the result.
    Register<CShell_PubFunc>(*this, "___Shell", kNone);
    Register<CShellnoSubst_PubFunc>(*this, "___ShellnoSubst", kArgument);
    Register<CXEditDocument_PubFunc>(*this, "___xEditDocument", kArgument);
    Register<CEditDocument_PubFunc>(*this, "___EditDocument", kArgument | kNotForWebServer);
    Register<CEnumToken_PubFunc>(*this, "___EnumToken", kArgument);
    Register<CChangeStatus_PubFunc>(*this, "___ChangeStatus", kNone);
    Register<CChkExtensionFlags_PubFunc>(*this, "___CheckExtensionFlags", kNone);
    Register<CStringFunction_PubFunc>(*this, "___ReturnString", kNone);
    Register<CChangePW_PubFunc>(*this, "___ChangePassWord", kArgument);
    Register<CSetPrinter_PubFunc>(*this, "___SetPrinter", kArgument | kNotForWebServer);
    Register<CWriteRegistry_PubFunc>(*this, "___WriteRegistry", kArgument | kNotForWebServer);
    Register<CWriteConfiguration_PubFunc>(*this, "___WriteCOnfiguration", kArgument);
    Register<CJobServer_PubFunc>(*this, "___JobServer", kNone);
    Register<CJobCreate_PubFunc>(*this, "___JobCreate", kNone);
    Register<CStartJobServer_PubFunc>(*this, "___StartJobServer", kNone);
    Register<COnePropUpdate_PubFunc>(*this, "___OnePropUpdate", kNotForWebServer);
    Register<CPerfLog_PubFunc>(*this, "___PerfLog", kNone);
    Register<CLock_PubFunc>(*this, "___Lock", kOwnCondition2);
    Register<CUnLock_PubFunc>(*this, "___UnLock", kOwnCondition2);
    Register<CForceUnLock_PubFunc>(*this, "___ForceUnLock", kOwnCondition2);
    Register<COpenGUIViewWindow_PubFunc>(*this, "___OpenGUIViewWindow", kArgument);
    Register<CExportDlg_PubFunc>(*this, "___ExportDlg", kArgument | kNotForWebServer);
    Register<CExportCollect_PubFunc>(*this, "___ExportCollect", kArgument);
    Register<CExportConfirm_PubFunc>(*this, "___ExportConfirm", kArgument);
    Register<CExportExecute_PubFunc>(*this, "___ExportExecute", kArgument);
    Register<CExportDataObjectDestroy_PubFunc>(*this, "___ExportDataObjectDestroy", kArgument);
    Register<CImportDlg_PubFunc>(*this, "___ImportDlg", kArgument);
    Register<CImportExecute_PubFunc>(*this, "___ImportExecute", kArgument);
    Register<CImportCheck_PubFunc>(*this, "___ImportCheck", kNone);
    Register<CImportElement_PubFunc>(*this, "___ImportElement", kNone);
    Register<CWriteQelXml_PubFunc>(*this, "___WriteQelXml", kArgument);
    Register<CWriteXmlSchema_PubFunc>(*this, "___WriteXmlSchema", kArgument);
    Register<CReplCopyFile_PubFunc>(*this, "___ReplicatorCopyFile", kArgument);
    Register<CLogWrite_PubFunc>(*this, "___LogWrite", kArgument);
    Register<CCopyFilesToLocal_PubFunc>(*this, "___CopyFilesToLocal", kArgument);
    Register<CShowWebViewWindow_PubFunc>(*this, "___ShowWebViewWindow", kArgument);
    Register<CSetFilePropsDirty_PubFunc>(*this, "___SetFilePropsDirty", kArgument);
    Register<CSetNewerVersionExists_PubFunc>(*this, "___SetNewerVersionExists", kArgument);
    Register<CDwfUpdateSync_PubFunc>(*this, "___DWFUpdateSync", kNone);
    Register<CExportPack_PubFunc>(*this, "___ExportPack", kArgument);
    Register<CImportUnPack_PubFunc>(*this, "___ImportUnPack", kArgument);
}

// Nothing is freed by this class itself: accepted objects were released to the list in Register,
// and the constructor keeps no other pointer to them.
CInternalPublicFunc::~CInternalPublicFunc() = default;
