/*
 * Resolves the page and the string, parses the string into a local tree, and only then touches the
 * page. That order is what keeps the old content in place when a lookup or the parse raises.
 */
#include "rv3/script/RV3ScriptCommandSetText.h"

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/script/RV3ScriptWindowLookup.h"
#include "rv3/xml/RV3XMLTree.h"

int RV3ScriptCommandSetText::Execute(float, float, RV3Script* script) {
    // The cast gives null both for a missing window and for one of another class, so one test
    // covers both.
    auto* page = dynamic_cast<RV3EntityGUIPageLayout*>(FindScriptWindow(*script, pageName, kRV3ClassGPLO));
    if (!page)
        RV3_THROW(RV3ScriptException, L"No guipage found named '" + ToWide(pageName) + L"'.", "RV3ScriptManager");
    const RV3LanguageEntry* entry = nullptr;
    if (!FindLanguageString(stringName, entry))
        RV3_THROW(RV3ScriptException, L"No string found named '" + ToWide(stringName) + L"'.", "RV3ScriptManager");
    RV3XMLTree markup;
    markup.LoadTextFromMemory(ToUTF8(LanguageEntryText(entry)));

    page->SetXML(markup, true);
    RV3EntityGUIWindow* parent = page->GetParent();
    // Placing comes after SetXML because it has to work from the new content's size.
    if (parent && parent->GetType() && parent->GetType()->IsA(kRV3ClassSCNE))
        if (auto* scene = dynamic_cast<RV3EntityGUIScene*>(parent)) scene->LayoutElement(pageName);
    return kDone;
}

bool RV3ScriptCommandSetText::MayRunFromSavedGame() const { return true; }
