// Menu items: the IMenu methods, the references between items and the substitution of a built
// item's texts.
#include "types/menu_impl.h"

#include "menu_module_fixture.h"
#include "session/vantrel_user.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using menutest::FolderDouble;
using menutest::RecordDouble;
using menutest::TextOf;

namespace {

// A BSTR value no method writes, to see whether an out argument was written.
BSTR Unwritten() {
    // The array is static so that the pointer stays valid after the return; the value does not
    // come from the BSTR allocator.
    static OLECHAR marker[] = u"unwritten";
    return marker;
}

TEST(MenuImplTest, ANewItemShowsNothingButItsDefaults) {
    CComPtr<CMenuImpl> item = CMenuImpl::Create();
    // 1 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so the comparison below holds only
    // when the method has written the flag.
    VARIANT_BOOL flag = 1;
    LONG id = 0;
    BSTR text = nullptr;
    EXPECT_EQ(item->IsSeparator(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
    EXPECT_EQ(item->get_CommandId(&id), S_OK);
    EXPECT_EQ(id, -1);
    // The text starts as null, which TextOf renders as "(null)"; the expected "" therefore shows
    // that a new item writes an empty string and does not leave the pointer null.
    EXPECT_EQ(item->get_Text(&text), S_OK);
    EXPECT_EQ(TextOf(text), "");
    // The four methods share one signature, so pointers to members run them through the same
    // check. The flag is set back to 1 each time, because the pass before left VARIANT_FALSE in
    // it.
    for (auto has :
         {&IMenu::HasBitmap, &IMenu::HasNext, &IMenu::HasSubMenu, &IMenu::HasTooltipText}) {
        flag = 1;
        EXPECT_EQ((item.p->*has)(&flag), S_OK);
        EXPECT_EQ(flag, VARIANT_FALSE);
    }
}

TEST(MenuImplTest, NullOutPointersAreRefused) {
    CComPtr<CMenuImpl> item = CMenuImpl::Create();
    using Bool = HRESULT (IMenu::*)(VARIANT_BOOL*);
    using Text = HRESULT (IMenu::*)(BSTR*);
    using Item = HRESULT (IMenu::*)(IMenu**);
    // The methods are grouped by the type of their out argument, one loop for each signature. A
    // new method with one of these signatures can be covered by adding it to the matching list.
    for (Bool method : {&IMenu::IsSeparator, &IMenu::HasBitmap, &IMenu::HasNext, &IMenu::HasSubMenu,
                        &IMenu::HasTooltipText})
        EXPECT_EQ((item.p->*method)(nullptr), E_POINTER);
    for (Text method : {&IMenu::get_Text, &IMenu::get_BitmapName, &IMenu::get_CommandString,
                        &IMenu::get_Argument, &IMenu::get_TooltipText})
        EXPECT_EQ((item.p->*method)(nullptr), E_POINTER);
    for (Item method : {&IMenu::get_Next, &IMenu::get_SubMenu})
        EXPECT_EQ((item.p->*method)(nullptr), E_POINTER);
    EXPECT_EQ(item->get_CommandId(nullptr), E_POINTER);
    // With the display flag clear the text and bitmap name are not asked for.
    item->SetDisplayFlags(0);
    EXPECT_EQ(item->get_Text(nullptr), S_OK);
    EXPECT_EQ(item->get_BitmapName(nullptr), S_OK);
}

// A display flag and a value must both be present for HasBitmap and HasTooltipText to answer true.
// With flags 7 and empty strings both are false, though the texts still come back as "". With
// flags 0 and "Open" the text comes back as null, which is a different answer from "".
TEST(MenuImplTest, DisplayFlagsDecideWhatTheClientSees) {
    struct Case {
        int flags;
        const char* text;
        const char* bitmap;
        const char* tooltip;
        const char* wantText; // "(null)": null written
        const char* wantBitmap;
        VARIANT_BOOL hasBitmap;
        VARIANT_BOOL hasTooltip;
    };
    const Case kCases[] = {
        {7, "Open", "o.bmp", "Tip", "Open", "o.bmp", VARIANT_TRUE, VARIANT_TRUE},
        {7, "", "", "", "", "", VARIANT_FALSE, VARIANT_FALSE},
        {0, "Open", "o.bmp", "Tip", "(null)", "(null)", VARIANT_FALSE, VARIANT_FALSE},
        {CMenuImpl::kHasText, "Open", "o.bmp", "Tip", "Open", "(null)", VARIANT_FALSE,
         VARIANT_FALSE},
        {CMenuImpl::kHasBitmap, "Open", "o.bmp", "", "(null)", "o.bmp", VARIANT_TRUE,
         VARIANT_FALSE},
        {CMenuImpl::kHasTooltip, "", "", "Tip", "(null)", "(null)", VARIANT_FALSE, VARIANT_TRUE},
    };
    for (const Case& c : kCases) {
        const std::string label = std::to_string(c.flags) + " " + c.text + "/" + c.bitmap;
        CComPtr<CMenuImpl> item = CMenuImpl::Create();
        item->SetText(c.text);
        item->SetBitmapName(c.bitmap);
        item->SetTooltipText(c.tooltip);
        item->SetDisplayFlags(c.flags);
        // A cleared flag must make the getter write null. Starting from null could not tell that
        // from an argument left untouched, so text and bitmap start from a value that is neither
        // null nor expected.
        BSTR text = Unwritten();
        BSTR bitmap = Unwritten();
        // Null is enough as a start here: a string is expected in each row, and an unwritten
        // argument would render as "(null)".
        BSTR tooltip = nullptr;
        VARIANT_BOOL hasBitmap = 1;
        VARIANT_BOOL hasTooltip = 1;
        EXPECT_EQ(item->get_Text(&text), S_OK) << label;
        EXPECT_EQ(item->get_BitmapName(&bitmap), S_OK) << label;
        EXPECT_EQ(item->get_TooltipText(&tooltip), S_OK) << label;
        EXPECT_EQ(item->HasBitmap(&hasBitmap), S_OK) << label;
        EXPECT_EQ(item->HasTooltipText(&hasTooltip), S_OK) << label;
        EXPECT_EQ(TextOf(text), c.wantText) << label;
        EXPECT_EQ(TextOf(bitmap), c.wantBitmap) << label;
        // The tooltip text is given whatever the flags say.
        EXPECT_EQ(TextOf(tooltip), c.tooltip) << label;
        EXPECT_EQ(hasBitmap, c.hasBitmap) << label;
        EXPECT_EQ(hasTooltip, c.hasTooltip) << label;
    }
}

TEST(MenuImplTest, NextAndSubmenuComeWithNewReferencesAndGoWithTheFirstItem) {
    CComPtr<CMenuImpl> first = CMenuImpl::Create();
    CComPtr<CMenuImpl> next = CMenuImpl::Create();
    CComPtr<CMenuImpl> submenu = CMenuImpl::Create();
    // The setters take a reference of their own. The count of next goes from 1, held by the test's
    // pointer, to 2, so the extra AddRef below answers 3.
    first->SetNext(next);
    first->SetSubMenu(submenu);
    // Each is held by the test and by the first item.
    EXPECT_EQ(next->AddRef(), 3u);
    next->Release();

    IMenu* got = nullptr;
    ASSERT_EQ(first->get_Next(&got), S_OK);
    EXPECT_EQ(got, static_cast<IMenu*>(next.p));
    // The getter added a reference for the caller, which makes 3; giving it back leaves the two
    // holders.
    EXPECT_EQ(got->Release(), 2u);
    ASSERT_EQ(first->get_SubMenu(&got), S_OK);
    EXPECT_EQ(got, static_cast<IMenu*>(submenu.p));
    EXPECT_EQ(got->Release(), 2u);
    VARIANT_BOOL has = 0;
    EXPECT_EQ(first->HasNext(&has), S_OK);
    EXPECT_EQ(has, VARIANT_TRUE);
    EXPECT_EQ(first->HasSubMenu(&has), S_OK);
    EXPECT_EQ(has, VARIANT_TRUE);
    // The pointer only serves as a value that is not null and is not used as an item. It shows
    // that get_Next writes null when there is no successor, and is set again before get_SubMenu
    // for the same reason.
    got = reinterpret_cast<IMenu*>(first.p);
    ASSERT_EQ(next->get_Next(&got), S_OK);
    EXPECT_EQ(got, nullptr);
    got = reinterpret_cast<IMenu*>(first.p);
    ASSERT_EQ(next->get_SubMenu(&got), S_OK);
    EXPECT_EQ(got, nullptr);

    // The client releases the first item: it gives back what it held.
    first.Release();
    // With the first item gone only the test's pointer is left, so AddRef answers 2 and Release
    // goes back to 1. A leaked reference would show here as 3.
    EXPECT_EQ(next->AddRef(), 2u);
    EXPECT_EQ(next->Release(), 1u);
    EXPECT_EQ(submenu->AddRef(), 2u);
    EXPECT_EQ(submenu->Release(), 1u);
}

// If each item released its successor from inside its own destruction, 300000 items would nest as
// many calls. The chain has to be taken apart without such recursion, and must stop at an item
// that someone else still holds.
TEST(MenuImplTest, ALongChainIsReleasedWithoutExhaustingTheStack) {
    CComPtr<CMenuImpl> first = CMenuImpl::Create();
    CComPtr<CMenuImpl> held;
    // A raw pointer is enough to walk the end of the chain: once SetNext has run, the predecessor
    // keeps the item alive after the loop's smart pointer is gone.
    CMenuImpl* last = first;
    for (int i = 0; i < 300000; ++i) {
        CComPtr<CMenuImpl> item = CMenuImpl::Create();
        last->SetNext(item);
        last = item;
        if (i == 1000)
            held = item;
    }
    CComPtr<CMenuImpl> tail = CMenuImpl::Create();
    last->SetNext(tail);
    // This frees the first item and the 1000 items made for i = 0 to 999. The item of i = 1000
    // loses its predecessor's reference but lives on through held.
    first.Release();
    // An item the client still holds keeps its successors.
    VARIANT_BOOL has = 0;
    ASSERT_EQ(held->HasNext(&has), S_OK);
    EXPECT_EQ(has, VARIANT_TRUE);
    // Now the remaining 299000 items go. The tail's count of 1 afterwards proves that the release
    // ran to the very end of the chain.
    held.Release();
    EXPECT_EQ(tail->AddRef(), 2u);
    EXPECT_EQ(tail->Release(), 1u);
}

TEST(MenuImplTest, QueryInterfaceAnswersTheItemsInterfaces) {
    CComPtr<CMenuImpl> item = CMenuImpl::Create();
    void* got = nullptr;
    // The all-zero id gives the object itself without a reference.
    ASSERT_EQ(item->QueryInterface(IID_NULL, &got), S_OK);
    EXPECT_EQ(got, static_cast<void*>(item.p));
    // The count was still 1 before this call, so the query above added nothing and its result must
    // not be released.
    EXPECT_EQ(item->AddRef(), 2u);
    item->Release();
    for (const IID* iid : {&IID_IMenu, &IID_IDispatch, &IID_IUnknown}) {
        got = nullptr;
        ASSERT_EQ(item->QueryInterface(*iid, &got), S_OK);
        EXPECT_NE(got, nullptr);
        // For these ids the query does add a reference, the second one; releasing it leaves the
        // item's own pointer as the only holder.
        EXPECT_EQ(static_cast<IUnknown*>(got)->Release(), 1u);
    }
    EXPECT_EQ(item->QueryInterface(IID_IConfigurationComponent, &got), E_NOINTERFACE);
    EXPECT_EQ(item->QueryInterface(IID_IMenu, nullptr), E_POINTER);
}

TEST(MenuImplTest, TextsWithoutCommandAreSubstitutedUntilTheySettle) {
    using Result = std::optional<std::string>;
    struct Case {
        const char* what;
        int commandId;
        bool record; // else a folder
        menutest::Substitution substitution;
        const char* text;
        const char* want;
        int calls;
        bool settled;
    };
    // "#a" becomes "#b", then "@c", and the third call returns "@c" unchanged, which ends the
    // passes: three calls in all. A result without a marker, such as "x", ends them at once
    // without a confirming call.
    const auto step = [](const std::string& t) -> Result {
        return t == "#a" ? "#b" : t == "#b" ? "@c" : t;
    };
    // The text gets longer with each pass and keeps its markers, so it cannot settle; only the
    // pass limit ends it, and FillFromItem then answers false.
    const auto grow = [](const std::string& t) -> Result { return "$" + t; };
    // An empty result makes the double return an error without writing a text. The item keeps what
    // it had, and the outcome still counts as settled.
    const auto fail = [](const std::string&) -> Result { return std::nullopt; };
    const Case kCases[] = {
        {"passes until unchanged", 0, true, step, "#a", "@c", 3, true},
        {"the folder without a record", -1, false, step, "#a", "@c", 3, true},
        {"a text that loses its markers", 0, true, [](const std::string&) -> Result { return "x"; },
         "$a", "x", 1, true},
        {"a failing pass keeps the text", 0, true, fail, "#a", "#a", 1, true},
        {"no marker, no pass", 0, true, step, "plain", "plain", 0, true},
        {"empty stays empty", 0, true, grow, "", "", 0, true},
        {"a growing text stops at the limit", 0, true, grow, "#", "$$$$$$$$$$$$$$$$#",
         CMenuImpl::kMaxSubstitutionPasses, false},
        {"items with a command use the context", 1024, true, grow, "#a", "#a", 0, true},
    };
    for (const Case& c : kCases) {
        // Both doubles exist in each case but only one is put into the context, so the sum of
        // their calls below is the count of that one. They are declared before the context and so
        // outlive it.
        RecordDouble record(c.substitution);
        FolderDouble folder(c.substitution);
        VTL_DB_WD context;
        if (c.record)
            context.setIRecordBuffer(&record);
        else
            context.setIFolder(&folder);
        CComPtr<CMenuImpl> item = CMenuImpl::Create();
        item->SetCommandId(c.commandId);
        item->SetText(c.text);
        EXPECT_EQ(item->FillFromItem(&context), c.settled) << c.what;
        BSTR text = nullptr;
        item->get_Text(&text);
        EXPECT_EQ(TextOf(text), c.want) << c.what;
        EXPECT_EQ(record.calls + folder.calls, c.calls) << c.what;
    }
}

// The context has a session but neither record nor folder. The row with command id 0 shows that
// its text is then resolved from the session's environment as well, giving "inner" for
// "$(MNU_INNER)". The bitmap name is substituted along with the text.
TEST(MenuImplTest, TextsOfCommandsGoTwiceThroughTheSessionsSubstitution) {
    CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    session->GetEnvironment().set("MNU_INNER=inner");
    VTL_DB_WD context;
    context.setCU(session.p);
    struct Case {
        int commandId;
        const char* text;
        const char* bitmap;
        const char* wantText;
        const char* wantBitmap;
    };
    const Case kCases[] = {
        {1024, "$(MNU_INNER) text", "$(MNU_INNER).bmp", "inner text", "inner.bmp"},
        {0, "$(MNU_INNER)", "", "inner", ""},
        {1024, "", "", "", ""},
    };
    for (const Case& c : kCases) {
        CComPtr<CMenuImpl> item = CMenuImpl::Create();
        item->SetCommandId(c.commandId);
        item->SetText(c.text);
        item->SetBitmapName(c.bitmap);
        EXPECT_TRUE(item->FillFromItem(&context)) << c.text;
        // Both start as null, so the row of empty strings also checks that "" is written: a null
        // would render as "(null)".
        BSTR text = nullptr;
        BSTR bitmap = nullptr;
        item->get_Text(&text);
        item->get_BitmapName(&bitmap);
        EXPECT_EQ(TextOf(text), c.wantText);
        EXPECT_EQ(TextOf(bitmap), c.wantBitmap);
    }
}

} // namespace
