/*
 * Tests the backup and restore of company folders: the names of archives, the dialog's company
 * list, writing archives, and restoring them, including the many ways a restore refuses an
 * archive. A fixture builds a throwaway installation inside a temporary folder, points TMPDIR and
 * TZ at it and fixes the backup clock. Each test then drives TBackupRestore through a
 * TRecordingHost, which turns every message, question, busy state and progress report into strings
 * the test can compare. Helpers write archives with libzip and then patch their raw bytes
 * (declared sizes, names) through a small central-directory walker, forging archives that a normal
 * zip writer never produces. Some tests run python3, unzip or zip through the shell, and one forks
 * a child that kills itself part way through a backup.
 */
#include "tools/BackupRestore.h"
#include "session/CompanySession.h"

#include "common/lib/CRCFileUtils.h"
#include "common/lib/CompanyMgr.h"
#include "common/lib/DirMgr.h"
#include "common/lib/IniSettings.h"
#include "common/lib/LockUtils.h"
#include "model/CompanyFile.h"
#include "model/DateUtils.h"
#include "model/crObj.h"
#include "platform/ByteLock.h"
#include "support/TempDir.h"
#include "tools/BackupUtils.h"

#include <gtest/gtest.h>

#include <optional>
#include <zip.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string rather than an
// error.
std::string ReadAll(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Creates any missing parent folders first, so callers can write straight into a company's
// sub-folder such as Reports/.
void WriteAll(const std::string& name, const std::string& bytes) {
    fs::create_directories(fs::path(name).parent_path());
    std::ofstream(name, std::ios::binary) << bytes;
}

// Every file below a folder with its contents, by relative path.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    // Keys are generic relative paths such as "Reports/aging.csv", and std::map keeps them sorted,
    // so two snapshots compare equal only when they hold the same files with the same bytes.
    // Folders on their own do not appear.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            files[fs::relative(e.path(), folder).generic_string()] = ReadAll(e.path().string());
    return files;
}

// Runs a command and gives its standard output; the exit code goes to status.
std::string RunCommand(const std::string& command, int& status) {
    // Only standard output is captured, which is why callers append 2>&1 when they want error text
    // as well.
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return output;
    }
    std::array<char, 4096> buffer{};
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), n);
    // pclose gives the status of the command's shell, so a status of 0 means the command succeeded
    // and anything else means it failed or could not run.
    status = ::pclose(pipe);
    return output;
}

// Writes an archive with these entries (name, contents), stored or deflated; entry names are
// taken as they are, so that crafted names can be tested.
void WriteZip(const std::string& zipName,
              const std::vector<std::pair<std::string, std::string>>& entries,
              bool stored = false) {
    // The ASSERT macros return from this void function at the first failure, leaving the archive
    // partly written; the test then stops at that assertion.
    int code = 0;
    zip_t* archive = zip_open(zipName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, data] : entries) {
        // The source reads straight from each entry's string without copying it (the last argument
        // is 0), so the entries must stay alive until zip_close below writes the archive.
        zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
        ASSERT_NE(source, nullptr);
        // ZIP_FL_ENC_RAW keeps the name bytes exactly as given, so names such as "..\\evil" or
        // "/tmp/evil-absolute" reach the archive unchanged.
        zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW);
        ASSERT_GE(index, 0) << name;
        // Stored members keep their contents verbatim in the file, which lets a test find a
        // member's bytes with raw.find and alter one of them.
        if (stored)
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// One member of a zip file's bytes, as its central directory describes it: where its central
// record and its local header start, and its name. Tests forge what an archive declares by
// changing these bytes, which a zip writer never produces on its own.
struct TZipMember {
    // Offset in the raw bytes of the member's central directory record.
    size_t Central = 0;
    // Offset of the member's local header, as the central record declares it.
    size_t Local = 0;
    std::string Name;
};

// Reads a little-endian 16-bit value: for the bytes 0x34 0x12 at the given position the result is
// 0x1234.
uint32_t Get16(const std::string& raw, size_t at) {
    return static_cast<uint8_t>(raw[at]) | static_cast<uint32_t>(static_cast<uint8_t>(raw[at + 1]))
                                               << 8;
}

// Two 16-bit halves, low half first, so the bytes 78 56 34 12 give 0x12345678.
uint32_t Get32(const std::string& raw, size_t at) {
    return Get16(raw, at) | Get16(raw, at + 2) << 16;
}

// Writes the value in little-endian order, lowest byte first, matching what Get32 reads back.
void Put32(std::string& raw, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        raw[at + i] = static_cast<char>(value >> (8 * i));
}

// Walks the central directory as the zip format lays it out, from the offset and entry count in
// the end record; an archive without an end record gives no members.
std::vector<TZipMember> ZipMembers(const std::string& raw) {
    std::vector<TZipMember> members;
    // The end-of-central-directory record sits at the end of the archive, so the last occurrence
    // of its signature is taken.
    const size_t end = raw.rfind(std::string("PK\x05\x06", 4));
    if (end == std::string::npos) return members;
    // Offset 16 of the end record holds where the central directory starts, and offset 10 the
    // total number of entries.
    size_t at = Get32(raw, end + 16);
    for (uint32_t i = 0, count = Get16(raw, end + 10); i < count; ++i) {
        TZipMember m;
        m.Central = at;
        // Within a central record, offset 42 is the local header's position, 28 the name length
        // and 46 the start of the name itself.
        m.Local = Get32(raw, at + 42);
        m.Name = raw.substr(at + 46, Get16(raw, at + 28));
        members.push_back(m);
        // Each central record is 46 fixed bytes followed by the name, the extra field (length at
        // offset 30) and the comment (length at offset 32), so the next record starts after all
        // four.
        at += 46 + m.Name.size() + Get16(raw, at + 30) + Get16(raw, at + 32);
    }
    return members;
}

// Makes the member declare another uncompressed size, in the central directory and in its
// local header alike.
void ForgeDeclaredSize(std::string& raw, const std::string& name, uint32_t size) {
    bool found = false;
    for (const TZipMember& m : ZipMembers(raw))
        if (m.Name == name) {
            // Offset 24 of the central record and offset 22 of the local header each hold the
            // uncompressed size; changing both keeps the two descriptions in agreement, so a
            // reader cannot catch the forgery by comparing them.
            Put32(raw, m.Central + 24, size);
            Put32(raw, m.Local + 22, size);
            found = true;
        }
    ASSERT_TRUE(found) << name;
}

// Renames a member in place (same length), so that an archive can hold a name twice.
void ForgeName(std::string& raw, const std::string& from, const std::string& to) {
    // The name is overwritten in place, so both names must have the same length or the offsets of
    // everything after it would shift.
    ASSERT_EQ(from.size(), to.size());
    bool found = false;
    for (const TZipMember& m : ZipMembers(raw))
        if (m.Name == from) {
            // The name starts at offset 46 in the central record and at offset 30 in the local
            // header; both are rewritten so that the two headers agree.
            raw.replace(m.Central + 46, to.size(), to);
            raw.replace(m.Local + 30, to.size(), to);
            found = true;
        }
    ASSERT_TRUE(found) << from;
}

bool HaveCommand(const std::string& name) {
    int status = 0;
    // The shell's `command -v` succeeds only when the program can be found, and all of its output
    // is thrown away.
    RunCommand("command -v " + name + " >/dev/null 2>&1", status);
    return status == 0;
}

// Records what backup and restore tell and ask; questions are answered in turn.
class TRecordingHost : public IBackupRestoreHost {
public:
    // Every event is stored as "kind:" followed by its fields joined with "|", which lets tests
    // compare whole dialogs as strings and lets Of pick out one kind.
    void ShowMessage(const std::string& title, const std::string& text) override {
        Events.push_back("message:" + title + "|" + text);
    }
    void ShowInformation(const std::string& title, const std::string& text) override {
        Events.push_back("info:" + title + "|" + text);
    }
    // The question, its captions and which button is the default are all recorded; the result is
    // the Answer field, the same for every question.
    bool AskWithButtons(const std::string& title, const std::string& text,
                        const std::string& yesCaption, bool yesIsDefault,
                        const std::string& noCaption) override {
        Events.push_back("ask:" + title + "|" + text + "|" + yesCaption + "|" +
                         (yesIsDefault ? "yes" : "no") + "|" + noCaption);
        // Tests set Answer to false to play a user who cancels.
        return Answer;
    }
    void ShowPictureMessage(int imageIndex, const std::string& title, const std::string& text,
                            const std::string& buttonCaption) override {
        Events.push_back("picture:" + std::to_string(imageIndex) + "|" + title + "|" + text + "|" +
                         buttonCaption);
    }
    // Busy states and progress are recorded apart from Events, so comparisons of Events see only
    // the dialogs shown.
    void BeginBusy(const std::string& text) override {
        Busy.push_back("begin:" + text);
        ++Depth;
    }
    // Every percentage is kept in order; the tests look at the first and last values, and an empty
    // list shows that no extraction was started.
    void ShowProgress(int percent) override { Progress.push_back(percent); }
    void EndBusy() override {
        Busy.push_back("end");
        --Depth;
    }
    // The company the host reports as open; empty by default, so a restore treats no company as
    // the current one and reopens nothing.
    std::string OpenCompanyGUID() const override { return OpenGUID; }
    void ReopenCompany(const std::string& guid) override { Reopened.push_back(guid); }

