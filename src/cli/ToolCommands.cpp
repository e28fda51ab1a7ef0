/*
 * Runs the CSV import and the backup and restore tools from the command line. TCliToolHost answers
 * the tools' dialog interfaces for a terminal: messages go to standard error or standard output,
 * questions are answered by the --yes setting, and the open company's GUID comes from the session.
 * CmdImport checks the file path, loads the file into a preview that it prints row by row with the
 * import's counters, and then imports only when confirmed. CmdBackup, CmdBackups and CmdRestore
 * build a TBackupRestore for the session, fill its company list from the chosen location, tick the
 * wanted entry or all of them, and run it. A backup or restore exits with 1 when the tool returns
 * no names.
 */
#include "cli/Cli.h"
#include "session/CompanySession.h"

#include "common/lib/CompanyMgr.h"
#include "model/crObj.h"
#include "tools/BackupRestore.h"
#include "tools/CSVImport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

// Prints "title: text", or just the text when the title is empty, with both passed through
// TerminalText first.
void PrintMessage(FILE* to, const std::string& title, const std::string& text) {
    const std::string t = TerminalText(text);
    if (title.empty())
        std::fprintf(to, "%s\n", t.c_str());
    else
        std::fprintf(to, "%s: %s\n", TerminalText(title).c_str(), t.c_str());
}

// The line breaks of a cell joined with "; ".
std::string OneLine(const std::string& cell) {
    std::string out;
    for (size_t i = 0; i < cell.size(); ++i) {
        char c = cell[i];
        if (c == '\r' || c == '\n') {
            // A CR LF or LF CR pair counts as one break, but two equal characters count as two,
            // and breaks at the start add no separator; "a\r\nb\n\nc" gives "a; b; ; c".
            if (i + 1 < cell.size() && (cell[i + 1] == '\r' || cell[i + 1] == '\n') &&
                cell[i + 1] != c)
                ++i;
            if (!out.empty()) out += "; ";
        } else {
            out += c;
        }
    }
    return out;
}

// The questions of the tools answered by --yes; their messages on the terminal.
class TCliToolHost : public ICSVImportDialogs, public IBackupRestoreHost {
public:
    // The host keeps a reference to the session, which must outlive it, and FYes answers every
    // question the tools ask.
    TCliToolHost(TCompanySession& session, bool yes) : FSession(session), FYes(yes) {}

    // The tools tell the user this way only why something could not be done.
    void ShowInformation(const std::string& title, const std::string& text) override {
        PrintMessage(stderr, title, text);
    }
    void ShowMessage(const std::string& title, const std::string& text) override {
        PrintMessage(stderr, title, text);
    }
    // The question goes to standard output and the refusal hint to standard error; the button
    // texts and the flag are ignored, and the answer is FYes.
    bool AskWithButtons(const std::string& title, const std::string& text, const std::string&, bool,
                        const std::string&) override {
        PrintMessage(stdout, title, text);
        if (!FYes) std::fprintf(stderr, "(not confirmed: add --yes to go ahead)\n");
        return FYes;
    }
    void ShowPictureMessage(int, const std::string& title, const std::string& text,
                            const std::string&) override {
        PrintMessage(stdout, title, text);
    }
    // The GUID is read from the session's current company each time it is asked for.
    std::string OpenCompanyGUID() const override { return FSession.Company().CompanyGUID(); }
    void ReopenCompany(const std::string& guid) override {
        // The command line keeps no company open between commands.
    }

private:
    TCompanySession& FSession;
    bool FYes;
};

// The separator is added only once out is non-empty, so leading empty parts vanish: {"", "b"} with
// " | " gives "b".
std::string Joined(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : separator) + p;
    return out;
}

} // namespace

