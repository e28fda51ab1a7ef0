#pragma once

#include "common/lib/CompanyMgr.h"
#include "common/lib/DirMgr.h"
#include "common/lib/IniSettings.h"
#include "common/lib/LockUtils.h"
#include "common/lib/UserDialogs.h"
#include "model/crObj.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// Records what the core tells the user and answers its questions as told.
class TRecordingDialogs : public TUserDialogs {
public:
    void ShowInformation(const std::string& text) override { Informations.push_back(text); }
    void ShowError(const std::string& text) override { Errors.push_back(text); }
    bool AskYesNo(const std::string& text) override {
        Questions.push_back(text);
        return AnswerYes;
    }
    bool InputText(const std::string&, const std::string& prompt, int,
                   std::string& value) override {
        Questions.push_back(prompt);
        value = InputAnswer;
        return InputConfirmed;
    }

    std::vector<std::string> Informations, Errors, Questions;
    bool AnswerYes = true;
    std::string InputAnswer;
    bool InputConfirmed = true;
};

// A program folder and a data folder of their own under the temp folder, with the lock file,
// the directory manager and the company list pointed at them.
class TDataFolder {
public:
    TDataFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ravelin-data-XXXXXX").string();
        Root = ::mkdtemp(pattern.data());
        std::filesystem::create_directories(Root + "/bin");
        FOldCwd = std::filesystem::current_path();
        std::filesystem::current_path(Root);
        TDirManagerEnvironment env;
        env.ProgramPath = Root + "/bin/ravelin";
        env.DatapathValue = Root + "/data";
        SetDirManager(std::make_unique<TDirManager>(env));
        LockUtilsInitialization();
        LockSettings().SetMax_Wait_Time_Seconds(1);
        SetUserDialogs(&Dialogs);
    }
    ~TDataFolder() {
        FreeCreditorsSystem();
        FreeCompanyListManager();
        FreeIniFileSettings();
        LockUtilsFinalization();
        FreeLockSettings();
        SetUserDialogs(nullptr);
        FreeDirManager();
        std::error_code ec;
        std::filesystem::current_path(FOldCwd, ec);
        std::filesystem::remove_all(Root, ec);
    }
    TDataFolder(const TDataFolder&) = delete;
    TDataFolder& operator=(const TDataFolder&) = delete;

    std::string DataDir() const { return Root + "/data/"; }

    // The directory manager pointed at this folder again, with a user (and a computer) of the
    // test's own.
    void SetUser(const std::string& user, const std::string& computer = std::string()) {
        TDirManagerEnvironment env;
        env.ProgramPath = Root + "/bin/ravelin";
        env.DatapathValue = Root + "/data";
        env.UserName = user;
        env.ComputerName = computer;
        SetDirManager(std::make_unique<TDirManager>(env));
    }

    std::string Root;
    TRecordingDialogs Dialogs;

private:
    std::filesystem::path FOldCwd;
};
