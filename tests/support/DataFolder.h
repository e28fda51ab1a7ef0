#pragma once

#include "common/lib/CompanyMgr.h"
#include "common/lib/DirMgr.h"
#include "common/lib/IniSettings.h"
#include "common/lib/LockUtils.h"
#include "common/lib/UserDialogs.h"
#include "model/crObj.h"
#include "session/CompanySession.h"

#include <filesystem>
#include <memory>
#include <optional>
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

// A program folder and a data folder of their own under the temp folder, with a session on
// them: its lock file open, its waits short and its questions answered by Dialogs.
class TDataFolder {
public:
    TDataFolder() : Root(MakeRoot()) {
        FOldCwd = std::filesystem::current_path();
        std::filesystem::current_path(Root);
        Restart();
    }
    ~TDataFolder() {
        FSession.reset();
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
        FUser = user;
        FComputer = computer;
        Session().Dirs() = TDirManager(Environment());
    }

    // A new session on the folder, as a program started afresh would have (the old one closes
    // first, giving up its locks); with a data folder given, on that one from now on.
    void Restart(const std::string& dataDir) {
        FDataDir = dataDir;
        Restart();
    }
    void Restart() {
        FSession.reset();
        FSession.emplace(std::make_unique<TDirManager>(Environment()));
        FSession->OpenLockFile();
        FSession->Locks().Settings().SetMax_Wait_Time_Seconds(1);
        FSession->SetDialogs(FDialogs ? FDialogs : &Dialogs);
    }
    // Who answers this folder's sessions from now on, also after a restart (default: Dialogs).
    // Not owned; must outlive the folder.
    void UseDialogs(TUserDialogs& dialogs) {
        FDialogs = &dialogs;
        FSession->SetDialogs(FDialogs);
    }

    TCompanySession& Session() { return *FSession; }
    TCreditorsSystem& Company() { return FSession->Company(); }
    TCompanyListManager& Companies() { return FSession->Companies(); }

    const std::string Root;
    TRecordingDialogs Dialogs;

private:
    static std::string MakeRoot() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ravelin-data-XXXXXX").string();
        std::string root = ::mkdtemp(pattern.data());
        std::filesystem::create_directories(root + "/bin");
        return root;
    }
    TDirManagerEnvironment Environment() const {
        TDirManagerEnvironment env;
        env.ProgramPath = Root + "/bin/ravelin";
        env.DatapathValue = FDataDir.empty() ? Root + "/data" : FDataDir;
        env.UserName = FUser;
        env.ComputerName = FComputer;
        return env;
    }

    std::filesystem::path FOldCwd;
    std::string FUser, FComputer, FDataDir;
    TUserDialogs* FDialogs = nullptr;
    std::optional<TCompanySession> FSession;
};