int CmdImport(TCompanySession& session, const std::vector<std::string>& raw) {
    TCliArgs args(raw, {"company"}, {"yes"});
    // The first word picks the import kind; the second word, read only after the kind is checked,
    // is the CSV path.
    const std::string& kindText = args.Required(0, "what to import (suppliers or chart)");
    TImportKind kind;
    if (kindText == "suppliers")
        kind = ikSuppliers;
    else if (kindText == "chart")
        kind = ikChart;
    else
        throw ECliUsage("import takes suppliers or chart");
    const std::string& file = args.Required(1, "the CSV file");

    // The import itself reads a missing file as an empty one.
    if (struct stat st{}; ::stat(file.c_str(), &st) != 0)
        throw ECliFailure("Cannot open the file " + file + ": " + std::strerror(errno));
    else if (S_ISDIR(st.st_mode))
        throw ECliFailure("Cannot open the file " + file + ": it is a folder");

    // The company is opened for change only after the path check, so a bad path fails before any
    // company is touched.
    TCreditorsSystem& sys = OpenCompanyForChange(session, ResolveCompany(session, args.Value("company")));
    TCliToolHost host(session, args.Flag("yes"));
    TCSVImport import(sys, kind);
    import.SetFileName(file);
    import.LoadImportFile(host);

    std::printf("%s\n", Joined(import.ColumnTitles(), " | ").c_str());
    // Each row prints FieldCount() + 3 cells, the fields followed by three more columns, with the
    // line breaks of each cell folded by OneLine.
    for (const TImportRow& row : import.Rows()) {
        std::vector<std::string> cells;
        // A line's warnings stand on lines of their own in the window; here each row stays one
        // line.
        for (int c = 0; c < import.FieldCount() + 3; ++c)
            cells.push_back(OneLine(ToUtf8(row.Cell(c))));
        std::printf("%s\n", Joined(cells, " | ").c_str());
    }
    for (const std::string& name : import.CounterNames())
        std::printf("%s: %s\n", ToUtf8(name).c_str(),
                    ToUtf8(import.CounterValueText(name)).c_str());
    // The preview has already been printed; this refusal stops the command before Import is
    // called, even with --yes.
    if (!import.CanImport()) throw ECliFailure("Nothing in the file can be imported");
    // Without --yes the preview is all that was asked for.
    if (!import.Import(host, [&sys] { sys.SaveCompany(); })) return args.Flag("yes") ? 1 : 0;
    std::printf("Imported.\n");
    return 0;
}

namespace {

// The entry of the company in the folder.
TBackupListEntry* FindEntry(TCompanySession& session, TBackupRestore& br,
                            const std::string& folder) {
    // A folder with no matching company gives null, so no entry can match and the result is null
    // too.
    TCompanyListItem* company = session.Companies().FindByFolder(folder);
    for (TBackupListEntry& e : br.Entries())
        if (company && e.Company == company) return &e;
    return nullptr;
}

} // namespace

int CmdBackup(TCompanySession& session, const std::vector<std::string>& raw) {
    TCliArgs args(raw, {"company", "to"}, {"all"});
    // Resolving a company builds the list; --all builds it here.
    std::string folder;
    if (args.Flag("all"))
        session.Companies().RebuildList();
    else
        folder = ResolveCompany(session, args.Value("company"));
    // The host's yes is fixed to true, so any question the backup asks is answered yes; the
    // command takes no --yes.
    TCliToolHost host(session, true);
    TBackupRestore br(session, brBackup, host);
    // --to is applied before the company list is filled.
    if (auto to = args.Value("to")) br.SetLocation(*to);
    br.FillCompanyList();
    if (args.Flag("all")) {
        if (br.Entries().empty()) throw ECliFailure("There is no company to back up");
        br.SelectAll();
    } else {
        TBackupListEntry* e = FindEntry(session, br, folder);
        if (!e) throw ECliFailure("That company cannot be backed up");
        // Only this company's entry is ticked before BackupSelected runs.
        e->Checked = true;
    }
    // The completion message names the companies backed up.
    std::vector<std::string> done = br.BackupSelected();
    // BackupSelected returns the names of the companies it backed up; an empty list exits with 1.
    return done.empty() ? 1 : 0;
}

int CmdBackups(TCompanySession& session, const std::vector<std::string>& raw) {
    TCliArgs args(raw, {"from"}, {});
    session.Companies().RebuildList();
    TCliToolHost host(session, false);
    TBackupRestore br(session, brRestore, host);
    if (auto from = args.Value("from")) br.SetLocation(*from);
    br.FillCompanyList();
    // A folder name is shown in the file system's own encoding.
    std::printf("Backups in %s\n", br.Location().c_str());
    for (const TBackupListEntry& e : br.Entries())
        std::printf("%s  %s\n", e.Company ? e.Company->GUID.c_str() : "", ToUtf8(e.Text).c_str());
    return 0;
}

int CmdRestore(TCompanySession& session, const std::vector<std::string>& raw) {
    TCliArgs args(raw, {"company", "from"}, {"yes"});
    // The company is resolved from the session first, and FindEntry then matches it to an entry of
    // the backup location.
    const std::string folder = ResolveCompany(session, args.Value("company"));
    TCliToolHost host(session, args.Flag("yes"));
    TBackupRestore br(session, brRestore, host);
    if (auto from = args.Value("from")) br.SetLocation(*from);
    br.FillCompanyList();
    TBackupListEntry* e = FindEntry(session, br, folder);
    if (!e) throw ECliFailure("There is no backup of that company in " + br.Location());
    e->Checked = true;
    // Without --yes the host refuses any confirmation the restore asks for; an empty list of
    // restored names exits with 1.
    std::vector<std::string> done = br.RestoreSelected();
    return done.empty() ? 1 : 0;
}
