// Building one menu of the file into a chain of items: separators, plain items asked for their
// state, submenus and included menus built through the object model, and each item's texts
// substituted.
#include "types/module_mnu.h"

#include "base/error_log.h"
#include "base/text_scan.h"
#include "functions/framework/public_func_list.h"
#include "functions/framework/public_func_vtl.h"
#include "interfaces/application_role.h"
#include "interfaces/session.h"
#include "script/vtl_db_wd.h"
#include "types/menu_commands.h"
#include "types/menu_impl.h"
#include "types/object_model.h"

#include <strings.h>

namespace {

constexpr int kSubstitutionLog = 12121;
constexpr int kNotRegistered = -1;
constexpr int kNoCommand = 0;

// The chain being built: the caller's first item, the last item and the one before it.
class Chain {
public:
    explicit Chain(IMenu** first) : m_first(first) {}

    CMenuImpl* Last() const { return m_last; }

    // Links the items that start at head (a reference the caller gives up) after the last one.
    void Append(IMenu* head) {
        bool linked = false;
        if (m_last != nullptr) {
            m_last->SetNext(head);
            linked = true;
        }
        if (*m_first == nullptr) {
            *m_first = head;
            head->AddRef();
            linked = true;
        }
        for (CMenuImpl* item = linked ? dynamic_cast<CMenuImpl*>(head) : nullptr; item != nullptr;
             item = dynamic_cast<CMenuImpl*>(item->PeekNext())) {
            m_beforeLast = m_last;
            m_last = item;
        }
        head->Release();
    }
    void Append(const CComPtr<CMenuImpl>& item) {
        IMenu* head = item;
        head->AddRef();
        Append(head);
    }

    // A menu never ends with a separator.
    void DropTrailingSeparator() {
        if (m_last != nullptr && m_last->GetSeparator() && m_beforeLast != nullptr)
            m_beforeLast->SetNext(nullptr);
    }

private:
    IMenu** m_first;
    CMenuImpl* m_last = nullptr;
    CMenuImpl* m_beforeLast = nullptr;
};

int DisplayFlags(const CMnuItem& item) {
    int flags = 0;
    if (!item.info.empty())
        flags |= CMenuImpl::kHasText;
    if (!item.bitmap.empty())
        flags |= CMenuImpl::kHasBitmap;
    if (!item.tooltip.empty())
        flags |= CMenuImpl::kHasTooltip;
    return flags;
}

bool HasNothingToShow(const CMnuItem& item) {
    return item.info.empty() && item.bitmap.empty();
}

// The command id of the session's menu command table for (group, func, argument); not
// registered while the session has no table.
int RegisterCommand(VTL_DB_WD& context, const CMnuItem& item, const char* argument) {
    ISession* session = context.getCU();
    CMenuCommands* commands = session ? session->GetMenuCommands() : nullptr;
    if (commands == nullptr)
        return kNotRegistered;
    MenuCommandDesc desc;
    desc.group = context.getRootEntity();
    desc.command = item.func.c_str();
    desc.argument = argument;
    desc.bitmap = item.bitmap.c_str();
    desc.text = item.info.c_str();
    desc.tooltip = item.tooltip.c_str();
    return commands->RegisterCommand(desc, 0);
}

// Whether the function's state hides the item: unknown (negative), a false first condition, or
// a function not made for the web-server role while the session plays it.
bool IsHidden(VTL_DB_WD& context, int state) {
    if (state < 0)
        return true;
    if ((state & CPublicFuncVTL::kStateHidden) && (state & CPublicFuncVTL::kStateCondition1))
        return true;
    if (!(state & CPublicFuncVTL::kStateNotForWebServer))
        return false;
    ISession* session = context.getCU();
    IApplicationRole* role = session ? session->GetApplicationRole() : nullptr;
    return role != nullptr && role->IsWebServer();
}

int ItemState(VTL_DB_WD& context, const CMnuItem& item) {
    CObjectModel* objectModel = context.getOM();
    if (objectModel == nullptr)
        return CPublicFuncList::kUnknownCondition;
    context.callFlags |= CPublicFuncVTL::kModeBuildingMenu;
    const int state = objectModel->CheckCondition(&context, item.func.c_str(), item.arg.c_str());
    context.callFlags &= ~CPublicFuncVTL::kModeBuildingMenu;
    return state;
}

// The first item of the named menu built through the object model, or null.
CComPtr<IMenu> BuildThroughObjectModel(VTL_DB_WD& context, const std::string& name,
                                       menu_stack& menus) {
    CComPtr<IMenu> built;
    if (CObjectModel* objectModel = context.getOM())
        objectModel->BuildMenuEx(&context, name.c_str(), &built, menus);
    return built;
}

void SetTexts(CMenuImpl& menuItem, const CMnuItem& item) {
    menuItem.SetText(item.info);
    menuItem.SetBitmapName(item.bitmap);
    menuItem.SetDisplayFlags(DisplayFlags(item));
}

} // namespace

