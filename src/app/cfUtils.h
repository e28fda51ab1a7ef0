#pragma once

class TPageControl;
class TRzChildForm;
class TTabSheet;

// Screen switching. A missing sheet raises EmtCheckFailed naming "ATabSheet".

// The sheet's only control when it is a child screen, else null.
TRzChildForm* GetChildForm(TTabSheet* sheet);
// Hides the sheet's screen; a screen that answers FreeOnHide is released, and the sheet
// builds it again from its class name when it is shown next.
void HideTabSheet(TTabSheet* sheet);
// Shows the sheet's screen (building a released one again).
void ShowTabSheet(TTabSheet* sheet);
// Hides the shown screen (keeping a group-bar screen's splitter position in the page
// control's tag), shows the sheet's screen and gives it that position. Null shows none.
// Returns the screen now shown (the old one when it may not be left or is the same).
TRzChildForm* SwitchTo(TPageControl* pageControl, TTabSheet* sheet);
