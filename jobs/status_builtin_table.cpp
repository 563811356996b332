// The built-in status model, used when the configuration holds none: fourteen statuses and their
// 31 transitions, followed like every model by the five job statuses that the job server writes
// into job records.
#include "jobs/status_attributes.h"
#include "jobs/status_config.h"

#include <memory>
#include <utility>

namespace {

// One row per status, read by AddBuiltInStatus for both kStatuses and kJobStatuses. A null field
// means the attribute is absent: it is not handed to the attribute reader, and the StatusDef keeps
// its initial value for it.
struct BuiltInStatus {
    // Lookups accept any caller's key that begins with this text, and the first fitting status
    // wins. No key may therefore be the beginning of a later one: a row "000" placed before
    // "00001" would catch it. The keys here all have five characters and differ, so none hides
    // another.
    const char* key;
    // A text id that is expanded on first display. It does not identify a status: 00001 and 00301
    // share "#TxSTAT001".
    const char* name;
    // Null and "FALSE" differ. Neither makes the status a start status in the general search, but
    // a StartStatus property that names the status is accepted when the condition is empty. Job02
    // can be chosen that way, 00002 with its "FALSE" cannot.
    const char* defaultCondition;
    // Rows may share an icon, as 00003 and 00203 do. With null here GetIcon would answer
    // kDefaultIcon.
    const char* icon;
    const char* onEnter;
    const char* onChange;
    // Applied on entering the status. The text goes to the attribute reader as a whole, so one
    // string carries the settings for owner, group and default together.
    const char* setRights;
    // Applied on leaving the status. In row 00002 it gives +W+D to the same three holders for
    // which setRights set -W-D, so a change to one of the two columns usually needs a look at the
    // other.
    const char* onChangeRights;
};

// One row per transition. The pair of source and target need not be unique: 00001 to 00002 occurs
// twice, with different conditions and commands, and SelectChanges can return both. Row order is
// the order in which transitions are selected and dumped.
struct BuiltInChange {
    // Compared as the beginning of the caller's source key. LoadDefaults does not look up source
    // or target among the statuses, so a mistyped key is not noticed while loading.
    const char* source;
    const char* target;
    // The same text id may label several transitions: "#TxSTAT104" names the ones from 00001,
    // 00002, 00004 and 00006 to 00003.
    const char* name;
    // All conditions given must yield 1 for the transition to apply. Slots a row does not fill are
    // null by aggregate initialization and are skipped when loading. Four is the limit of a row,
    // reached by 00001 to 00002 with "#TxSTAT102"; a further condition needs a larger array. They
    // are evaluated in this order and evaluation stops at the first that does not hold.
    const char* conditions[4];
    // Handed on without a null test, unlike the conditions, so every row has to give a command.
    const char* command;
    // The rows are filled by position and the two flags are neighbours of the same type, so
    // swapping them still compiles.
    bool backward;
    // Set only for the two ways back from export, EXP01 to 00001 and EXP04 to 00004, which are
    // marked backward as well.
    bool import;
};

// key, name, Default, icon, OnEnter, OnChange, setRights, OnChangeRights
const BuiltInStatus kStatuses[] = {
    {"00001", "#TxSTAT001", "isEtype(\"QEL.DOC.ENG\")&&!isEtype(\"QEL.DOC.ENG.STD\")",
     "sta00001.ico", "Status_OnEnter_00001", "Status_onChange_00001",
     "OwnerRights=+W+D GroupRights=+W+D DefaultRights=-W-D", nullptr},
    {"00002", "#TxSTAT002", "FALSE", "sta00002.ico", "Status_OnEnter_00002",
     "Status_onChange_00002", "DefaultRights=-W-D GroupRights=-W-D OwnerRights=-W-D",
     "DefaultRights=+W+D GroupRights=+W+D OwnerRights=+W+D"},
    {"00003", "#TxSTAT003", "FALSE", "sta00003.ico", "Status_OnEnter_00003",
     "Status_onChange_00003", "DefaultRights=-W-D GroupRights=-W-D OwnerRights=-W-D",
     "DefaultRights=+W+D GroupRights=+W+D OwnerRights=+W+D"},
    {"00004", "#TxSTAT004", "FALSE", "sta00004.ico", "Status_OnEnter_00004",
     "Status_onChange_00004", "OwnerRights=+W+D GroupRights=+W+D DefaultRights=-W-D", nullptr},
    {"00005", "#TxSTAT005", "FALSE", "sta00005.ico", "Status_OnEnter_00005",
     "Status_onChange_00005", "DefaultRights=-W-D GroupRights=-W-D OwnerRights=-W-D",
     "DefaultRights=+W+D GroupRights=+W+D OwnerRights=+W+D"},
    {"00203", "#TxSTAT008", "isEtype(\"QEL.DOC.ENG.STD\")", "sta00003.ico", "Status_OnEnter_00203",
     nullptr, nullptr, nullptr},
    {"00301", "#TxSTAT001", "isEtype(\"QEL.DOC.OFF\")", "sta00301.ico", "Status_OnEnter_00301",
     "Status_onChange_00301", "OwnerRights=+W+D GroupRights=+W+D DefaultRights=-W-D", nullptr},
    {"00303", "#TxSTAT009", "FALSE", "sta00303.ico", "Status_OnEnter_00303",
     "Status_onChange_00303", "DefaultRights=-C-W-D GroupRights=-W-D OwnerRights=-W-D",
     "DefaultRights=+W+D"},
    {"00401", "#TxSTAT007", "isEtype(\"QEL.VUV\")", "sta00401.ico", "Status_OnEnter_00401",
     "Status_onChange_00401", "OwnerRights=+W+D GroupRights=+W+D DefaultRights=-W-D", nullptr},
    {"00402", "#TxSTAT010", "FALSE", "sta00402.ico", "Status_OnEnter_00402",
     "Status_onChange_00402", "OwnerRights=+W+D GroupRights=+W+D DefaultRights=-W-D", nullptr},
    {"00403", "#TxSTAT011", "FALSE", "sta00403.ico", "Status_OnEnter_00403",
     "Status_onChange_00403", "DefaultRights=-C-W-D GroupRights=-W-D OwnerRights=-W-D",
     "DefaultRights=+W+D GroupRights=+W+D OwnerRights=+W+D"},
    {"EXP01", "#TxSTAT012", "FALSE", "staEXP01.ico", "Status_OnEnter_EXP01",
     "Status_onChange_EXP01", "DefaultRights=-W-D GroupRights=-W-D OwnerRights=-W-D",
     "DefaultRights=+W+D GroupRights=+W+D OwnerRights=+W+D"},
    {"EXP04", "#TxSTAT013", "FALSE", "staEXP04.ico", "Status_OnEnter_EXP04",
     "Status_onChange_EXP04", "DefaultRights=-W-D GroupRights=-W-D OwnerRights=-W-D",
     "DefaultRights=+W+D GroupRights=+W+D OwnerRights=+W+D"},
    {"00006", "#TxSTAT138", "FALSE", "sta00004.ico", "Status_onEnter_00004", nullptr,
     "DefaultRights=-W-D GroupRights=+W+D OwnerRights=+W+D", nullptr},
};
// source, target, name, conditions, command, Backward, Import
const BuiltInChange kChanges[] = {
    {"00001",
     "00002",
     "#TxSTAT101",
     {"is00001to00002GrpMember", "isEtype(\"QEL.DOC.ENG\")",
      "!eq(\"1\",\"#(ETYPE SkipToBeChecked)\")"},
     "Status_ToBeChecked",
     false,
     false},
    {"00001",
     "00002",
     "#TxSTAT102",
     {"is00001to00002GrpMember && !isWebServer()", "isEtype(\"QEL.DOC.ENG\")",
      "eq(\"$(_ChangeStatusLevel:-)\",\"0\")", "!eq(\"1\",\"#(ETYPE SkipToBeChecked)\")"},
     "Status_ToBeCheckedByMail",
     false,
     false},
    {"00001",
     "00003",
     "#TxSTAT104",
     {"is00001to00003GrpMember", "isEtype(\"QEL.DOC.ENG\")",
      "eq(\"1\",\"#(ETYPE SkipToBeChecked)\")"},
     "Status_Release",
     false,
     false},
    {"00001",
     "00303",
     "#TxSTAT108",
     {"is00301to00303GrpMember", "isEtype(\"QEL.DOC.OFF\")"},
     "Status_Release",
     false,
     false},
    {"00001",
     "00402",
     "#TxSTAT109",
     {"is00401to00402GrpMember", "isEtype(\"QEL.VUV\")"},
     "Status_Process",
     false,
     false},
    {"00001",
     "00402",
     "#TxSTAT110",
     {"is00401to00402GrpMember && !isWebServer()", "isEtype(\"QEL.VUV\")"},
     "Status_ProcessWithMail",
     false,
     false},
    {"00001",
     "00403",
     "#TxSTAT111",
     {"is00401to00403GrpMember", "isEtype(\"QEL.VUV\")"},
     "Status_Release",
     false,
     false},
    {"00002",
     "00001",
     "#TxSTAT103",
     {"is00002to00001GrpMember", "isEtype(\"QEL.DOC.ENG\")", "empty(\"@(CHECKED_1_BY)\")"},
     "Status_Reject",
     true,
     false},
    {"00002",
     "00003",
     "#TxSTAT104",
     {"is00002to00003GrpMember", "isEtype(\"QEL.DOC.ENG\")"},
     "Status_Release",
     false,
     false},
    {"00002",
     "00004",
     "#TxSTAT133",
     {"is00002to00001GrpMember", "isEtype(\"QEL.DOC.ENG\")", "!empty(\"@(CHECKED_1_BY)\")"},
     "Status_Reject",
     true,
     false},
    {"00003",
     "00004",
     "#TxSTAT105",
     {"is00003to00001GrpMember", "isEtype(\"QEL.DOC.ENG\")"},
     "Status_ChangeReleased",
     true,
     false},
    {"00003",
     "00005",
     "#TxSTAT106",
     {"is00003to00005GrpMember", "isEtype(\"QEL.DOC.ENG\")"},
     "Status_Invalid",
     false,
     false},
    {"00004",
     "00002",
     "#TxSTAT101",
     {"is00001to00002GrpMember", "isEtype(\"QEL.DOC.ENG\")",
      "!eq(\"1\",\"#(ETYPE SkipToBeChecked)\")"},
     "Status_ToBeChecked",
     false,
     false},
    {"00004",
     "00002",
     "#TxSTAT102",
     {"is00001to00002GrpMember && !isWebServer()", "isEtype(\"QEL.DOC.ENG\")",
      "eq(\"$(_ChangeStatusLevel:-)\",\"0\")", "!eq(\"1\",\"#(ETYPE SkipToBeChecked)\")"},
     "Status_ToBeCheckedByMail",
     false,
     false},
    {"00004",
     "00003",
     "#TxSTAT104",
     {"is00001to00003GrpMember", "isEtype(\"QEL.DOC.ENG\")",
      "eq(\"1\",\"#(ETYPE SkipToBeChecked)\")"},
     "Status_Release",
     false,
     false},
    {"00005",
     "00003",
     "#TxSTAT107",
     {"is00005to00003GrpMember", "isEtype(\"QEL.DOC.ENG\")"},
     "Status_ReRelease",
     true,
     false},
    {"00003",
     "00004",
     "#TxSTAT113",
     {"is00003to00001GrpMember", "isEtype(\"QEL.DOC.ENG\")",
      "!comp(\"1\",\"$(ActivateStatusChange:-0)\")",
      "chkref(\"db=Folder_xref_Parent_EngineeringDocument X_CHILD_QELKEY=#(QELKEY) AND "
      "X_RELATIONSHIP_ID='QEL.XREF.DOC.ENG' AND STATUSKEY='00003'\",\"TRUE\",\"FALSE\")"},
     "Status_ChangeReleasedDrawings",
     true,
     false},
    {"00301",
     "00303",
     "#TxSTAT108",
     {"is00301to00303GrpMember", "isEtype(\"QEL.DOC.OFF\")"},
     "Status_Release",
     false,
     false},
    {"00303",
     "00301",
     "#TxSTAT105",
     {"is00303to00301GrpMember", "isEtype(\"QEL.DOC.OFF\")"},
     "Status_ChangeReleased",
     true,
     false},
    {"00401",
     "00402",
     "#TxSTAT109",
     {"is00401to00402GrpMember", "isEtype(\"QEL.VUV\")"},
     "Status_Process",
     false,
     false},
    {"00401",
     "00402",
     "#TxSTAT110",
     {"is00401to00402GrpMember && !isWebServer()", "isEtype(\"QEL.VUV\")"},
     "Status_ProcessWithMail",
     false,
     false},
    {"00401",
     "00403",
     "#TxSTAT111",
     {"is00401to00403GrpMember", "isEtype(\"QEL.VUV\")"},
     "Status_Release",
     false,
     false},
    {"00402",
     "00403",
     "#TxSTAT111",
     {"is00402to00403GrpMember", "isEtype(\"QEL.VUV\")"},
     "Status_Release",
     false,
     false},
    {"00402",
     "00403",
     "#TxSTAT112",
     {"is00402to00403GrpMember && !isWebServer()", "isEtype(\"QEL.VUV\")"},
     "Status_ReleaseWithMail",
     false,
     false},
    {"00403",
     "00402",
     "#TxSTAT109",
     {"is00403to00402GrpMember", "isEtype(\"QEL.VUV\")"},
     "Status_ChangeReleased",
     true,
     false},
    {"00001",
     "EXP01",
     "#TxSTAT136",
     {"is00001toEXP01GrpMember", "isEtype(\"QEL.DOC.ENG\")"},
     "Status_Export",
     false,
     false},
    {"00004",
     "EXP04",
     "#TxSTAT137",
     {"is00001toEXP01GrpMember", "isEtype(\"QEL.DOC.ENG\")"},
     "Status_Export",
     false,
     false},
    {"EXP01",
     "00001",
     "#TxSTAT134",
     {"isEXP01to00001GrpMember", "isEtype(\"QEL.DOC.ENG\")"},
     "Status_Import",
     true,
     true},
    {"EXP04",
     "00004",
     "#TxSTAT135",
     {"isEXP01to00001GrpMember", "isEtype(\"QEL.DOC.ENG\")"},
     "Status_Import",
     true,
     true},
    {"00003",
     "00006",
     "#TxSTAT138",
     {"isMemberofQuickFixGroup", "isEtype(\"QEL.DOC.ENG\")",
      "eq(\"1\", \"#(ETYPE StatusQuickFixEnabled)\")"},
     "Status_QuickFixReleased",
     true,
     false},
    {"00006",
     "00003",
     "#TxSTAT104",
     {"isMemberofQuickFixReleaseGroup", "isEtype(\"QEL.DOC.ENG\")",
      "eq(\"1\", \"#(ETYPE StatusQuickFixEnabled)\")"},
     "Status_Release",
     false,
     false},
};

// key, name, Default, icon
const BuiltInStatus kJobStatuses[] = {
    {"Job01", "#TxJOBS020", "isEtype(\"QEL.JOBSERVER\")", "job.ico", nullptr, nullptr, nullptr,
     nullptr},
    {"Job02", "#TxJOBS021", nullptr, "init.ico", nullptr, nullptr, nullptr, nullptr},
    {"Job03", "#TxJOBS022", nullptr, "wip.ico", nullptr, nullptr, nullptr, nullptr},
    {"Job04", "#TxJOBS023", nullptr, "ok.ico", nullptr, nullptr, nullptr, nullptr},
    {"Job05", "#TxJOBS024", nullptr, "error.ico", nullptr, nullptr, nullptr, nullptr},
};

// The row's values go through the attribute rules of the configuration.
void AddBuiltInStatus(StatusConfig& config, ISession* session, const BuiltInStatus& row) {
    // The model owns the status through a pointer, so this reference stays valid when the vector
    // grows. Nothing rejects a key that is already present; the later status would be stored, but
    // FindStatus would keep answering the earlier one.
    StatusDef& status = config.AddStatus(std::make_unique<StatusDef>(session, row.key));
    // The names must be ones ReadStatusAttribute recognizes, since it ignores unknown names
    // without a message. KeepLock is not among them, so it stays false for every built-in status.
    const std::pair<const char*, const char*> attributes[] = {
        {"Name", row.name},
        {"Default", row.defaultCondition},
        {"Icon", row.icon},
        {"OnEnter", row.onEnter},
        {"OnChange", row.onChange},
        {"setRights", row.setRights},
        {"OnChangeRights", row.onChangeRights}};
    for (const auto& [name, value] : attributes) {
        // Skipping null keeps an absent attribute apart from a given one. For Job02 only Name and
        // Icon reach the reader.
        if (value != nullptr)
            ReadStatusAttribute(status, name, value);
    }
}

} // namespace