    // Events of one kind ("message", "info", "ask", "picture").
    std::vector<std::string> Of(const std::string& kind) const {
        std::vector<std::string> result;
        // rfind at position 0 is a starts-with test; the "kind:" prefix is stripped from each
        // match.
        for (const auto& e : Events)
            if (e.rfind(kind + ":", 0) == 0) result.push_back(e.substr(kind.size() + 1));
        return result;
    }

    bool Answer = true;
    std::string OpenGUID;
    // Rises with BeginBusy and falls with EndBusy, so 0 after a run shows that every busy state
    // was ended, failures included.
    int Depth = 0;
    std::vector<std::string> Events, Busy, Reopened;
    std::vector<int> Progress;
};

// An installation in a temporary folder: program folder (lock file), data folder, a temp
// folder of its own, and the clock fixed at 5 March 2024 14:07:09 (UTC).
class BackupRestoreTest : public ::testing::Test {
protected:
    // Kept in an optional so TearDown can destroy the session, and the lock file it holds in the
    // temporary folder, before FTemp removes that folder.
    std::optional<TCompanySession> Session;
    void SetUp() override {
        // Root ends with "/" so that paths can be built by plain concatenation, as in Root +
        // "data".
        Root = FTemp.Path() + "/";
        fs::create_directories(Root + "bin");
        fs::create_directories(Root + "tmp");
        // The working folder moves into the installation for the test and is put back in TearDown.
        FOldCwd = fs::current_path();
        fs::current_path(Root);
        // TMPDIR is saved and pointed at Root/tmp, so temporaries made through it land where
        // ExpectNoLeftovers can check that they were cleaned up. Whether it was set at all is kept
        // too, so TearDown can unset it again.
        const char* tmp = std::getenv("TMPDIR");
        FOldTmp = tmp ? tmp : "";
        FHadTmp = tmp != nullptr;
        ::setenv("TMPDIR", (Root + "tmp").c_str(), 1);
        // TZ is set to UTC and tzset applies it, so times in the expected texts do not depend on
        // the machine's time zone.
        const char* tz = std::getenv("TZ");
        FOldTz = tz ? tz : "";
        FHadTz = tz != nullptr;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        // The program path puts the lock file under Root/bin, and the data path makes company
        // folders Root/data/Company0001/, Company0002/ and so on, in the order they are added.
        TDirManagerEnvironment env;
        env.ProgramPath = Root + "bin/ravelin";
        env.DatapathValue = Root + "data";
        env.UserName = "tester";
        Session.emplace(std::make_unique<TDirManager>(env));
        // The lock file must be open before any company lock is taken or tested.
        Session->OpenLockFile();
        // A wait time of zero makes a lock held elsewhere fail at once, so tests such as
        // CompanyOpenInAnotherProcessIsNotReplaced do not stall.
        Session->Locks().Settings().SetMax_Wait_Time_Seconds(0);
        // The time of day is in seconds: 14*3600 + 7*60 + 9 = 50829, which is the 14:07:09 that
        // appears in the restore question.
        Now = JoinBackupDate(EncodeDate(2024, 3, 5), 14 * 3600 + 7 * 60 + 9);
        // The clock reads the Now member on every call, so a test that changes Now (such as Now +=
        // 1) moves the backup moment as well.
        SetBackupClock([this] { return Now; });
    }
    void TearDown() override {
        // The clock lambda captures this, so it is cleared before the fixture goes away.
        SetBackupClock(nullptr);
        Session.reset();
        if (FHadTmp)
            ::setenv("TMPDIR", FOldTmp.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        if (FHadTz)
            ::setenv("TZ", FOldTz.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
        // The working folder is restored last, after the environment, because FTemp removes the
        // folder it was moved into.
        fs::current_path(FOldCwd);
    }

    // A company data file with its header, as the program saves it.
    static void WriteDataFile(const std::string& fileName, const std::string& guid,
                              const std::string& name, double backupDate = 0, int suppliers = 0) {
        // Builds an in-memory company and saves it the way the program does, so the file has a
        // valid header and embedded checksum.
        TCreditorsSystem system;
        system.CompanyRec.GUID.Assign(guid);
        system.CompanyRec.Company_Name.Assign(name);
        // Each supplier takes the next LRN and is named "S0", "S1" and so on; more suppliers make
        // a larger data file, which is how tests make backups big enough to be interrupted.
        for (int i = 0; i < suppliers; ++i) {
            auto s = std::make_unique<tSupplier>();
            s->Rec.LRN = system.NextSupplierLRN();
            s->Rec.Code.Assign("S" + std::to_string(i));
            s->Rec.Name.Assign("Supplier " + std::to_string(i));
            system.Suppliers.Insert(s.get());
            // The unique_ptr guards the supplier only until Insert has been called; releasing it
            // afterwards leaves the object to the list rather than deleting it at the end of this
            // scope.
            s.release();
        }
        TCompanyHeaderFields header;
        header.GUID = guid;
        header.Name = name;
        // The header's backup date is passed in separately from the list item's, so a test can
        // make the file and the list agree or disagree.
        header.BackupDate = backupDate;
        SaveCompanyFile(system, fileName, header);
    }

    // A company in the list with a data file, a settings file and a file in a sub-folder.
    TCompanyListItem* MakeCompany(const std::string& name, double backupDate = 0,
                                  int suppliers = 1) {
        // AddCompany gives the new company's GUID through its third argument, which is then used
        // to find the list item.
        std::string guid;
        Session->Companies().AddCompany(name, "", guid, "");
        TCompanyListItem* item = Session->Companies().FindByGUID(guid);
        item->BackupDate = backupDate;
        // Item and data file get the same backup date; a date of 0 makes the list show "No
        // backup".
        WriteDataFile(item->DataFilePath(), guid, name, backupDate, suppliers);
        WriteAll(item->Folder + "COMPANY.INI", "[Company Settings]\r\nLast_Report_Folder=\r\n");
        WriteAll(item->Folder + "Reports/aging.csv", "a,b\r\n");
        return item;
    }

    // The default backup location, data/Backups/ below the data folder; the trailing "/" matters
    // because tests append archive names to it directly.
    std::string Location() const { return Root + "data/Backups/"; }
    // Returns the dialog entry that belongs to this company, or nullptr when the current mode does
    // not list it.
    TBackupListEntry* EntryOf(TBackupRestore& br, TCompanyListItem* company) {
        for (auto& e : br.Entries())
            if (e.Company == company) return &e;
        return nullptr;
    }
    // Backs the companies up into the default location.
    void Backup(std::initializer_list<TCompanyListItem*> companies) {
        TRecordingHost host;
        TBackupRestore br(*Session, brBackup, host);
        // Every company passed in must be listed for backup, since its entry is dereferenced
        // without a check.
        for (TCompanyListItem* c : companies)
            EntryOf(br, c)->Checked = true;
        br.Execute();
        // The streamed text is evaluated only when the assertion fails, when at least one message
        // exists, so indexing [0] is in range there.
        ASSERT_EQ(host.Of("message").size(), 0u) << host.Of("message")[0];
    }
    std::vector<std::string> Restore(TRecordingHost& host, TCompanyListItem* company) {
        // A TBackupRestore in restore mode builds its own list, so whether the company is offered
        // depends on its backup date and on an archive being in the location.
        TBackupRestore br(*Session, brRestore, host);
        TBackupListEntry* entry = EntryOf(br, company);
        if (!entry) {
            ADD_FAILURE() << "the company is not offered for restore";
            return {};
        }
        entry->Checked = true;
        // Gives the names of the companies actually restored; an empty result means a cancel or a
        // failure.
        return br.RestoreSelected();
    }
    // Runs a Python script with the archive's name as its argument.
    int Python(const std::string& script, const std::string& argument, std::string* output) {
        std::string file = Root + "script.py";
        WriteAll(file, script);
        int status = 0;
        // The argument is wrapped in single quotes so a path with spaces reaches the script as one
        // argument; 2>&1 puts Python's tracebacks in the output for the failure message.
        std::string out = RunCommand("python3 " + file + " '" + argument + "' 2>&1", status);
        if (output) *output = out;
        return status;
    }
    void ExpectNoLeftovers() {
        // Restores leave nothing behind in TMPDIR, and data/ holds no half-done Company*.restoring
        // or Company*.replaced folder.
        EXPECT_TRUE(fs::is_empty(Root + "tmp")) << "the temporary folder is cleaned up";
        for (const auto& e : fs::directory_iterator(Root + "data")) {
            std::string name = e.path().filename().string();
            EXPECT_EQ(name.find(".restoring"), std::string::npos) << name;
            EXPECT_EQ(name.find(".replaced"), std::string::npos) << name;
        }
    }

    TTempDir FTemp;
    std::string Root;
    double Now = 0;
    fs::path FOldCwd;
    std::string FOldTmp, FOldTz;
    bool FHadTmp = false, FHadTz = false;
};

// --- Names and texts -------------------------------------------------------------------

TEST(BackupNamesTest, ArchiveIsNamedAfterTheCompanyFolder) {
    // The list item is built by hand with no session behind it; only its folder matters to the
    // archive name.
    TCompanyListItem item(0);
    // The name comes from the folder's last component whether or not the path ends with a slash.
    for (const char* folder : {"/data/Company0001/", "/data/Company0001"}) {
        item.Folder = folder;
        EXPECT_EQ(TBackupRestore::BackupFileName(item), "Company0001.zip") << folder;
    }
}

TEST(BackupNamesTest, UniqueFileNameCountsUpFromOne) {
    TTempDir temp;
    const std::string name = temp.File("Company0001.zip");
    // A free name is returned unchanged. When it is taken, a counter starting at 1 goes between
    // the stem and ".zip": Company0001.zip becomes Company00011.zip, then Company00012.zip.
    EXPECT_EQ(TBackupRestore::UniqueFileName(name), name);
    WriteAll(name, "x");
    EXPECT_EQ(TBackupRestore::UniqueFileName(name), temp.File("Company00011.zip"));
    WriteAll(temp.File("Company00011.zip"), "x");
    // A folder blocks a name just as a file does, so the count skips 2 and lands on 3.
    fs::create_directory(temp.File("Company00012.zip")); // a folder takes the name too
    EXPECT_EQ(TBackupRestore::UniqueFileName(name), temp.File("Company00013.zip"));
}

TEST(BackupNamesTest, TimesAreWrittenAsTheListAndTheQuestionShowThem) {
    // A plain TEST without the fixture, so TZ is set to UTC here and put back before the second
    // half, which does not depend on it.
    const char* oldTz = std::getenv("TZ");
    std::string saved = oldTz ? oldTz : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    struct ListCase {
        int Hour, Minute;
        const char* Text;
    };
    // Each time is in the 12-hour clock with a two-digit hour: 0:05 shows as 12:05am and 12:00 as
    // 12:00pm.
    for (const ListCase& c :
         {ListCase{0, 5, "05/03/24 12:05am"}, ListCase{9, 30, "05/03/24 09:30am"},
          ListCase{12, 0, "05/03/24 12:00pm"}, ListCase{23, 59, "05/03/24 11:59pm"}}) {
        std::tm t{};
        // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 mean March 2024; timegm reads
        // the fields as UTC.
        t.tm_year = 124;
        t.tm_mon = 2;
        t.tm_mday = 5;
        t.tm_hour = c.Hour;
        t.tm_min = c.Minute;
        EXPECT_EQ(TBackupRestore::FormatListTime(timegm(&t)), c.Text);
    }
    if (oldTz)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();

    const double backup = JoinBackupDate(EncodeDate(2024, 3, 5), 14 * 3600 + 7 * 60 + 9);
    struct MomentCase {
        double Now;
        const char* Words;
    };
    // A backup on the same day as now is "today at"; one minute into the next day, or a year
    // later, it is "on" with the dd/mm/yy date. The time itself is always shown with seconds.
    for (const MomentCase& c :
         {MomentCase{JoinBackupDate(EncodeDate(2024, 3, 5), 23 * 3600), "today at 14:07:09"},
          MomentCase{JoinBackupDate(EncodeDate(2024, 3, 6), 60), "on 05/03/24 at 14:07:09"},
          MomentCase{JoinBackupDate(EncodeDate(2025, 3, 5), 0), "on 05/03/24 at 14:07:09"}})
        EXPECT_EQ(TBackupRestore::MomentInWords(backup, c.Now), c.Words);
}

TEST(SafeEntryPathTest, NamesThatWouldLeaveTheFolderAreRefused) {
    struct Case {
        const char* Name;
        bool Safe;
        const char* Relative;
    };
    // Safe names come back with backslashes turned into slashes, "." and empty parts dropped and a
    // trailing slash removed. Any ".." part, a leading slash or backslash, a drive letter and an
    // empty name are refused, while "a..b" passes because ".." is only refused as a whole part.
    const Case cases[] = {
        {"RAVELIN.DB", true, "RAVELIN.DB"},
        {"Reports/a.csv", true, "Reports/a.csv"},
        {"Reports\\a.csv", true, "Reports/a.csv"},
        {"./a//b", true, "a/b"},
        {"dir/", true, "dir"},
        {"../evil", false, ""},
        {"a/../../evil", false, ""},
        {"a\\..\\evil", false, ""},
        {"/etc/passwd", false, ""},
        {"\\evil", false, ""},
        {"C:/evil", false, ""},
        {"c:evil", false, ""},
        {"", false, ""},
        {"..", false, ""},
        {"a..b/c", true, "a..b/c"},
    };
    for (const Case& c : cases) {
        // Starts as "unchanged" so a wrong value would show; the output is only checked for the
        // names that are accepted.
        std::string relative = "unchanged";
        EXPECT_EQ(TDrRestore::SafeEntryPath(c.Name, relative), c.Safe) << c.Name;
        if (c.Safe) {
            EXPECT_EQ(relative, c.Relative) << c.Name;
        }
    }
}

// --- The company list of the dialog ----------------------------------------------------

TEST_F(BackupRestoreTest, ListShowsEachCompanysBackupState) {
    TCompanyListItem* never = MakeCompany("Never");
    TCompanyListItem* here = MakeCompany("Here", Now);
    TCompanyListItem* elsewhere = MakeCompany("Elsewhere", Now);
    TCompanyListItem* inactive = MakeCompany("Inactive", Now);
    // The inactive company is left out of the backup list but still offered for restore, as the
    // checks below show.
    inactive->Active = false;
    fs::create_directories(Location());
    WriteAll(Location() + TBackupRestore::BackupFileName(*here), "zip");
    WriteAll(Location() + TBackupRestore::BackupFileName(*inactive), "zip");
    // An archive of a company that was never backed up is not offered for restore.
    WriteAll(Location() + TBackupRestore::BackupFileName(*never), "zip");
    // The archive's modification time is set to 24 December 2021 18:03 UTC (tm_year 121, tm_mon
    // 11); the list shows this file time, not the company's backup date.
    std::tm t{};
    t.tm_year = 121;
    t.tm_mon = 11;
    t.tm_mday = 24;
    t.tm_hour = 18;
    t.tm_min = 3;
    // last_write_time takes the filesystem clock, so the UTC time_t goes through system_clock and
    // from_sys.
    const auto stamp =
        fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(timegm(&t)));
    fs::last_write_time(Location() + TBackupRestore::BackupFileName(*here), stamp);

    TRecordingHost host;
    TBackupRestore backup(*Session, brBackup, host);
    EXPECT_EQ(backup.Location(), Location());
    EXPECT_EQ(backup.Caption(), "Backup");
    EXPECT_EQ(backup.HelpContext(), 151);
    std::vector<std::string> texts;
    for (const auto& e : backup.Entries())
        texts.push_back(e.Text);
    // The three kinds of state: a backup date of 0 gives "No backup" even though an archive
    // exists; a date with an archive gives the archive's time; a date without an archive gives "No
    // backup in this location". The inactive company is not listed.
    EXPECT_EQ(texts,
              (std::vector<std::string>{"Never (No backup)", "Here (Backup date 24/12/21 06:03pm)",
                                        "Elsewhere (No backup in this location)"}));

    // Restore lists only companies with a backup date and an archive in the location, so Never and
    // Elsewhere are missing and Inactive reappears second.
    TBackupRestore restore(*Session, brRestore, host);
    EXPECT_EQ(restore.Caption(), "Restore");
    EXPECT_EQ(restore.HelpContext(), 134);
    texts.clear();
    for (const auto& e : restore.Entries())
        texts.push_back(e.Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Here (Backup date 24/12/21 06:03pm)");
    // elsewhere is only used to take up the third folder and the third list entry.
    EXPECT_EQ(restore.Entries()[1].Company, inactive);
    (void)elsewhere;
}

TEST_F(BackupRestoreTest, LocationComesFromTheSettingAndIsStoredWhenChosen) {
    MakeCompany("A", Now);
    // Spaces around the setting are trimmed before it is used as the location.
    Session->Settings().Last_Backup_Folder = "  " + Root + "elsewhere  ";
    TRecordingHost host;
    TBackupRestore br(*Session, brBackup, host);
    EXPECT_EQ(br.Location(), Root + "elsewhere");
    EXPECT_EQ(br.Entries().at(0).Text, "A (No backup in this location)");
    // SelectAll and ClearAll tick and untick every entry in the list.
    br.SelectAll();
    EXPECT_TRUE(br.Entries()[0].Checked);
    br.ClearAll();
    EXPECT_FALSE(br.Entries()[0].Checked);

    fs::create_directories(Root + "chosen");
    WriteAll(Root + "chosen/Company0001.zip", "zip");
    // Choosing a location stores it in the setting and rebuilds the list, so the archive already
    // in "chosen" now gives a backup date.
    br.SetLocation(Root + "chosen");
    EXPECT_EQ(Session->Settings().Last_Backup_Folder, Root + "chosen");
    // rfind at position 0 checks only how the text starts, since the time in it is the file's real
    // modification time.
    EXPECT_EQ(br.Entries().at(0).Text.rfind("A (Backup date ", 0), 0u);
}

// --- Backup ----------------------------------------------------------------------------

TEST_F(BackupRestoreTest, BackupArchivesTheCompanyFolderAsAStandardZip) {
    // The "&" in the name shows that company names go into the dialog texts as they are.
    TCompanyListItem* company = MakeCompany("Acme & Co");
    WriteDataFile(company->DataFilePath(), company->GUID, company->Name, 0, 3); // makes a .BAK
    // Files under the company's own Backups folder must stay out of the archive, as the listing
    // below shows.
    WriteAll(company->Folder + "Backups/old.zip", "not archived");
    WriteAll(company->Folder + "Backups/deeper/x.txt", "not archived");

    TRecordingHost host;
    TBackupRestore br(*Session, brBackup, host);
    EntryOf(br, company)->Checked = true;
    br.Execute();

    // A run with one successful company shows nothing but the completion picture, number 34, which
    // lists the names after "\r\r".
    EXPECT_EQ(host.Events, (std::vector<std::string>{
                               "picture:34|Backup Completed|The following companies were backed "
                               "up: \r\rAcme & Co|Close"}));
    // One busy state per company, with the company's name in its text.
    EXPECT_EQ(host.Busy, (std::vector<std::string>{"begin:Backing up Acme & Co", "end"}));
    // Progress runs from 0 to 100 while the archive is written.
    ASSERT_FALSE(host.Progress.empty());
    EXPECT_EQ(host.Progress.front(), 0);
    EXPECT_EQ(host.Progress.back(), 100);

    // The backup moment is in the list and in the data file's header, with a valid checksum.
    EXPECT_EQ(company->BackupDate, Now);
    // The new backup date is read back from the file itself, and CheckEmbeddedCRC shows that the
    // header was rewritten with its checksum recomputed.
    TCompanyHeaderBlock block{};
    ASSERT_TRUE(ReadCompanyHeader(company->DataFilePath(), block));
    EXPECT_EQ(DecodeCompanyHeader(block).BackupDate, Now);
    std::string data = ReadAll(company->DataFilePath());
    EXPECT_NO_THROW(CheckEmbeddedCRC(reinterpret_cast<const uint8_t*>(data.data()), data.size()));

    // The archive is named after the company folder and written into the default location.
    const std::string archive = Location() + "Company0001.zip";
    ASSERT_TRUE(fs::exists(archive));
    std::string listing;
    // Python's zipfile checks every member's checksum and allows only deflate or store, with the
    // data file deflated, so the archive can be read by an independent reader.
    ASSERT_EQ(Python("import sys, zipfile\n"
                     "z = zipfile.ZipFile(sys.argv[1])\n"
                     "assert z.testzip() is None\n"
                     "for i in z.infolist():\n"
                     "    print(i.filename)\n"
                     "    assert i.compress_type in (zipfile.ZIP_DEFLATED, zipfile.ZIP_STORED)\n"
                     "    if i.filename == 'RAVELIN.DB':\n"
                     "        assert i.compress_type == zipfile.ZIP_DEFLATED\n",
                     archive, &listing),
              0)
        << listing;
    // The .BAK from the second save is archived, the Backups folder is not, and the member names
    // use "/" below the folder.
    EXPECT_EQ(listing, "COMPANY.INI\nRAVELIN.BAK\nRAVELIN.DB\nReports/aging.csv\n");
    // unzip is optional on the test machine, so this second check runs only where it is installed.
    if (HaveCommand("unzip")) {
        int status = 0;
        std::string out = RunCommand("unzip -t '" + archive + "' 2>&1", status);
        EXPECT_EQ(status, 0) << out;
    }
    // A backup leaves no temporary in TMPDIR and no restore folders in data/.
    ExpectNoLeftovers();
}

TEST_F(BackupRestoreTest, BackupReplacesTheArchiveOrTakesTheNextFreeName) {
    TCompanyListItem* company = MakeCompany("A");
    Backup({company});
    const std::string archive = Location() + "Company0001.zip";
    const std::string first = ReadAll(archive);
    WriteAll(company->Folder + "extra.txt", "new file");
    Backup({company});
    // The second archive holds extra.txt, so different bytes show that it replaced the first under
    // the same name rather than taking the next one.
    EXPECT_NE(ReadAll(archive), first) << "the second backup replaced the first";
    EXPECT_FALSE(fs::exists(Location() + "Company00011.zip"));

    // An archive name that cannot be removed makes the backup take the next free name, and
    // restore keeps looking for the plain name.
    fs::remove(archive);
    // A non-empty folder under the archive's name cannot be removed or overwritten by a file,
    // which forces the fallback.
    fs::create_directories(archive + "/blocker");
    Backup({company});
    EXPECT_TRUE(fs::is_regular_file(Location() + "Company00011.zip"));
    TRecordingHost host;
    TBackupRestore restore(*Session, brRestore, host);
    // Restore looks only for Company0001.zip, finds a folder there, and so offers no company.
    EXPECT_EQ(restore.Entries().size(), 0u);
}

// The names of a folder's files that look like a temporary of an interrupted run: the name, a
// dot and six letters or digits.
std::vector<std::string> TemporariesOf(const std::string& folder, const std::string& name) {
    // Only names exactly seven characters longer than the archive name and starting with it plus
    // "." match: "Company0001.zip.Q1w2E3" matches while "Company0001.zip.1" does not.
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string file = e.path().filename().string();
        if (file.size() == name.size() + 7 && file.rfind(name + ".", 0) == 0) found.push_back(file);
    }
    return found;
}

// A backup killed while it writes leaves the previous archive as it was; the next backup
// clears away what the killed one left.
TEST_F(BackupRestoreTest, KilledBackupLeavesThePreviousArchive) {
    // 3000 suppliers make the archive large enough that progress is reported part way through it.
    TCompanyListItem* company = MakeCompany("Acme", 0, 3000);
    Backup({company});
    const std::string archive = Location() + "Company0001.zip";
    const std::string previous = ReadAll(archive);
    // The data file now has 3500 suppliers, so an archive written from it would differ from the
    // previous one.
    WriteDataFile(company->DataFilePath(), company->GUID, "Acme", 0, 3500);

    // The child process is killed by the first progress report of the archive being written.
    class TKilledHost : public TRecordingHost {
    public:
        void ShowProgress(int percent) override {
            // Progress 0 and 100 come before and after the writing, so only a value strictly
            // between them means the archive is half written.
            if (percent > 0 && percent < 100) ::kill(::getpid(), SIGKILL);
        }
    };
    // Output still buffered would otherwise be written twice, once by each process after the fork.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child runs the backup and, if it is never killed, leaves with _exit so that it skips
    // gtest's teardown and the parent's exit handlers.
    if (child == 0) {
        TKilledHost host;
        TBackupRestore br(*Session, brBackup, host);
        br.BackupCompany(*company);
        ::_exit(0);
    }
    int status = 0;
    // Waiting for the child and checking that it died of SIGKILL proves that the backup was cut
    // off part way rather than finishing.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the backup ended before it was killed";

    // The archive keeps the previous bytes exactly, which shows the new archive was being written
    // under another name beside it.
    EXPECT_TRUE(ReadAll(archive) == previous) << "the previous archive is still there, unchanged";
    EXPECT_FALSE(TemporariesOf(Location(), "Company0001.zip").empty())
        << "the killed backup was writing beside the archive";
    EXPECT_FALSE(fs::exists(Location() + "Company00011.zip"));

    // A complete backup replaces the archive with the 3500-supplier version and removes the
    // temporary the killed child left.
    Backup({company});
    EXPECT_FALSE(ReadAll(archive) == previous);
    EXPECT_EQ(TemporariesOf(Location(), "Company0001.zip"), std::vector<std::string>{});
    TRecordingHost host;
    // The data file is cut down to 1 supplier, so finding 3500 suppliers after the restore shows
    // that the new archive was restored.
    WriteDataFile(company->DataFilePath(), company->GUID, "Acme", 0, 1);
    EXPECT_EQ(Restore(host, company), (std::vector<std::string>{"Acme"}));
    TCreditorsSystem restored;
    LoadCompanyFile(restored, company->DataFilePath());
    EXPECT_EQ(restored.Suppliers.Count(), 3500);
}

// What interrupted saves, backups and restores leave behind never goes into an archive, and a
// backup or restore of the company clears it away; a temporary archive that a running backup
// still writes is left alone.
TEST_F(BackupRestoreTest, LeftoversOfInterruptedRunsStayOutOfBackups) {
    // The company has a backup date so that the restore at the end offers it.
    TCompanyListItem* company = MakeCompany("Acme", Now);
    const std::string folder = company->Folder;
    const std::string beside = Root + "data/Company0001";
    // Leftovers of every kind: save temporaries inside the folder, partial archives in the folder
    // and in the location, a restore temporary inside the folder, and the .restoring and .replaced
    // folders beside it.
    auto makeLeftovers = [&] {
        WriteAll(folder + "RAVELIN.DB.new", "old fixed-name save temporary");
        WriteAll(folder + "RAVELIN.DB.new.a1B2c3", "save temporary");
        WriteAll(folder + "Company0001.zip.Xy12Za", "partial archive");
        WriteAll(folder + "ravelin-restore-AbC123/RAVELIN.DB", "restore temporary");
        WriteAll(beside + ".restoring/RAVELIN.DB", "restore temporary");
        WriteAll(beside + ".replaced/RAVELIN.DB", "replaced folder");
        WriteAll(Location() + "Company0001.zip.Q1w2E3", "partial archive");
    };
    makeLeftovers();
    // Names that only look alike stay in.
    WriteAll(folder + "RAVELIN.DB.new.12345", "kept");
    // "RAVELIN.DB.new.12345" has five characters after the last dot, not six, and "notes.new" is
    // not the data file's temporary, so both count as ordinary files.
    WriteAll(folder + "notes.new", "kept");
    // A temporary archive that a backup still writes: that backup holds its lock.
    const std::string live = Location() + "Company0001.zip.L1v3L1";
    WriteAll(live, "being written");
    // The exclusive flock is taken without blocking and held until close below, standing for a
    // backup that is still writing this temporary.
    const int liveFd = ::open(live.c_str(), O_RDONLY);
    ASSERT_GE(liveFd, 0);
    ASSERT_EQ(::flock(liveFd, LOCK_EX | LOCK_NB), 0);

    {
        TRecordingHost host;
        TBackupRestore br(*Session, brBackup, host);
        // BackupCompany backs up one company directly; no events means no message or question was
        // raised.
        EXPECT_TRUE(br.BackupCompany(*company));
        EXPECT_EQ(host.Events, std::vector<std::string>{});
    }
    const std::string archive = Location() + "Company0001.zip";
    std::vector<std::string> names;
    int code = 0;
    // The archive's member names are listed with libzip and sorted, so the comparison does not
    // depend on the order they were written in.
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &code);
    ASSERT_NE(zip, nullptr);
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
        names.push_back(zip_get_name(zip, static_cast<zip_uint64_t>(i), 0));
    zip_discard(zip);
    std::sort(names.begin(), names.end());
    // Only the real files are archived: no save temporaries, partial archive or restore folder
    // from inside the company folder.
    EXPECT_EQ(names, (std::vector<std::string>{"COMPANY.INI", "RAVELIN.DB", "RAVELIN.DB.new.12345",
                                               "Reports/aging.csv", "notes.new"}));
    // The backup removes the two folders beside the company folder.
    EXPECT_FALSE(fs::exists(beside + ".restoring"));
    EXPECT_FALSE(fs::exists(beside + ".replaced"));
    // Only the locked temporary remains; the unlocked partial archive was removed.
    EXPECT_EQ(TemporariesOf(Location(), "Company0001.zip"),
              std::vector<std::string>{"Company0001.zip.L1v3L1"});
    ::close(liveFd);

