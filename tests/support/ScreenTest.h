#pragma once

#include "app/AppMessages.h"
#include "app/Grid.h"
#include "app/MainCommands.h"
#include "app/ScreenRegistry.h"
#include "model/DateUtils.h"
#include "model/crObj.h"
#include "support/DataFolder.h"
#include "support/ScreenRequests.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// A screen on the company "Hart & Sons" holding the records of TCompany, in a data folder of
// its own, with the requests to the main window logged. The session date is fixed first: the
// company fixes its own on first use.
template <class TCompany, class TForm> class TScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSessionDateOverride(EncodeDate(2010, 3, 31));
        Folder = std::make_unique<TDataFolder>();
        // The company list knows the current company by the user it is marked in use by.
        Folder->SetUser("tester");
        Sys = &Folder->Company();
        Folder->Session().NewCompany("Hart & Sons");
        Co = std::make_unique<TCompany>(*Sys);
        ClearMainCommands();
    }
    // Called by the test's own TearDown once what it set up on top is undone.
    void TearDown() override {
        ClearMainCommands();
        ClearScreenRegistry();
        Co.reset();
        Sys = nullptr;
        Folder.reset();
        SetSessionDateOverride(0);
    }

    // The new screen as the main window shows it, receiving the company's notifications. The
    // one before is closed before the new one is made, as it writes the settings it reads.
    TForm& ShowForm() {
        Sys->RegisterScreen(Form.get());
        Form->resize(1000, 600);
        Form->show();
        Form->ScreenShown();
        Idle();
        return *Form;
    }
    // Closing writes the settings, as when the program ends.
    void CloseForm() {
        if (!Form) return;
        Sys->UnregisterScreen(Form.get());
        Form.reset();
    }
    // What happens at idle time: posted requests delivered, the selection taken up.
    void Idle() {
        QApplication::processEvents();
        Form->IdleUpdate();
    }
    void ClickHeader(TGrid* grid, int column) {
        QHeaderView* header = grid->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        Idle();
    }

    std::unique_ptr<TDataFolder> Folder;
    TCreditorsSystem* Sys = nullptr; // the session's company
    std::unique_ptr<TCompany> Co;
    // The main window the screen posts to; made before the screen and gone after it.
    TPostLog Posts;
    std::unique_ptr<TForm> Form;
};
