/*
 * Holds the exact texts that StatusConfig::Dump has to produce, as raw string constants which the
 * status model test compares with a freshly written file. Both texts share one layout: a time
 * line, the [STATUS] head with the name of the status field, the number of statuses and their
 * entries, a line of dashes, then the number of transitions and their entries. The comparison is
 * byte by byte, so tabs, blank lines, the spelling of the labels and the blank behind the last
 * rights entry all count. An editor that strips blanks at line ends would break the test.
 */
#pragma once
// The expected dumps of two status models, written at 1231925293 seconds after 1970 in UTC: the
// built-in model (fourteen statuses, the five job statuses and the 31 transitions, names not
// expanded) and a model of two statuses without transitions.

namespace statustest {

// The delimiter dmp is needed because the text itself contains a closing parenthesis followed by a
// quote, as in "#(ETYPE SkipToBeChecked)", which would end a plain raw string. The time follows
// the opening parenthesis directly, so the text has no empty first line. Entries count from 1
// while the model's indices start at 0: entry 17 is index 16. A line is written only for an
// attribute that is set; Job02, for instance, has just a name and an icon. The words backward and
// import likewise appear only where the flag is set. A new built-in status or transition changes
// the count and the numbers of the entries behind it.
inline constexpr const char* kBuiltInDump = R"dmp(Wed Jan 14 09:28:13 2009

[STATUS]
StatusField="STATUSKEY"

19
1:	00001
		#TxSTAT001 - "#TxSTAT001"
		StartStatus:	isEtype("QEL.DOC.ENG")&&!isEtype("QEL.DOC.ENG.STD")
		IconFileName:	sta00001.ico
		OnEnterCmd:	Status_OnEnter_00001
		OnChangeCmd:	Status_onChange_00001
		setRights:	"OwnerRights=+W+D" "GroupRights=+W+D" "DefaultRights=-W-D" 

2:	00002
		#TxSTAT002 - "#TxSTAT002"
		StartStatus:	FALSE
		IconFileName:	sta00002.ico
		OnEnterCmd:	Status_OnEnter_00002
		OnChangeCmd:	Status_onChange_00002
		setRights:	"OwnerRights=-W-D" "GroupRights=-W-D" "DefaultRights=-W-D" 
		OnChangeRights:	"OwnerRights=+W+D" "GroupRights=+W+D" "DefaultRights=+W+D" 

3:	00003
		#TxSTAT003 - "#TxSTAT003"
		StartStatus:	FALSE
		IconFileName:	sta00003.ico
		OnEnterCmd:	Status_OnEnter_00003
		OnChangeCmd:	Status_onChange_00003
		setRights:	"OwnerRights=-W-D" "GroupRights=-W-D" "DefaultRights=-W-D" 
		OnChangeRights:	"OwnerRights=+W+D" "GroupRights=+W+D" "DefaultRights=+W+D" 

4:	00004
		#TxSTAT004 - "#TxSTAT004"
		StartStatus:	FALSE
		IconFileName:	sta00004.ico
		OnEnterCmd:	Status_OnEnter_00004
		OnChangeCmd:	Status_onChange_00004
		setRights:	"OwnerRights=+W+D" "GroupRights=+W+D" "DefaultRights=-W-D" 

5:	00005
		#TxSTAT005 - "#TxSTAT005"
		StartStatus:	FALSE
		IconFileName:	sta00005.ico
		OnEnterCmd:	Status_OnEnter_00005
		OnChangeCmd:	Status_onChange_00005
		setRights:	"OwnerRights=-W-D" "GroupRights=-W-D" "DefaultRights=-W-D" 
		OnChangeRights:	"OwnerRights=+W+D" "GroupRights=+W+D" "DefaultRights=+W+D" 

6:	00203
		#TxSTAT008 - "#TxSTAT008"
		StartStatus:	isEtype("QEL.DOC.ENG.STD")
		IconFileName:	sta00003.ico
		OnEnterCmd:	Status_OnEnter_00203

7:	00301
		#TxSTAT001 - "#TxSTAT001"
		StartStatus:	isEtype("QEL.DOC.OFF")
		IconFileName:	sta00301.ico
		OnEnterCmd:	Status_OnEnter_00301
		OnChangeCmd:	Status_onChange_00301
		setRights:	"OwnerRights=+W+D" "GroupRights=+W+D" "DefaultRights=-W-D" 

8:	00303
		#TxSTAT009 - "#TxSTAT009"
		StartStatus:	FALSE
		IconFileName:	sta00303.ico
		OnEnterCmd:	Status_OnEnter_00303
		OnChangeCmd:	Status_onChange_00303
		setRights:	"OwnerRights=-W-D" "GroupRights=-W-D" "DefaultRights=-W-D-C" 
		OnChangeRights:	"DefaultRights=+W+D" 

9:	00401
		#TxSTAT007 - "#TxSTAT007"
		StartStatus:	isEtype("QEL.VUV")
		IconFileName:	sta00401.ico
		OnEnterCmd:	Status_OnEnter_00401
		OnChangeCmd:	Status_onChange_00401
		setRights:	"OwnerRights=+W+D" "GroupRights=+W+D" "DefaultRights=-W-D" 

10:	00402
		#TxSTAT010 - "#TxSTAT010"
		StartStatus:	FALSE
		IconFileName:	sta00402.ico
		OnEnterCmd:	Status_OnEnter_00402
		OnChangeCmd:	Status_onChange_00402
		setRights:	"OwnerRights=+W+D" "GroupRights=+W+D" "DefaultRights=-W-D" 

11:	00403
		#TxSTAT011 - "#TxSTAT011"
		StartStatus:	FALSE
		IconFileName:	sta00403.ico
		OnEnterCmd:	Status_OnEnter_00403
		OnChangeCmd:	Status_onChange_00403
		setRights:	"OwnerRights=-W-D" "GroupRights=-W-D" "DefaultRights=-W-D-C" 
		OnChangeRights:	"OwnerRights=+W+D" "GroupRights=+W+D" "DefaultRights=+W+D" 

12:	EXP01
		#TxSTAT012 - "#TxSTAT012"
		StartStatus:	FALSE
		IconFileName:	staEXP01.ico
		OnEnterCmd:	Status_OnEnter_EXP01
		OnChangeCmd:	Status_onChange_EXP01
		setRights:	"OwnerRights=-W-D" "GroupRights=-W-D" "DefaultRights=-W-D" 
		OnChangeRights:	"OwnerRights=+W+D" "GroupRights=+W+D" "DefaultRights=+W+D" 

13:	EXP04
		#TxSTAT013 - "#TxSTAT013"
		StartStatus:	FALSE
		IconFileName:	staEXP04.ico
		OnEnterCmd:	Status_OnEnter_EXP04
		OnChangeCmd:	Status_onChange_EXP04
		setRights:	"OwnerRights=-W-D" "GroupRights=-W-D" "DefaultRights=-W-D" 
		OnChangeRights:	"OwnerRights=+W+D" "GroupRights=+W+D" "DefaultRights=+W+D" 

14:	00006
		#TxSTAT138 - "#TxSTAT138"
		StartStatus:	FALSE
		IconFileName:	sta00004.ico
		OnEnterCmd:	Status_onEnter_00004
		setRights:	"OwnerRights=+W+D" "GroupRights=+W+D" "DefaultRights=-W-D" 

15:	Job01
		#TxJOBS020 - "#TxJOBS020"
		StartStatus:	isEtype("QEL.JOBSERVER")
		IconFileName:	job.ico

16:	Job02
		#TxJOBS021 - "#TxJOBS021"
		IconFileName:	init.ico

17:	Job03
		#TxJOBS022 - "#TxJOBS022"
		IconFileName:	wip.ico

18:	Job04
		#TxJOBS023 - "#TxJOBS023"
		IconFileName:	ok.ico

19:	Job05
		#TxJOBS024 - "#TxJOBS024"
		IconFileName:	error.ico

-----------------------
31
1:	00001  ->  00002
		#TxSTAT101 - "#TxSTAT101"
		Condtion:
			is00001to00002GrpMember
			isEtype("QEL.DOC.ENG")
			!eq("1","#(ETYPE SkipToBeChecked)")
		Command:
			Status_ToBeChecked

2:	00001  ->  00002
		#TxSTAT102 - "#TxSTAT102"
		Condtion:
			is00001to00002GrpMember && !isWebServer()
			isEtype("QEL.DOC.ENG")
			eq("$(_ChangeStatusLevel:-)","0")
			!eq("1","#(ETYPE SkipToBeChecked)")
		Command:
			Status_ToBeCheckedByMail

3:	00001  ->  00003
		#TxSTAT104 - "#TxSTAT104"
		Condtion:
			is00001to00003GrpMember
			isEtype("QEL.DOC.ENG")
			eq("1","#(ETYPE SkipToBeChecked)")
		Command:
			Status_Release

4:	00001  ->  00303
		#TxSTAT108 - "#TxSTAT108"
		Condtion:
			is00301to00303GrpMember
			isEtype("QEL.DOC.OFF")
		Command:
			Status_Release

5:	00001  ->  00402
		#TxSTAT109 - "#TxSTAT109"
		Condtion:
			is00401to00402GrpMember
			isEtype("QEL.VUV")
		Command:
			Status_Process

6:	00001  ->  00402
		#TxSTAT110 - "#TxSTAT110"
		Condtion:
			is00401to00402GrpMember && !isWebServer()
			isEtype("QEL.VUV")
		Command:
			Status_ProcessWithMail

7:	00001  ->  00403
		#TxSTAT111 - "#TxSTAT111"
		Condtion:
			is00401to00403GrpMember
			isEtype("QEL.VUV")
		Command:
			Status_Release

8:	00002  ->  00001
		#TxSTAT103 - "#TxSTAT103"
		backward
		Condtion:
			is00002to00001GrpMember
			isEtype("QEL.DOC.ENG")
			empty("@(CHECKED_1_BY)")
		Command:
			Status_Reject

9:	00002  ->  00003
		#TxSTAT104 - "#TxSTAT104"
		Condtion:
			is00002to00003GrpMember
			isEtype("QEL.DOC.ENG")
		Command:
			Status_Release

10:	00002  ->  00004
		#TxSTAT133 - "#TxSTAT133"
		backward
		Condtion:
			is00002to00001GrpMember
			isEtype("QEL.DOC.ENG")
			!empty("@(CHECKED_1_BY)")
		Command:
			Status_Reject

11:	00003  ->  00004
		#TxSTAT105 - "#TxSTAT105"
		backward
		Condtion:
			is00003to00001GrpMember
			isEtype("QEL.DOC.ENG")
		Command:
			Status_ChangeReleased

12:	00003  ->  00005
		#TxSTAT106 - "#TxSTAT106"
		Condtion:
			is00003to00005GrpMember
			isEtype("QEL.DOC.ENG")
		Command:
			Status_Invalid

13:	00004  ->  00002
		#TxSTAT101 - "#TxSTAT101"
		Condtion:
			is00001to00002GrpMember
			isEtype("QEL.DOC.ENG")
			!eq("1","#(ETYPE SkipToBeChecked)")
		Command:
			Status_ToBeChecked

14:	00004  ->  00002
		#TxSTAT102 - "#TxSTAT102"
		Condtion:
			is00001to00002GrpMember && !isWebServer()
			isEtype("QEL.DOC.ENG")
			eq("$(_ChangeStatusLevel:-)","0")
			!eq("1","#(ETYPE SkipToBeChecked)")
		Command:
			Status_ToBeCheckedByMail

15:	00004  ->  00003
		#TxSTAT104 - "#TxSTAT104"
		Condtion:
			is00001to00003GrpMember
			isEtype("QEL.DOC.ENG")
			eq("1","#(ETYPE SkipToBeChecked)")
		Command:
			Status_Release

16:	00005  ->  00003
		#TxSTAT107 - "#TxSTAT107"
		backward
		Condtion:
			is00005to00003GrpMember
			isEtype("QEL.DOC.ENG")
		Command:
			Status_ReRelease

17:	00003  ->  00004
		#TxSTAT113 - "#TxSTAT113"
		backward
		Condtion:
			is00003to00001GrpMember
			isEtype("QEL.DOC.ENG")
			!comp("1","$(ActivateStatusChange:-0)")
			chkref("db=Folder_xref_Parent_EngineeringDocument X_CHILD_QELKEY=#(QELKEY) AND X_RELATIONSHIP_ID='QEL.XREF.DOC.ENG' AND STATUSKEY='00003'","TRUE","FALSE")
		Command:
			Status_ChangeReleasedDrawings

18:	00301  ->  00303
		#TxSTAT108 - "#TxSTAT108"
		Condtion:
			is00301to00303GrpMember
			isEtype("QEL.DOC.OFF")
		Command:
			Status_Release

19:	00303  ->  00301
		#TxSTAT105 - "#TxSTAT105"
		backward
		Condtion:
			is00303to00301GrpMember
			isEtype("QEL.DOC.OFF")
		Command:
			Status_ChangeReleased

20:	00401  ->  00402
		#TxSTAT109 - "#TxSTAT109"
		Condtion:
			is00401to00402GrpMember
			isEtype("QEL.VUV")
		Command:
			Status_Process

21:	00401  ->  00402
		#TxSTAT110 - "#TxSTAT110"
		Condtion:
			is00401to00402GrpMember && !isWebServer()
			isEtype("QEL.VUV")
		Command:
			Status_ProcessWithMail

22:	00401  ->  00403
		#TxSTAT111 - "#TxSTAT111"
		Condtion:
			is00401to00403GrpMember
			isEtype("QEL.VUV")
		Command:
			Status_Release

23:	00402  ->  00403
		#TxSTAT111 - "#TxSTAT111"
		Condtion:
			is00402to00403GrpMember
			isEtype("QEL.VUV")
		Command:
			Status_Release

24:	00402  ->  00403
		#TxSTAT112 - "#TxSTAT112"
		Condtion:
			is00402to00403GrpMember && !isWebServer()
			isEtype("QEL.VUV")
		Command:
			Status_ReleaseWithMail

25:	00403  ->  00402
		#TxSTAT109 - "#TxSTAT109"
		backward
		Condtion:
			is00403to00402GrpMember
			isEtype("QEL.VUV")
		Command:
			Status_ChangeReleased

26:	00001  ->  EXP01
		#TxSTAT136 - "#TxSTAT136"
		Condtion:
			is00001toEXP01GrpMember
			isEtype("QEL.DOC.ENG")
		Command:
			Status_Export

27:	00004  ->  EXP04
		#TxSTAT137 - "#TxSTAT137"
		Condtion:
			is00001toEXP01GrpMember
			isEtype("QEL.DOC.ENG")
		Command:
			Status_Export

28:	EXP01  ->  00001
		#TxSTAT134 - "#TxSTAT134"
		backward
		import
		Condtion:
			isEXP01to00001GrpMember
			isEtype("QEL.DOC.ENG")
		Command:
			Status_Import

29:	EXP04  ->  00004
		#TxSTAT135 - "#TxSTAT135"
		backward
		import
		Condtion:
			isEXP01to00001GrpMember
			isEtype("QEL.DOC.ENG")
		Command:
			Status_Import

30:	00003  ->  00006
		#TxSTAT138 - "#TxSTAT138"
		backward
		Condtion:
			isMemberofQuickFixGroup
			isEtype("QEL.DOC.ENG")
			eq("1", "#(ETYPE StatusQuickFixEnabled)")
		Command:
			Status_QuickFixReleased

31:	00006  ->  00003
		#TxSTAT104 - "#TxSTAT104"
		Condtion:
			isMemberofQuickFixReleaseGroup
			isEtype("QEL.DOC.ENG")
			eq("1", "#(ETYPE StatusQuickFixEnabled)")
		Command:
			Status_Release
)dmp";

// Shows what the dump does with attributes that were left out. Status 00001 was given no icon and
// gets sta00000.ico, and it has no lines for commands or rights. Status 00003 has no start
// condition, so its StartStatus line is missing altogether instead of being empty. Each part of
// the rights is quoted separately and followed by a blank, in the order Owner, Group, OwnerRights,
// DefaultRights. The name is written twice, the second time in quotes; both are the same here
// because names are not expanded without a session. The text ends right behind the 0, whereas the
// built-in dump ends with a line break after its last command.
inline constexpr const char* kWithoutChangesDump = R"dmp(Wed Jan 14 09:28:13 2009

[STATUS]
StatusField="STATUSKEY"

2
1:	00001
		In work - "In work"
		StartStatus:	TRUE
		IconFileName:	sta00000.ico

2:	00003
		#TxSTAT003 - "#TxSTAT003"
		IconFileName:	rel.ico
		OnEnterCmd:	Enter x
		OnChangeCmd:	Leave
		setRights:	"Owner=boss" "Group=ENG" "OwnerRights=-W-D" "DefaultRights=+R" 
		OnChangeRights:	"WorldGroup=ALL" 

-----------------------
0)dmp";

} // namespace statustest