    // A restore clears them too, and what it puts in is the archive alone.
    auto archived = Snapshot(folder);
    // The four in-folder leftovers are still in the folder after the backup, so each erase removes
    // exactly one entry, and what remains is what the archive holds.
    for (const char* leftover : {"RAVELIN.DB.new", "RAVELIN.DB.new.a1B2c3",
                                 "Company0001.zip.Xy12Za", "ravelin-restore-AbC123/RAVELIN.DB"})
        EXPECT_EQ(archived.erase(leftover), 1u) << leftover;
    // Leftovers are made again before the restore, and the live temporary is removed since nothing
    // holds its lock any more.
    makeLeftovers();
    fs::remove(live);
    TRecordingHost host;
    EXPECT_EQ(Restore(host, company), (std::vector<std::string>{"Acme"}));
    // The restored folder equals the archive's contents exactly, so the restore removed the
    // in-folder leftovers as well.
    EXPECT_EQ(Snapshot(folder), archived);
    EXPECT_FALSE(fs::exists(beside + ".restoring"));
    EXPECT_FALSE(fs::exists(beside + ".replaced"));
    EXPECT_EQ(TemporariesOf(Location(), "Company0001.zip"), std::vector<std::string>{});
}

// Deflate at the usual level: the highest costs many times the time for a few bytes less. The
// level shows in the general-purpose flags of each deflated member (bits 1 and 2 both clear).
TEST_F(BackupRestoreTest, BackupDeflatesAtTheUsualLevel) {
    // 500 suppliers give the data file enough bytes to be deflated rather than stored.
    TCompanyListItem* company = MakeCompany("Acme", 0, 500);
    Backup({company});
    const std::string raw = ReadAll(Location() + "Company0001.zip");
    const auto members = ZipMembers(raw);
    ASSERT_FALSE(members.empty());
    for (const TZipMember& m : members) {
        // Only deflated members are checked; method 8 is deflate in the zip format and stored
        // members carry no level.
        if (Get16(raw, m.Central + 10) != ZIP_CM_DEFLATE) continue;
        // The flags are at offset 8 of the central record and at offset 6 of the local header; the
        // mask 6 keeps bits 1 and 2.
        EXPECT_EQ(Get16(raw, m.Central + 8) & 6u, 0u) << m.Name;
        EXPECT_EQ(Get16(raw, m.Local + 6) & 6u, 0u) << m.Name;
    }
}

