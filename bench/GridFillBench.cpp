// Filling and scrolling the screens' grid with 100,000 records (links the window library).
#include "BenchWindow.h"
#include "app/Grid.h"
#include "app/UpdateMgr.h"
#include "model/suList.h"

#include <QApplication>
#include <QPixmap>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// 100,000 suppliers with codes and names, and a grid showing four columns of them.
struct TFixture {
    TSupplier_List Suppliers;
    TGrid Grid;
    std::unique_ptr<TGridManager<tSupplier>> Manager;

    explicit TFixture(int count) {
        for (int i = 0; i < count; ++i) {
            auto* s = new tSupplier;
            s->Rec.LRN = i + 1;
            s->Rec.Code = "S" + std::to_string(1000000 + (i * 7919) % count);
            s->Rec.Name = "Supplier number " + std::to_string(i) + " Limited";
            s->Rec.Phone_No = "09 555 " + std::to_string(1000 + i % 9000);
            s->Rec.Contact_Name = "Contact " + std::to_string(i % 500);
            Suppliers.Add(s); // insertion order: the sort is the grid's job here
        }
        Grid.SetColCount(4);
        Grid.resize(900, 700);
        Grid.SetSortColumn(1, true);
        Grid.show();
    }

    void Bind() {
        Manager = std::make_unique<TGridManager<tSupplier>>(
            &Grid, &Suppliers,
            [this](int row, tSupplier& s) {
                Grid.SetCellText(0, row, s.Rec.Code.View());
                Grid.SetCellText(1, row, s.Rec.Name.View());
                Grid.SetCellText(2, row, s.Rec.Contact_Name.View());
                Grid.SetCellText(3, row, s.Rec.Phone_No.View());
            },
            [](const tSupplier& s) { return s.IsActive(); });
    }
};

void BM_GridFill100k(benchmark::State& state) {
    BenchApp();
    TFixture fixture(100000);
    fixture.Bind();
    for (auto _ : state) {
        fixture.Manager->Refresh();
        QApplication::processEvents();
    }
    state.counters["rows"] = fixture.Grid.RowCount();
}
BENCHMARK(BM_GridFill100k)->Unit(benchmark::kMillisecond);

// One page down through the list, painted: what scrolling costs per step.
void BM_GridScrollPage(benchmark::State& state) {
    BenchApp();
    TFixture fixture(100000);
    fixture.Bind();
    QApplication::processEvents();
    QScrollBar* bar = fixture.Grid.verticalScrollBar();
    QPixmap canvas(fixture.Grid.viewport()->size());
    int value = 0;
    for (auto _ : state) {
        value = (value + bar->pageStep()) % (bar->maximum() + 1);
        bar->setValue(value);
        fixture.Grid.viewport()->render(&canvas);
    }
    state.counters["pages"] = bar->maximum() / qMax(1, bar->pageStep());
}
BENCHMARK(BM_GridScrollPage)->Unit(benchmark::kMicrosecond);

// A filter that admits one record in a hundred: only those are painted.
void BM_GridFillFiltered100k(benchmark::State& state) {
    BenchApp();
    TFixture fixture(100000);
    fixture.Bind();
    fixture.Manager->SetFilter([](const tSupplier& s) { return s.Rec.LRN % 100 == 0; });
    for (auto _ : state) {
        fixture.Manager->Refresh();
        QApplication::processEvents();
    }
    state.counters["rows"] = fixture.Grid.RowCount();
}
BENCHMARK(BM_GridFillFiltered100k)->Unit(benchmark::kMillisecond);

// One changed record: one row updated.
void BM_GridOneRecordChanged(benchmark::State& state) {
    BenchApp();
    TFixture fixture(100000);
    fixture.Bind();
    fixture.Manager->SetSortAfterChange(false);
    tSupplier* s = fixture.Suppliers.At(50000);
    for (auto _ : state)
        fixture.Manager->HandleChangeMessage(TChangeKind::Changed, s);
}
BENCHMARK(BM_GridOneRecordChanged)->Unit(benchmark::kMicrosecond);

// One changed record whose sort key changes: the row moves across the sorted grid.
void BM_GridOneRecordMoved(benchmark::State& state) {
    BenchApp();
    TFixture fixture(100000);
    fixture.Bind();
    tSupplier* s = fixture.Suppliers.At(50000);
    const std::string names[] = {"AAA first of all", "ZZZ last of all"};
    int turn = 0;
    for (auto _ : state) {
        s->Rec.Name = names[turn ^= 1];
        fixture.Manager->HandleChangeMessage(TChangeKind::Changed, s);
    }
    state.counters["row"] = fixture.Manager->FindRow(*s);
}
BENCHMARK(BM_GridOneRecordMoved)->Unit(benchmark::kMicrosecond);

} // namespace