// Appends to the model without clearing it, so it belongs on an empty one: a second call would
// leave 38 statuses and 62 transitions, and SelectChanges would return each fitting transition
// twice. The order of kStatuses matters, because the start status is the first whose condition
// holds, and 00001, the first row, is the fallback when none does.
void StatusConfig::LoadDefaults() {
    for (const BuiltInStatus& row : kStatuses)
        AddBuiltInStatus(*this, m_session, row);
    // Placed after the other statuses, so the start condition of Job01 is tried last, as in a
    // model read from the configuration.
    AddJobStatuses();
    // Transitions are filled through the setters directly; the attribute rules that the status
    // rows pass through are not applied here.
    for (const BuiltInChange& row : kChanges) {
        ChangeStatusDef& change =
            AddChange(std::make_unique<ChangeStatusDef>(m_session, row.source, row.target));
        change.SetNameText(row.name);
        for (const char* condition : row.conditions) {
            if (condition != nullptr)
                change.AddCondition(condition);
        }
        change.AddCommand(row.command);
        change.SetBackward(row.backward);
        change.SetImport(row.import);
    }
}

// Load calls this too, after the configured statuses. A configuration that defines a status
// "Job01" of its own therefore takes precedence in FindStatus, and the row added here stays behind
// it.
void StatusConfig::AddJobStatuses() {
    for (const BuiltInStatus& row : kJobStatuses)
        AddBuiltInStatus(*this, m_session, row);
}