TEST_F(BackupRestoreTest, BackupFailuresAreReportedPerCompanyAndTheRunGoesOn) {
    TCompanyListItem* missing = MakeCompany("Missing");
    TCompanyListItem* good = MakeCompany("Good");
    // The first company has its data file removed, so its backup fails, while the second company
    // has all of its files.
    fs::remove(missing->DataFilePath());
    TRecordingHost host;
    TBackupRestore br(*Session, brBackup, host);
    br.SelectAll();
    br.Execute();
    // The failure is reported as a message naming the company and the missing file's full path.
    EXPECT_EQ(host.Of("message"),
              (std::vector<std::string>{"Backup Failed|The backup for Missing failed: \r\nThe "
                                        "system cannot find the company data file \"" +
                                        missing->DataFilePath() + "\"."}));
    EXPECT_EQ(host.Of("picture"),
              (std::vector<std::string>{
                  "34|Backup Completed|The following companies were backed up: \r\rGood|Close"}));
    // Depth 0 shows that the failed company's busy state was ended before the run went on.
    EXPECT_EQ(host.Depth, 0) << "the busy state ends after a failure too";
    // The failed company gets no archive, while Company0002.zip shows that the run went on to the
    // next company.
    EXPECT_FALSE(fs::exists(Location() + "Company0001.zip"));
    EXPECT_TRUE(fs::exists(Location() + "Company0002.zip"));
    (void)good;
}