void CModuleMnu::BuildItems(VTL_DB_WD& context, const std::string& menu, IMenu** first,
                            menu_stack& menus) {
    const auto found = m_menus.find(menu);
    if (found == m_menus.end())
        return;
    Chain chain(first);
    // Substitutes the item's texts, with a log line when one was still changing at the limit.
    auto fill = [&](CMenuImpl& menuItem) {
        if (!menuItem.FillFromItem(&context))
            errplog(kSubstitutionLog,
                    "CModuleMnu::BuildMenu(): %s [%s] text still changing after %d "
                    "substitutions, kept as it stands",
                    m_moduleName.c_str(), menu.c_str(), CMenuImpl::kMaxSubstitutionPasses);
    };
    for (const CMnuItem& item : found->second) {
        if (item.separator) {
            if (chain.Last() == nullptr || chain.Last()->GetSeparator())
                continue;
            CComPtr<CMenuImpl> separator = CMenuImpl::Create();
            separator->SetSeparator(true);
            chain.Append(separator);
        } else if (item.submenu) {
            const std::string name = item.arg.empty() ? item.BracketName() : item.arg;
            if (name.empty())
                continue;
            CComPtr<IMenu> submenu = BuildThroughObjectModel(context, name, menus);
            if (submenu == nullptr || HasNothingToShow(item))
                continue;
            CComPtr<CMenuImpl> menuItem = CMenuImpl::Create();
            menuItem->SetSubMenu(submenu);
            if (!item.func.empty()) {
                menuItem->SetCommandString(item.func);
                menuItem->SetArgument("");
                menuItem->SetTooltipText(item.tooltip);
                menuItem->SetCommandId(RegisterCommand(context, item, nullptr));
            } else {
                menuItem->SetCommandId(kNoCommand);
            }
            SetTexts(*menuItem, item);
            fill(*menuItem);
            chain.Append(menuItem);
        } else if (item.includeMenu) {
            if (item.arg.empty())
                continue;
            // The parent type's menu of the same name may be built while this one is.
            if (strncasecmp(item.arg.c_str(), "Super.", 6) == 0)
                menus.erase(skipspace(item.arg.c_str() + 6));
            if (CComPtr<IMenu> included = BuildThroughObjectModel(context, item.arg, menus))
                chain.Append(included.Detach());
        } else {
            if (item.func.empty() || HasNothingToShow(item))
                continue;
            if (IsHidden(context, ItemState(context, item)))
                continue;
            CComPtr<CMenuImpl> menuItem = CMenuImpl::Create();
            menuItem->SetCommandId(RegisterCommand(context, item, item.arg.c_str()));
            menuItem->SetTooltipText(item.tooltip);
            menuItem->SetCommandString(item.func);
            menuItem->SetArgument(item.arg);
            SetTexts(*menuItem, item);
            fill(*menuItem);
            chain.Append(menuItem);
        }
    }
    chain.DropTrailingSeparator();
}
