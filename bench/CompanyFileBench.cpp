// Load, save and supplier totals on a generated company of 5,000 suppliers, 100,000
// invoices of two lines, 20,000 credit notes and 100,000 payments.
#include "BenchSupport.h"
#include "common/database/IOStream.h"
#include "common/lib/CRCFileUtils.h"
#include "model/CompanyFile.h"
#include "model/DateUtils.h"
#include "model/crObj.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Where the generated company was saved and its size in bytes, which the size counters divide by.
struct TBenchCompany {
    std::string Folder;
    std::string File;
    long long FileSize = 0;
};

// Reads /proc/self/status word by word until it reaches "VmRSS:", then reads the kilobyte figure
// after it; any other line is skipped whole. Returns 0 if the key is never found or the file
// cannot be read.
long ResidentKiB() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            in >> kib;
            return kib;
        }
        std::getline(in, key);
    }
    return 0;
}

// Only the company's own GUID and name go into the header, so every save writes the header that
// the company holds.
TCompanyHeaderFields HeaderOf(const TCreditorsSystem& sys) {
    TCompanyHeaderFields h;
    h.GUID = sys.CompanyRec.GUID.Str();
    h.Name = sys.CompanyRec.Company_Name.Str();
    return h;
}

const TBenchCompany& Company() {
    // The static is built on the first call, so every benchmark in the process shares one
    // generated and saved file.
    static TBenchCompany company = [] {
        TBenchCompany c;
        c.Folder = BenchFolder();
        c.File = c.Folder + "/RAVELIN.DAT";
        TDemoCompanyOptions opt = LargeCompanyOptions();
        // Doubled from the large options' 10,000 credit notes.
        opt.CreditNotes = 20000;
        opt.Seed = 42;
        std::unique_ptr<TCreditorsSystem> sys = GenerateBenchCompany(opt, EncodeDate(2026, 6, 30));
        // A fixed seed, session date and GUID give every run the same inputs.
        sys->CompanyRec.GUID.Assign("{BE4C0000-0000-4000-8000-000000000001}");
        SaveCompanyFile(*sys, c.File, HeaderOf(*sys));
        c.FileSize = static_cast<long long>(std::filesystem::file_size(c.File));
        std::fprintf(stderr,
                     "company file: %lld bytes, %d invoices and credit notes, %d payments\n",
                     c.FileSize, sys->Invoices.Count(), sys->Payments.Count());
        return c;
    }();
    return company;
}

// Reads the whole file into memory and checks its embedded CRC, with no records built: the floor
// under the load's time.
void BM_ReadFileAndChecksum(benchmark::State& state) {
    const TBenchCompany& c = Company();
    for (auto _ : state) {
        TIOStream s;
        s.LoadFromFile(c.File);
        benchmark::DoNotOptimize(ComputeEmbeddedCRC(s.Memory(), size_t(s.Size())));
    }
    state.counters["file_MB"] = double(c.FileSize) / 1e6;
}

void BM_Load(benchmark::State& state) {
    const TBenchCompany& c = Company();
    for (auto _ : state) {
        auto sys = std::make_unique<TCreditorsSystem>();
        LoadCompanyFile(*sys, c.File);
        benchmark::DoNotOptimize(sys->Invoices.Count());
        state.PauseTiming(); // destruction is not part of the load
        sys.reset();
        state.ResumeTiming();
    }
}

void BM_Save(benchmark::State& state) {
    const TBenchCompany& c = Company();
    TCreditorsSystem sys;
    // The company is loaded once outside the loop; each iteration writes the whole file again to
    // SAVED.DAT.
    LoadCompanyFile(sys, c.File);
    std::string out = c.Folder + "/SAVED.DAT";
    // A file left by an earlier run is another program's save to this company: a new one.
    std::remove(out.c_str());
    for (auto _ : state)
        SaveCompanyFile(sys, out, HeaderOf(sys));
}