TEST_F(BackupRestoreTest, DamagedDataFileEndsTheWholeBackupRun) {
    TCompanyListItem* damaged = MakeCompany("Damaged");
    MakeCompany("Second");
    std::string data = ReadAll(damaged->DataFilePath());
    // Flipping bits of the last byte breaks the embedded checksum without changing the size.
    data[data.size() - 1] ^= 0x55;
    WriteAll(damaged->DataFilePath(), data);
    TRecordingHost host;
    TBackupRestore br(*Session, brBackup, host);
    br.SelectAll();
    // A checksum failure escapes Execute as an exception instead of being reported per company, so
    // the second company is never backed up.
    EXPECT_THROW(br.Execute(), ECRCCheckFailed);
    EXPECT_FALSE(fs::exists(Location() + "Company0002.zip"));
}

TEST_F(BackupRestoreTest, MissingLocationIsReportedOrCreatedOnRequest) {
    TCompanyListItem* company = MakeCompany("A");
    // The location is two levels deep and missing, so creating it requires creating its parent
    // too.
    Session->Settings().Last_Backup_Folder = Root + "new/deeper";
    // Through Execute both modes report the missing location and do nothing more.
    for (TBackupRestoreMode mode : {brBackup, brRestore}) {
        TRecordingHost host;
        TBackupRestore br(*Session, mode, host);
        br.SelectAll();
        br.Execute();
        EXPECT_EQ(host.Events,
                  (std::vector<std::string>{
                      mode == brBackup ? "message:Backup Failed|The backup failed because the "
                                         "selected location does not exist."
                                       : "message:Restore Failed|The restore failed because the "
                                         "selected location does not exist."}));
    }

    TRecordingHost host;
    TBackupRestore br(*Session, brBackup, host);
    // The question's default button is the one that creates the folder ("yes").
    const std::string ask = "ask:Create folder?|Folder " + Root +
                            "new/deeper does not exist.\rDo you want to create it now?|Create "
                            "Folder|yes|Cancel";
    // With a no answer the backup fails and nothing is created, not even the parent "new".
    host.Answer = false;
    EXPECT_FALSE(br.BackupCompany(*company));
    EXPECT_EQ(host.Events, (std::vector<std::string>{ask}));
    EXPECT_FALSE(fs::exists(Root + "new"));
    // With a yes answer the folder and its parent are created and the archive is written into
    // them.
    host.Answer = true;
    EXPECT_TRUE(br.BackupCompany(*company));
    EXPECT_TRUE(fs::exists(Root + "new/deeper/Company0001.zip"));
}

// --- Restore ---------------------------------------------------------------------------

