#pragma once

#include "app/frmBaseForm.h"

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class TMsgAsHint;

// Modal results of the dialog buttons.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

// Base of the program's modal dialogs: content area lcForm (its root layout is
// RootLayout()), the dialog buttons "&OK" (result 1), "Cancel" (2) and "&Help" at the
// bottom, the alert hint with a 2500 ms timeout; centred on the main window and sized to fit
// its content whenever it is shown. A caption label with a buddy focuses that control when
// clicked.
class TModalBaseForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TModalBaseForm(QWidget* parent = nullptr);

    QWidget* lcForm() const { return FContent; }
    QVBoxLayout* RootLayout() const { return FRootLayout; }
    QWidget* btnDlg() const { return FButtons; }
    QPushButton* btnOK() const { return FOK; }
    QPushButton* btnCancel() const { return FCancel; }
    QPushButton* btnHelp() const { return FHelp; }
    TMsgAsHint* msgHint() const { return FHint; }

    // Whether "&OK" closes the dialog with result 1 by itself (true) or only runs OKClicked.
    void SetOKClosesDialog(bool closes) { FOKCloses = closes; }
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int context) { FHelpContext = context; }

    // Client size = the content's size plus the buttons'.
    void SizeToFit();

protected:
    // "&OK" pressed; the base closes with result 1 when SetOKClosesDialog(true).
    virtual void OKClicked();
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void HookCaptionClicks();

    QWidget* FContent;
    QVBoxLayout* FRootLayout;
    QWidget* FButtons;
    QHBoxLayout* FButtonLayout;
    QPushButton* FOK;
    QPushButton* FCancel;
    QPushButton* FHelp;
    TMsgAsHint* FHint;
    bool FOKCloses = true;
    int FHelpContext = 0;
};