// The save's own work without the disk: the whole file built in memory with its checksum.
void BM_BuildFileInMemory(benchmark::State& state) {
    const TBenchCompany& c = Company();
    TCreditorsSystem sys;
    LoadCompanyFile(sys, c.File);
    for (auto _ : state) {
        TIOStream s;
        BuildCompanyFile(sys, HeaderOf(sys), s);
        benchmark::DoNotOptimize(s.Size());
    }
}

// Each iteration marks every supplier stale first, so the totals are computed afresh rather than
// read from a cache.
void BM_TotalsOfEverySupplier(benchmark::State& state) {
    const TBenchCompany& c = Company();
    TCreditorsSystem sys;
    LoadCompanyFile(sys, c.File);
    for (auto _ : state) {
        // As after a change: every supplier's cache is stale.
        for (tSupplier* s : sys.Suppliers)
            s->Invalidate();
        Money total = 0;
        for (tSupplier* s : sys.Suppliers)
            total += s->GetOutstandingTotal() + s->GetOverdueTotal();
        benchmark::DoNotOptimize(total);
    }
}

// Memory is measured in a fresh process: this program started again with the file to load
// in RAVELIN_BENCH_LOAD_FILE, so that nothing allocated earlier can be reused.
struct TLoadMeasure {
    // A namespace-scope object is built before main, so a child process started with the variable
    // set measures the load before the benchmark library runs. It then leaves through _Exit, which
    // runs no destructors or exit handlers: the loaded company is never torn down, and the child
    // never reaches the benchmarks.
    TLoadMeasure() {
        const char* file = std::getenv("RAVELIN_BENCH_LOAD_FILE");
        if (!file) return;
        long before = ResidentKiB();
        struct mallinfo2 m0 = ::mallinfo2();
        auto sys = std::make_unique<TCreditorsSystem>();
        LoadCompanyFile(*sys, file);
        // uordblks is the arena memory in use and hblkhd the memory in mmapped blocks. Their
        // growth across the load is the heap the company takes: 1,000,000 before and 61,000,000
        // after prints 60000000.
        struct mallinfo2 m1 = ::mallinfo2();
        long after = ResidentKiB();
        std::printf("%ld %zu\n", after - before,
                    (m1.uordblks + m1.hblkhd) - (m0.uordblks + m0.hblkhd));
        std::fflush(stdout);
        std::_Exit(0);
    }
} GLoadMeasure;

void BM_ResidentMemoryAfterLoad(benchmark::State& state) {
    const TBenchCompany& c = Company();
    long residentKiB = 0;
    unsigned long long heapBytes = 0;
    for (auto _ : state) {
        // The child is this same executable, reached through /proc/<pid>/exe, with the file path
        // quoted in the variable.
        std::string cmd =
            "RAVELIN_BENCH_LOAD_FILE='" + c.File + "' /proc/" + std::to_string(::getpid()) + "/exe";
        FILE* p = ::popen(cmd.c_str(), "r");
        // Both figures must be read, or the benchmark is skipped with an error.
        if (!p || std::fscanf(p, "%ld %llu", &residentKiB, &heapBytes) != 2) {
            state.SkipWithError("the measuring process gave no figures");
            if (p) ::pclose(p);
            return;
        }
        ::pclose(p);
    }
    state.counters["heap_MB"] = double(heapBytes) / 1e6;
    state.counters["heap_x_file"] = double(heapBytes) / double(c.FileSize);
    // Resident KiB times 1024 gives bytes: 250,000 KiB shows as 256 MB.
    state.counters["resident_MB"] = double(residentKiB) * 1024.0 / 1e6;
    state.counters["resident_x_file"] = double(residentKiB) * 1024.0 / double(c.FileSize);
}

} // namespace

BENCHMARK(BM_ReadFileAndChecksum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildFileInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TotalsOfEverySupplier)->Unit(benchmark::kMillisecond);
// One iteration: each measurement costs a whole child process that loads the company.
BENCHMARK(BM_ResidentMemoryAfterLoad)->Unit(benchmark::kMillisecond)->Iterations(1);