TEST_F(BackupRestoreTest, RestoreReplacesTheCompanyFolderWithTheArchive) {
    TCompanyListItem* company = MakeCompany("Acme", 0, 2);
    TCompanyListItem* other = MakeCompany("Other");
    // Both companies are backed up so that checking other's folder shows that a restore touches
    // only its own company.
    Backup({company, other});
    const auto archived = Snapshot(company->Folder);
    const auto otherBefore = Snapshot(other->Folder);

    // After the backup the company is changed in every way: a new data file, an added file and a
    // removed file, all of which the restore must undo.
    WriteDataFile(company->DataFilePath(), company->GUID, "Acme", Now, 9);
    WriteAll(company->Folder + "added-later.txt", "goes away");
    fs::remove(company->Folder + "COMPANY.INI");
    // The backup moment's unit is the day, so this puts now one day after the backup and the
    // question says "on 05/03/24" instead of "today".
    Now += 1; // the next day

    TRecordingHost host;
    auto names = Restore(host, company);
    EXPECT_EQ(names, (std::vector<std::string>{"Acme"}));
    // The question names the backup moment, and its default button is Cancel ("no"); the
    // completion picture follows only when it is answered yes.
    EXPECT_EQ(host.Events,
              (std::vector<std::string>{
                  "ask:Restore|Restore the latest backup of Acme which was saved on 05/03/24 at "
                  "14:07:09. Are you sure?|Restore|no|Cancel",
                  "picture:34|Restore Completed|The following companies were restored: "
                  "\r\rAcme|Close"}));
    // A restore's busy text does not name the company, unlike a backup's.
    EXPECT_EQ(host.Busy, (std::vector<std::string>{"begin:Restoring company", "end"}));
    EXPECT_EQ(Snapshot(company->Folder), archived);
    EXPECT_EQ(Snapshot(other->Folder), otherBefore);
    // OpenGUID is empty, so the restored company is not the open one and nothing is reopened.
    EXPECT_TRUE(host.Reopened.empty()) << "not the current company";
    // Restoring over an existing company adds no entry to the company list.
    EXPECT_EQ(Session->Companies().Count(), 2);
    ExpectNoLeftovers();
}

TEST_F(BackupRestoreTest, CancelledOrFailedRestoreLeavesTheCompanyAsItWas) {
    TCompanyListItem* company = MakeCompany("Acme");
    Backup({company});
    WriteDataFile(company->DataFilePath(), company->GUID, "Acme", Now, 4);
    const auto current = Snapshot(company->Folder);

    // Cancelling the question restores nothing, shows no completion and changes no file.
    TRecordingHost cancel;
    cancel.Answer = false;
    EXPECT_TRUE(Restore(cancel, company).empty());
    EXPECT_TRUE(cancel.Of("picture").empty());
    EXPECT_EQ(cancel.Depth, 0);
    EXPECT_EQ(Snapshot(company->Folder), current);

    // A member whose contents no longer match its checksum fails the extraction part way.
    const std::string archive = Location() + "Company0001.zip";
    // The archive is rebuilt from the current folder plus one last member, so every member before
    // it is sound.
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& [name, data] : Snapshot(company->Folder))
        entries.emplace_back(name, data);
    entries.emplace_back("zz-last.txt", std::string(64, 'A'));
    // Stored, not deflated, so the 64 'A's appear verbatim in the archive and one of them can be
    // altered.
    WriteZip(archive, entries, true);
    std::string raw = ReadAll(archive);
    const size_t at = raw.find(std::string(64, 'A'));
    ASSERT_NE(at, std::string::npos);
    // The altered byte no longer matches the member's checksum, so extraction fails only when it
    // reaches this last member.
    raw[at] = 'B';
    WriteAll(archive, raw);
    TRecordingHost failing;
    EXPECT_TRUE(Restore(failing, company).empty());
    ASSERT_EQ(failing.Of("message").size(), 1u);
    EXPECT_EQ(failing.Of("message")[0].rfind("Restore Failed|The restore for Acme failed: \r", 0),
              0u)
        << failing.Of("message")[0];
    // The failure message names the member whose checksum failed.
    EXPECT_NE(failing.Of("message")[0].find("zz-last.txt"), std::string::npos)
        << failing.Of("message")[0];
    // Even though earlier members were extracted, the company folder is exactly as it was before.
    EXPECT_EQ(Snapshot(company->Folder), current);
    ExpectNoLeftovers();
}

TEST_F(BackupRestoreTest, ArchiveFromAnotherInstallationBecomesItsOwnCompany) {
    TCompanyListItem* local = MakeCompany("Local");
    // The backup date is set on the list item only, so the local company is offered for restore
    // once an archive is in place.
    local->BackupDate = Now;
    const auto localBefore = Snapshot(local->Folder);
    // Another installation's Company0001, archived with the same name.
    const std::string otherFolder = Root + "other/Company0001/";
    const std::string foreignGUID = "{11111111-2222-3333-4444-555555555555}";
    fs::create_directories(otherFolder);
    WriteDataFile(otherFolder + "RAVELIN.DB", foreignGUID, "Foreign Ltd", Now, 5);
    WriteAll(otherFolder + "COMPANY.INI", "[Company Settings]\r\n");
    // TDrBackup writes the other folder's contents into an archive carrying the local company's
    // archive name, standing for an archive brought from another installation.
    TDrBackup backup;
    backup.ZipName = Location() + "Company0001.zip";
    fs::create_directories(Location());
    backup.RootDir = otherFolder;
    // RunArchive is used directly, so the other folder's header is not changed by this backup.
    backup.RunArchive();

    TRecordingHost host;
    auto names = Restore(host, local);
    EXPECT_EQ(names, (std::vector<std::string>{"Foreign Ltd"}));
    ASSERT_FALSE(host.Of("ask").empty());
    // The GUID in the archive's data file differs from the ticked company's, so the question names
    // the archive's company and asks for confirmation.
    EXPECT_EQ(host.Of("ask")[0],
              "Restore|The backup file is not for the selected company (Foreign Ltd). Are you "
              "sure you want to restore this file?|Restore|no|Cancel");
    // The restore goes into a new company, so the ticked company's folder is not replaced.
    EXPECT_EQ(Snapshot(local->Folder), localBefore) << "the ticked company is untouched";
    TCompanyListItem* foreign = Session->Companies().FindByGUID(foreignGUID);
    ASSERT_NE(foreign, nullptr);
    EXPECT_TRUE(foreign->Active);
    EXPECT_EQ(foreign->Name, "Foreign Ltd");
    // The new company gets the next free folder, Company0002, and its files equal the archived
    // folder exactly.
    EXPECT_EQ(foreign->Folder, Root + "data/Company0002/");
    EXPECT_EQ(Snapshot(foreign->Folder), Snapshot(otherFolder));
}

TEST_F(BackupRestoreTest, RestoringTheOpenCompanyReopensIt) {
    TCompanyListItem* company = MakeCompany("Open");
    Backup({company});
    // This process has the company open, as the window does, and so holds its lock.
    TCreditorsSystem& window = Session->Company();
    // OpenCompany takes the company's lock, so TryToLock below fails for it while it is open.
    ASSERT_TRUE(Session->OpenCompany(company->GUID));
    ASSERT_FALSE(Session->Locks().TryToLock(ltCompanyFile, company->LockReference()));
    TRecordingHost host;
    // The host reports this company as open, which is what makes the restore reopen it.
    host.OpenGUID = company->GUID;
    EXPECT_EQ(Restore(host, company), (std::vector<std::string>{"Open"}));
    // The host is asked to reopen the restored company by its GUID.
    EXPECT_EQ(host.Reopened, (std::vector<std::string>{company->GUID}));
    // The window object reached through Session->Company() still has the company open after the
    // restore.
    EXPECT_EQ(window.CompanyGUID(), company->GUID) << "the window keeps the company open";
}

TEST_F(BackupRestoreTest, CompanyOpenInAnotherProcessIsNotReplaced) {
    TCompanyListItem* company = MakeCompany("Busy");
    Backup({company});
    WriteAll(company->Folder + "marker.txt", "still here");
    const auto before = Snapshot(company->Folder);
    // Another process has the company open: its own handle on the lock file holds the byte
    // that every process names the company's lock by.
    TByteLockFile other;
    // A separate handle on the same lock file stands for another copy of the program.
    int error = 0;
    ASSERT_TRUE(other.Open(Session->Dirs().GetLockFileName(), error));
    // Locking the byte at the company's lock offset is what makes the company count as open
    // elsewhere.
    ASSERT_EQ(other.LockByte(LockOffset(ltCompanyFile, company->LockReference()), error),
              TByteLockFile::TResult::Done);

    TRecordingHost host;
    // The restore fails at once because the lock cannot be taken, and the folder stays as it was.
    EXPECT_TRUE(Restore(host, company).empty());
    EXPECT_EQ(host.Of("message"),
              (std::vector<std::string>{"Restore Failed|The restore for Busy failed: \rThe "
                                        "company Busy is open in another copy of the program. "
                                        "Close it there and try again."}));
    EXPECT_EQ(Snapshot(company->Folder), before);

    // Once the other handle is closed the lock is free, and the same restore now succeeds.
    other.Close();
    TRecordingHost again;
    EXPECT_EQ(Restore(again, company), (std::vector<std::string>{"Busy"}));
    // marker.txt was written after the backup, so its absence shows the folder was replaced.
    EXPECT_FALSE(fs::exists(company->Folder + "marker.txt"));
    // The lock can be taken again, so the restore gave it back; it is released at once to leave
    // the session as it was.
    EXPECT_TRUE(Session->Locks().TryToLock(ltCompanyFile, company->LockReference()))
        << "the restore gave the lock back";
    Session->Locks().ReleaseLock(ltCompanyFile, company->LockReference());
}

