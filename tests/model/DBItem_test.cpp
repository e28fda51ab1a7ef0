/*
 * Checks the shared behaviour of database items and transactions through small fakes: the
 * calculation cache and indent tags of TDBItem, the supplier lookup and HTML kinds of TTxItem, and
 * the order kept by trxList. TFakeSupplier counts its calculations and answers every HTML kind
 * with "S" and the number. TFakeTx returns fixed values. TSupplierSystem finds suppliers in its
 * own vector and counts the lookups. A transaction reaches its supplier only after SetSystem links
 * it to a system, and the lookup counts show when that link is resolved again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/DBItem.h"
#include "model/DBSystem.h"
#include "model/DateUtils.h"
#include "model/txList.h"

namespace {

class TFakeSupplier : public TDBItem {
public:
    TFakeSupplier(LRN lrn, std::string name, std::string code)
        : FLRN(lrn), FName(std::move(name)), FCode(std::move(code)) {}
    std::uint8_t GetRecordType() const override { return 30; }
    LRN GetLRN() const override { return FLRN; }
    std::string GetName() const override { return FName; }
    std::string GetCode() const override { return FCode; }
    // Yields an empty text for EmptyKind, so a test can make one supplier line disappear from a
    // transaction's kind 8 output.
    std::string GetHTML(int kind, ITextMeasurer* canvas) override {
        return kind == EmptyKind ? std::string() : "S" + std::to_string(kind);
    }
    void Calculate() override {
        // Counts only real calculations, so a test can tell a cached result from a repeated one.
        ++Calculations;
        TDBItem::Calculate();
    }
    LRN FLRN;
    std::string FName, FCode;
    // -1 matches no kind the tests ask for, so every kind has text until a test sets this.
    int EmptyKind = -1;
    int Calculations = 0;
};

class TFakeTx : public TTxItem {
public:
    TFakeTx(LRN lrn, std::uint8_t type, Date date, std::string reference, LRN supplier = 0)
        : Lrn(lrn), Type(type), When(date), Reference(std::move(reference)), Supplier(supplier) {}
    std::uint8_t GetRecordType() const override { return Type; }
    LRN GetLRN() const override { return Lrn; }
    LRN GetSupplierLRN() const override { return Supplier; }
    Date GetDate() const override { return When; }
    // Record type 60 reads as "Payment"; any other type reads as "Invoice".
    std::string GetTypeText() const override { return Type == 60 ? "Payment" : "Invoice"; }
    Money GetDebit() const override { return 0; }
    Money GetCredit() const override { return 0; }
    Money GetDiscount() const override { return 0; }
    std::string GetReference() const override { return Reference; }
    Date GetDueDate() const override { return 0; }
    std::string GetNotes() const override { return "Some notes"; }
    bool IsVoid() const override { return false; }
    LRN Lrn;
    std::uint8_t Type;
    Date When;
    std::string Reference;
    LRN Supplier;
};

class TSupplierSystem : public TDBSystem {
public:
    TDBItem* FindSupplierByLRN(LRN lrn) const override {
        // Mutable because the lookup is const; a test uses the count to show that a supplier is
        // looked up once per LRN.
        ++Lookups;
        for (auto& s : Suppliers)
            if (s->GetLRN() == lrn) return s.get();
        return nullptr;
    }
    std::vector<std::unique_ptr<TFakeSupplier>> Suppliers;
    mutable int Lookups = 0;
};

} // namespace

TEST(TDBItemTest, CalculationCache) {
    TFakeSupplier item(1, "N", "C");
    EXPECT_FALSE(item.Calculated());
    item.EnsureCalculated();
    item.EnsureCalculated();
    // Two EnsureCalculated calls on a fresh item run Calculate once.
    EXPECT_EQ(item.Calculations, 1);
    EXPECT_TRUE(item.Calculated());
    // Invalidate returns the item itself and clears the flag, so the next EnsureCalculated runs
    // Calculate again.
    EXPECT_EQ(item.Invalidate(), &item);
    EXPECT_FALSE(item.Calculated());
    item.EnsureCalculated();
    EXPECT_EQ(item.Calculations, 2);
    EXPECT_EQ(item.GetColumnText(0), "");
}

TEST(TDBItemTest, IndentTags) {
    TFakeSupplier item(1, "N", "C");
    EXPECT_EQ(item.Indent(), 0);
    // IndentAt sets an absolute position and IndentBy adds to the current one: 80 + 45 = 125, then
    // 125 - 200 = -75. A negative result is kept as it is.
    EXPECT_EQ(item.IndentTag(), "<IND x=\"0\">");
    EXPECT_EQ(item.IndentAt(80), "<IND x=\"80\">");
    EXPECT_EQ(item.IndentBy(45), "<IND x=\"125\">");
    EXPECT_EQ(item.IndentBy(-200), "<IND x=\"-75\">");
    EXPECT_EQ(item.Indent(), -75);
}

TEST(TTxItemTest, NameAndCodeWithoutASupplier) {
    TFakeTx orphan(1, 40, 146097, "R1", 5);
    // An LRN alone finds nothing: without SetSystem the supplier is null, and the name and code
    // fall back to "UnKnown" and "<>".
    EXPECT_EQ(orphan.GetSupplier(), nullptr); // no company system at all
    EXPECT_EQ(orphan.GetName(), "UnKnown");
    EXPECT_EQ(orphan.GetCode(), "<>");
    // Only constructed, never linked, so the results stay the same.
    TSupplierSystem system;
    EXPECT_EQ(orphan.GetName(), "UnKnown");
    EXPECT_EQ(orphan.GetCode(), "<>");
    // Kind 8 is built from the supplier's lines, so it is empty without a supplier.
    EXPECT_EQ(orphan.GetHTML(8, nullptr), "");
}

TEST(TTxItemTest, SupplierIsLookedUpOnceAndFollowsItsLRN) {
    TSupplierSystem system;
    system.Suppliers.push_back(std::make_unique<TFakeSupplier>(5, "Acme Ltd", "ACME"));
    system.Suppliers.push_back(std::make_unique<TFakeSupplier>(6, "Bolt & Co", "BOLT"));
    TFakeTx tx(1, 40, 146097, "R1", 5);
    tx.SetSystem(&system); // as the company's list does when it takes the record
    EXPECT_EQ(tx.GetSupplier(), system.Suppliers[0].get());
    EXPECT_EQ(tx.GetName(), "Acme Ltd");
    EXPECT_EQ(tx.GetCode(), "ACME");
    // GetSupplier, GetName and GetCode together cost one lookup.
    EXPECT_EQ(system.Lookups, 1);
    tx.Supplier = 6; // the transaction moved to another supplier
    // A changed supplier LRN triggers a new lookup on the next access.
    EXPECT_EQ(tx.GetCode(), "BOLT");
    EXPECT_EQ(system.Lookups, 2);
    tx.Supplier = 7;
    // An LRN with no matching supplier gives null and the fallback name again.
    EXPECT_EQ(tx.GetSupplier(), nullptr);
    EXPECT_EQ(tx.GetName(), "UnKnown");
}

TEST(TTxItemTest, HTMLKinds) {
    TSupplierSystem system;
    system.Suppliers.push_back(std::make_unique<TFakeSupplier>(5, "Acme Ltd", "ACME"));
    TFakeTx tx(1, 40, 146097, "INV-7", 5);
    tx.SetSystem(&system);
    EXPECT_EQ(tx.GetHTML(1, nullptr), "Some notes");
    EXPECT_EQ(tx.GetHTML(2, nullptr), "Invoice");
    EXPECT_EQ(tx.GetHTML(3, nullptr),
              "<IND x=\"80\">Invoice<IND x=\"125\">INV-7<IND x=\"225\">01/01/00");
    // Kind 8 joins the supplier's kinds 3, 5, 4 and 6 with carriage returns.
    EXPECT_EQ(tx.GetHTML(8, nullptr), "S3\rS5\rS4\rS6");
    system.Suppliers[0]->EmptyKind = 5; // no address: the line is left out
    // An empty supplier line is left out entirely, with no blank line in its place.
    EXPECT_EQ(tx.GetHTML(8, nullptr), "S3\rS4\rS6");
    for (int kind : {0, 4, 5, 6, 7, 9})
        EXPECT_EQ(tx.GetHTML(kind, nullptr), "") << kind;
}

TEST(trxListTest, OrderIsDateTypeReferenceThenLRN) {
    const Date day = EncodeDate(2024, 3, 1);
    std::vector<std::unique_ptr<TFakeTx>> txs;
    auto make = [&](LRN lrn, std::uint8_t type, Date date, const char* reference) {
        txs.push_back(std::make_unique<TFakeTx>(lrn, type, date, reference));
        return txs.back().get();
    };
    TFakeTx* paymentEarly = make(9, 60, day - 1, "ZZ");
    TFakeTx* payment = make(1, 60, day, "A");
    TFakeTx* invAb = make(2, 40, day, "Ab");
    TFakeTx* invAB = make(3, 40, day, "AB");
    TFakeTx* invABC = make(4, 40, day, "ABC");
    TFakeTx* invABlrn1 = make(1, 40, day, "AB");
    TFakeTx* later = make(5, 40, day + 1, "");
    {
        trxList list;
        for (TFakeTx* tx : {later, invAb, payment, invABC, invAB, paymentEarly, invABlrn1})
            list.Insert(tx);
        std::vector<TTxItem*> order(list.begin(), list.end());
        // Case counts ("AB" < "ABC" < "Ab") and a shorter reference sorts first.
        std::vector<TTxItem*> expected = {paymentEarly, invABlrn1, invAB, invABC,
                                          invAb,        payment,   later};
        EXPECT_EQ(order, expected);
        TFakeTx same(3, 40, day, "AB");
        // A record equal on every key, LRN included, is rejected, and the count stays at 7.
        EXPECT_THROW(list.Insert(&same), CollException);
        EXPECT_EQ(list.Count(), 7);
        EXPECT_FALSE(list.OwnsItems());
    }
    // The list owned none of them.
    EXPECT_EQ(later->GetLRN(), 5);
}
