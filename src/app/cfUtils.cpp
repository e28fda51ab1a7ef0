/*
 * Moves a page control from screen to screen: SwitchTo hides the active sheet's screen through
 * HideTabSheet and shows the new one through ShowTabSheet, which sizes it to the sheet, and each
 * calls ScreenHidden or ScreenShown so the screen's DoHide or DoShow runs. The page control's tag
 * carries a group-bar screen's splitter position from the screen left to the one shown.
 */
#include "app/cfUtils.h"

#include "app/PageControl.h"
#include "app/ScreenRegistry.h"
#include "app/Splitter.h"
#include "app/cfGroupBar.h"
#include "common/lib/DebugUtils.h"

TRzChildForm* GetChildForm(TTabSheet* sheet) {
    CheckAssigned(sheet, "ATabSheet", "cfUtils.GetChildForm");
    return qobject_cast<TRzChildForm*>(sheet->Control());
}

void HideTabSheet(TTabSheet* sheet) {
    CheckAssigned(sheet, "ATabSheet", "cfUtils.HideTabSheet");
    TRzChildForm* screen = GetChildForm(sheet);
    if (!screen) return;
    screen->hide();
    screen->ScreenHidden();
    // After the release the screen pointer may not be used; SwitchTo reads the sheet again.
    if (screen->FreeOnHide()) ReleaseScreen(sheet);
}

void ShowTabSheet(TTabSheet* sheet) {
    if (!sheet) return;
    TRzChildForm* screen = GetChildForm(sheet);
    // When no screen can be built again, nothing is shown.
    if (!screen) screen = RebuildScreen(sheet);
    if (!screen) return;
    screen->setGeometry(sheet->rect());
    screen->show();
    screen->ScreenShown();
}

TRzChildForm* SwitchTo(TPageControl* pageControl, TTabSheet* sheet) {
    if (!pageControl) return nullptr;
    TRzChildForm* old = nullptr;
    if (TTabSheet* active = pageControl->ActivePage()) {
        old = GetChildForm(active);
        if (old) {
            // The same sheet, or a screen whose CanHide answers false, changes nothing: the sheet
            // is not activated and the old screen is returned.
            if (active == sheet || !old->CanHide()) return old;
            if (auto* groupBar = qobject_cast<TRzChildGroupBarForm*>(old))
                pageControl->SetTag(groupBar->VSplitter()->Position());
            HideTabSheet(active);
            old = GetChildForm(active); // null when it was released
        }
    }
    if (!sheet) return old;
    pageControl->SetActivePage(sheet);
    ShowTabSheet(sheet);
    TRzChildForm* screen = GetChildForm(sheet);
    // A tag of 0 or below leaves the shown screen's splitter where it is.
    if (pageControl->Tag() > 0)
        if (auto* groupBar = qobject_cast<TRzChildGroupBarForm*>(screen))
            groupBar->VSplitter()->SetPosition(pageControl->Tag());
    return screen;
}