TEST_F(BackupRestoreTest, UnusableArchivesAreReported) {
    TCompanyListItem* company = MakeCompany("Acme", Now);
    fs::create_directories(Location());
    const std::string archive = Location() + "Company0001.zip";
    const auto before = Snapshot(company->Folder);
    // Each try calls RestoreCompany directly, so no question comes first, and exactly one event is
    // expected, followed by a balanced busy state.
    auto restoreMessage = [&]() {
        TRecordingHost host;
        TBackupRestore br(*Session, brRestore, host);
        TCompanyListItem* restored = nullptr;
        // RestoreCompany returns false on every failure below, and restored is the company it put
        // back when it succeeds.
        EXPECT_FALSE(br.RestoreCompany(*company, restored));
        EXPECT_EQ(host.Depth, 0);
        EXPECT_EQ(host.Events.size(), 1u);
        return host.Events.empty() ? std::string() : host.Events[0];
    };

    // With no archive at all the failure is a message, and its text carries "\n\r\n\r" before the
    // reason.
    EXPECT_EQ(restoreMessage(), "message:Restore Failed|The restore for Acme failed: "
                                "\n\r\n\rThe system cannot find the backup file \"" +
                                    archive + "\".");
    // An archive without the data file is reported as information saying that it could not be
    // extracted.
    WriteZip(archive, {{"COMPANY.INI", "x"}});
    EXPECT_EQ(restoreMessage(), "info:Restore|Backup file for " + archive +
                                    " could not be extracted into a temporary folder.");
    // A data file too short to hold a header is not a valid backup.
    WriteZip(archive, {{"RAVELIN.DB", "too short"}});
    EXPECT_EQ(restoreMessage(),
              "info:Restore|The file " + archive + " is not a valid backup file.");
    // A data file whose checksum fails would replace good data with damaged data.
    std::string damaged = ReadAll(company->DataFilePath());
    // A real data file with its last byte changed fails its embedded checksum, so it is refused as
    // well.
    damaged.back() ^= 1;
    WriteZip(archive, {{"RAVELIN.DB", damaged}});
    EXPECT_EQ(restoreMessage(),
              "info:Restore|The file " + archive + " is not a valid backup file.");
    // Bytes that are not an archive fail when the file is opened; rfind at 0 checks only the
    // start, since the library's reason follows.
    WriteAll(archive, "this is not a zip file");
    EXPECT_EQ(restoreMessage().rfind("message:Restore Failed|The restore for Acme failed: "
                                     "\rCannot open the backup file \"" +
                                         archive + "\": ",
                                     0),
              0u);
    // None of the failures changed the company or left any temporary behind.
    EXPECT_EQ(Snapshot(company->Folder), before);
    ExpectNoLeftovers();
}

// An archive is judged on the entries that would be written: the data file must be there once,
// at the top, under its own name, and must load in full; whatever is refused, the company
// stays exactly as it was and nothing is asked.
TEST_F(BackupRestoreTest, RestoreTakesOnlyTheDataFileItWouldWriteAndLoad) {
    TCompanyListItem* company = MakeCompany("Acme", Now);
    fs::create_directories(Location());
    const std::string archive = Location() + "Company0001.zip";
    const auto before = Snapshot(company->Folder);
    // A newer-looking data file of the same company, which a wrong restore would put in.
    const std::string other = Root + "other/RAVELIN.DB";
    // The other data file has the company's own GUID and five suppliers, so restoring it would not
    // be caught by the GUID check.
    fs::create_directories(Root + "other");
    WriteDataFile(other, company->GUID, "Acme", Now, 5);
    // damaged differs from good only in the last byte, which breaks its checksum.
    const std::string good = ReadAll(other);
    std::string damaged = good;
    damaged.back() ^= 1;
    // The checksum holds, the body does not load.
    std::string badBody = good;
    // One body byte is changed and StoreEmbeddedCRC then recomputes the checksum, so the file
    // passes the checksum but fails to load.
    badBody[CompanyBodyOffset + 1] = static_cast<char>(0xEE);
    StoreEmbeddedCRC(reinterpret_cast<uint8_t*>(badBody.data()), badBody.size());
    {
        // Loading the forged file once here proves that it really fails to load, so the case below
        // tests the restore's load check and not its checksum check.
        const std::string check = Root + "other/bad-body.db";
        WriteAll(check, badBody);
        TCreditorsSystem scratch;
        ASSERT_THROW(LoadCompanyFile(scratch, check), std::exception);
    }
    const std::string ini = "[Company Settings]\r\n";

    // Each case builds an archive from Entries, applies Renames to its bytes, and expects exactly
    // one event of the given kind containing Text.
    struct Case {
        const char* What;
        std::vector<std::pair<std::string, std::string>> Entries;
        // Same-length renames made in the archive's bytes afterwards.
        std::vector<std::pair<std::string, std::string>> Renames;
        const char* Event; // "message" or "info"
        std::string Text;  // a part of what it says
    };
    const std::string zip = "\"" + archive + "\"";
    // The data file is refused anywhere but at the top, in any other case, twice under one name,
    // twice under names that differ only in case, or beside other files whose names clash by case.
    // The last case reaches the load of the data file.
    const std::vector<Case> cases = {
        {"the company folder archived with its name",
         {{"Company0001/RAVELIN.DB", good}, {"Company0001/COMPANY.INI", ini}},
         {},
         "message",
         "The backup file " + zip +
             " has no \"RAVELIN.DB\" at its top level, only \"Company0001/RAVELIN.DB\"."},
        {"lower case", {{"ravelin.db", good}}, {}, "message", "only \"ravelin.db\""},
        {"mixed case",
         {{"RAVELIN.db", good}, {"COMPANY.INI", ini}},
         {},
         "message",
         "only \"RAVELIN.db\""},
        {"in a sub-folder", {{"sub/RAVELIN.DB", good}}, {}, "message", "only \"sub/RAVELIN.DB\""},
        {"twice",
         {{"RAVELIN.DB", good}, {"RAVELIN.DX", damaged}},
         {{"RAVELIN.DX", "RAVELIN.DB"}},
         "message",
         "The backup file " + zip + " holds \"RAVELIN.DB\" twice."},
        {"lower case beside a damaged one",
         {{"ravelin.db", good}, {"RAVELIN.DB", damaged}},
         {},
         "message",
         "The backup file " + zip +
             " holds both \"ravelin.db\" and \"RAVELIN.DB\", which name the same file."},
        {"other names that collide",
         {{"RAVELIN.DB", good}, {"Reports/a.csv", "1"}, {"REPORTS/b.csv", "2"}},
         {},
         "message",
         "holds both \"Reports\" and \"REPORTS\""},
        {"a body that does not load",
         {{"RAVELIN.DB", badBody}, {"COMPANY.INI", ini}},
         {},
         "info",
         "Restore|The file " + archive + " is not a valid backup file."},
    };
    for (const Case& c : cases) {
        WriteZip(archive, c.Entries);
        std::string raw = ReadAll(archive);
        // libzip will not add the same name twice, so a duplicate is added under a same-length
        // name and renamed in the raw bytes; here the duplicate is the damaged copy.
        for (const auto& [from, to] : c.Renames)
            ForgeName(raw, from, to);
        WriteAll(archive, raw);
        TRecordingHost host;
        TBackupRestore br(*Session, brRestore, host);
        TCompanyListItem* restored = nullptr;
        EXPECT_FALSE(br.RestoreCompany(*company, restored)) << c.What;
        const auto events = host.Of(c.Event);
        // Anything but a single event of the expected kind fails the case, and the whole list of
        // events is printed.
        if (host.Events.size() != 1 || events.size() != 1) {
            ADD_FAILURE() << c.What << ": " << ::testing::PrintToString(host.Events);
        } else {
            EXPECT_NE(events[0].find(c.Text), std::string::npos) << c.What << ": " << events[0];
        }
        // Each refusal leaves the company's files exactly as they were.
        EXPECT_TRUE(Snapshot(company->Folder) == before) << c.What << ": the company changed";
        // No case may add a company to the list.
        EXPECT_EQ(Session->Companies().Count(), 1) << c.What;
        EXPECT_EQ(host.Depth, 0) << c.What;
        ExpectNoLeftovers();
    }
}

