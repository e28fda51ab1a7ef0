#pragma once

#include "app/AppLook.h"
#include "app/AppMessages.h"
#include "model/DBSystem.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;
class TGradientPanel;
class TGrid;
class TMsgAsHint;

// Base of the working screens. A screen lives in a hidden tab page of a page control, is
// created once and shown and hidden by SwitchTo. It has a title panel at the top, an alert
// hint (2500 ms), and a first control that the SelectFirstControl request focuses. It receives
// the company system's change notifications (ReceiveBroadcast) and posted requests
// (HandleRequest).
// Its action lists (TActionList children) are active only while it is shown.
class TRzChildForm : public QWidget,
                     public IBroadcastReceiver,
                     public IRequestTarget,
                     public ILookable {
    Q_OBJECT
public:
    explicit TRzChildForm(QWidget* parent = nullptr);
    ~TRzChildForm() override;

    // Whether the screen is freed when it is hidden.
    virtual bool FreeOnHide() { return false; }
    // A screen answering false cannot be left.
    virtual bool CanHide() { return true; }
    // Input that leaving would lose (the entry screens).
    virtual bool HasUnsavedChanges() { return false; }

    // Change notifications; the base ignores them.
    void ReceiveBroadcast(const TChange& change) override;
    // Posted requests; the base handles SelectFirstControl.
    void HandleRequest(const TScreenRequest& request) override;

    void SelectFirstControl();
    void SetFirstControl(QWidget* control) { FFirstControl = control; }
    QWidget* FirstControl() const { return FFirstControl; }

    QString Title() const;
    void SetTitle(const QString& text);
    // The title text's width becomes width less its left position.
    void SetTitleWidth(int width);

    TMsgAsHint* Alert() const { return FAlert; }
    // Optionally selects the cell, then shows the alert below it at its width and focuses
    // the grid.
    void ShowGridAlert(TGrid* grid, int column, int row, bool selectFirst, const QString& text);

    TGradientPanel* pnlTitle() const { return FTitlePanel; }
    QLabel* lTitle() const { return FTitle; }
    // Where the screen's own content goes, below the title.
    QWidget* ContentArea() const { return FContent; }
    QVBoxLayout* ContentLayout() const { return FContentLayout; }

    // Called by ShowTabSheet and HideTabSheet.
    void ScreenShown();
    void ScreenHidden();
    bool IsScreenShown() const { return FShown; }

    void ApplyProgramLook() override;

    // Posts a request to this screen.
    void Post(const TScreenRequest& request);

protected:
    // Showing: the action lists become active and the title is repainted.
    virtual void DoShow();
    // Hiding: the action lists are suspended.
    virtual void DoHide();
    void SetActionListsActive(bool active);

private:
    TGradientPanel* FTitlePanel;
    QLabel* FTitle;
    QWidget* FContent;
    QVBoxLayout* FContentLayout;
    TMsgAsHint* FAlert;
    QPointer<QWidget> FFirstControl;
    bool FShown = false;
};
