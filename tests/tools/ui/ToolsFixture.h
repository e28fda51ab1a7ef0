#pragma once

#include "app/MainCommands.h"
#include "app/YesNoDlg.h"
#include "app/frmBase.h"
#include "common/lib/AppSettings.h"
#include "support/DataFolder.h"
#include "tools/ui/ToolDialogs.h"

#include <QApplication>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// An installation in a temporary folder with an open company; the stock dialogs and the file
// choosers are answered by the test and recorded.
class ToolsUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = std::make_unique<TDataFolder>();
        Folder->SetUser("tester", "testbox");
        ClearMainCommands();
        SetDialogHook([this](const TDialogRequest& r) {
            Shown.push_back(r);
            if (r.Kind == TDialogKind::YesNo) return Yes ? mrYes : mrNo;
            return r.DefaultResult;
        });
        SetFileChooseHook([this](const TFileChoice& choice, std::string& chosen) {
            Choices.push_back(choice);
            if (Chosen.empty()) return false;
            chosen = Chosen;
            return true;
        });
    }
    void TearDown() override {
        SetFileChooseHook({});
        SetDialogHook({});
        ClearMainCommands();
        Folder.reset();
    }

    // Creates and opens a company the way the program does.
    std::string MakeCompany(const std::string& name) {
        TCreditorsSystem& system = Folder->Company();
        Folder->Session().NewCompany(name);
        system.CompanyRec.Setup_Completed = true;
        system.SaveCompany();
        return system.CompanyGUID();
    }
    std::string WriteFile(const std::string& name, const std::string& bytes) {
        std::string path = Folder->Root + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The texts of the shown dialogs of one kind, as "caption|text".
    std::vector<std::string> ShownOf(TDialogKind kind) const {
        std::vector<std::string> result;
        for (const auto& r : Shown)
            if (r.Kind == kind) result.push_back((r.Caption + "|" + r.Text).toStdString());
        return result;
    }
    static void Settle() { QTest::qWait(20); }

    std::unique_ptr<TDataFolder> Folder;
    std::vector<TDialogRequest> Shown;
    std::vector<TFileChoice> Choices;
    std::string Chosen;
    bool Yes = true;
};