// A small archive may declare, or turn out to hold, far more than it is: the sizes are judged
// before anything is written, and an entry that grows beyond its size is stopped.
TEST_F(BackupRestoreTest, ArchivesThatWouldFillTheDiskAreRefused) {
    TCompanyListItem* company = MakeCompany("Acme", Now);
    fs::create_directories(Location());
    const std::string archive = Location() + "Company0001.zip";
    const auto before = Snapshot(company->Folder);
    const std::string data = ReadAll(company->DataFilePath());
    const std::string zip = "\"" + archive + "\"";
    // A declared size above 2 GiB, and too large for a 32-bit size to grow much further.
    constexpr uint32_t Huge = 0xF0000000u; // 3.75 GiB
    struct statvfs disk {};
    ASSERT_EQ(::statvfs((Root + "data").c_str(), &disk), 0);
    // The free space is taken from the data folder's filesystem, so the "many" case always
    // declares more than is really there.
    const uint64_t free = static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize;
    std::vector<std::pair<std::string, std::string>> many = {{"RAVELIN.DB", data}};
    std::vector<std::string> manyNames;
    // free / Huge + 2 parts, each later declared Huge, always add up to more than the free space:
    // with 10 GiB free, 10737418240 / 4026531840 = 2, so 4 parts declaring 16106127360 bytes in
    // all.
    for (uint64_t i = 0; i < free / Huge + 2; ++i) {
        manyNames.push_back("part" + std::to_string(i) + ".bin");
        many.emplace_back(manyNames.back(), "x");
    }

    // Declared lists the members whose sizes are rewritten in the raw bytes after the archive is
    // written.
    struct Case {
        const char* What;
        std::vector<std::pair<std::string, std::string>> Entries;
        std::vector<std::pair<std::string, uint32_t>> Declared;
        std::string Text;
        // Refused before a byte is extracted, so that a bomb costs neither disk nor memory.
        bool BeforeExtracting;
    };
    // The first two cases are caught from the declared sizes alone; the last two are caught during
    // extraction, when a member turns out larger than it declares. The 600-byte case relies on the
    // data file being longer than 600 bytes.
    const std::vector<Case> cases = {
        {"a data file larger than a company can be",
         {{"RAVELIN.DB", data}},
         {{"RAVELIN.DB", Huge}},
         "The data file \"RAVELIN.DB\" in the backup file " + zip + " is larger than 2 GiB.",
         true},
        {"entries that add up to more than the free space", many, {}, " bytes free in ", true},
        {"an entry that holds more than it declares",
         {{"RAVELIN.DB", data}, {"COMPANY.INI", std::string(300000, 'A')}},
         {{"COMPANY.INI", 10}},
         "\"COMPANY.INI\" in the backup file " + zip + " holds more than the 10 bytes it declares.",
         false},
        {"a data file that holds more than it declares",
         {{"RAVELIN.DB", data}},
         {{"RAVELIN.DB", 600}},
         "holds more than the 600 bytes it declares",
         false},
    };
    for (const Case& c : cases) {
        WriteZip(archive, c.Entries);
        std::string raw = ReadAll(archive);
        std::vector<std::pair<std::string, uint32_t>> declared = c.Declared;
        // Only the "many" case has as many entries as many, so only for it are the part sizes
        // forged to Huge.
        if (c.Entries.size() == many.size())
            for (const std::string& name : manyNames)
                declared.emplace_back(name, Huge);
        // Both headers of each member are rewritten, so the forged size is what any reader of the
        // archive sees.
        for (const auto& [name, size] : declared)
            ForgeDeclaredSize(raw, name, size);
        WriteAll(archive, raw);
        TRecordingHost host;
        TBackupRestore br(*Session, brRestore, host);
        TCompanyListItem* restored = nullptr;
        // Every case ends as a failure message for the company rather than as information.
        EXPECT_FALSE(br.RestoreCompany(*company, restored)) << c.What;
        if (host.Events.size() != 1) {
            ADD_FAILURE() << c.What << ": " << ::testing::PrintToString(host.Events);
        } else {
            EXPECT_EQ(
                host.Events[0].rfind("message:Restore Failed|The restore for Acme failed: \r", 0),
                0u)
                << c.What << ": " << host.Events[0];
            EXPECT_NE(host.Events[0].find(c.Text), std::string::npos)
                << c.What << ": " << host.Events[0];
        }
        // No progress report means extraction never started, so nothing was written to disk or
        // read into memory.
        if (c.BeforeExtracting) {
            EXPECT_TRUE(host.Progress.empty()) << c.What;
        }
        // Even the cases caught during extraction leave the company exactly as it was.
        EXPECT_TRUE(Snapshot(company->Folder) == before) << c.What << ": the company changed";
        ExpectNoLeftovers();
    }
}

TEST_F(BackupRestoreTest, EntriesReachingOutsideTheFolderRefuseTheArchive) {
    TCompanyListItem* company = MakeCompany("Acme", Now);
    fs::create_directories(Location());
    const std::string archive = Location() + "Company0001.zip";
    const auto before = Snapshot(company->Folder);
    const std::string data = ReadAll(company->DataFilePath());
    // The unsafe names cover a parent step at the start, one in the middle, an absolute path, and
    // backslash and drive-letter forms.
    for (const char* evil :
         {"../evil", "Reports/../../evil", "/tmp/evil-absolute", "..\\evil", "C:\\evil"}) {
        // The harmless entries come first: nothing may be written before the refusal.
        WriteZip(archive, {{"RAVELIN.DB", data}, {"first.txt", "x"}, {evil, "evil"}});
        TRecordingHost host;
        // The whole archive is refused by its unsafe entry, not just that entry.
        EXPECT_TRUE(Restore(host, company).empty()) << evil;
        ASSERT_EQ(host.Of("message").size(), 1u) << evil;
        EXPECT_NE(host.Of("message")[0].find("unsafe entry"), std::string::npos)
            << host.Of("message")[0];
        // first.txt is written before the unsafe entry, and its absence shows that the names are
        // checked before anything is extracted.
        EXPECT_EQ(Snapshot(company->Folder), before) << evil;
        // Each place the unsafe names could lead is checked: beside the company, above the data
        // folder and in /tmp, as well as the temporary restore folder.
        EXPECT_FALSE(fs::exists(Root + "data/evil")) << evil;
        EXPECT_FALSE(fs::exists(Root + "data/Company0001.restoring")) << evil;
        EXPECT_FALSE(fs::exists(Root + "evil")) << evil;
        EXPECT_FALSE(fs::exists("/tmp/evil-absolute")) << evil;
        EXPECT_FALSE(fs::exists(company->Folder + "first.txt")) << evil;
    }
    ExpectNoLeftovers();
}

TEST_F(BackupRestoreTest, ArchiveMadeWithTheZipToolRestores) {
    // The zip tool is optional, so this test is skipped where it is not installed.
    if (!HaveCommand("zip")) GTEST_SKIP() << "zip is not installed";
    TCompanyListItem* company = MakeCompany("Zipped", Now, 4);
    const auto archived = Snapshot(company->Folder);
    fs::create_directories(Location());
    int status = 0;
    // Archiving "." from inside the company folder puts every file at the top level, as the
    // program's own backups do.
    std::string out = RunCommand("cd '" + company->Folder + "' && zip -r -q '" + Location() +
                                     "Company0001.zip' . 2>&1",
                                 status);
    ASSERT_EQ(status, 0) << out;
    // The data file and the Reports folder are changed after archiving, so the restore has to put
    // both back.
    WriteDataFile(company->DataFilePath(), company->GUID, "Zipped", Now, 1);
    fs::remove_all(company->Folder + "Reports");

    TRecordingHost host;
    EXPECT_EQ(Restore(host, company), (std::vector<std::string>{"Zipped"}));
    // The restored folder matches the archived one file for file, so archives from the zip tool
    // are restored like the program's own.
    EXPECT_EQ(Snapshot(company->Folder), archived);
}

// A folder copied by hand carries its original's GUID: restoring the copy's backup replaces
// the copy and leaves the original alone.
TEST_F(BackupRestoreTest, RestoringACopiedFolderReplacesTheCopyOnly) {
    MakeCompany("Acme");
    // A copy by hand carries the same data file, and so the same GUID, into Company0002.
    fs::copy(Root + "data/Company0001", Root + "data/Company0002", fs::copy_options::recursive);
    // The list is rebuilt from the folders, so both companies are listed and each is found by its
    // folder.
    Session->Companies().RebuildList();
    TCompanyListItem* original = Session->Companies().FindByFolder(Root + "data/Company0001/");
    TCompanyListItem* copy = Session->Companies().FindByFolder(Root + "data/Company0002/");
    ASSERT_TRUE(original && copy);
    ASSERT_EQ(copy->GUID, original->GUID);
    // The copy's new name is saved into its data file's header, so the archive and the restore
    // carry "Copy Co".
    copy->Name = "Copy Co";
    ASSERT_TRUE(copy->SaveHeaderToFile());
    // Only the copy is backed up, and only its archive is restored below.
    Backup({copy});
    WriteAll(copy->Folder + "marker.txt", "after the backup");
    WriteAll(original->Folder + "marker.txt", "the original's own");
    const auto before = Snapshot(original->Folder);

    TRecordingHost host;
    // The restore goes by the ticked company's folder, not by the GUID the two companies share, so
    // only the copy's marker.txt goes away.
    EXPECT_EQ(Restore(host, copy), (std::vector<std::string>{"Copy Co"}));
    EXPECT_FALSE(fs::exists(copy->Folder + "marker.txt"));
    // The original, which has the same GUID, keeps its files and its own marker.txt.
    EXPECT_EQ(Snapshot(original->Folder), before);
}

} // namespace
