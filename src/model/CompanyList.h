#pragma once

#include "common/database/Collections.h"

class TDBSystem;

// A sorted list that belongs to one company: every record put in it is told its company, so a
// record reaches its own company (totals, supplier, payment method) and never another one.
// A list made without a company leaves its records' company as it was.
template <class T> class TCompanyListOf : public TExtdSortedCollectionOf<T> {
    using Base = TExtdSortedCollectionOf<T>;

public:
    explicit TCompanyListOf(TDBSystem* owner) : Base(true), FOwner(owner) {}
    TCompanyListOf(const TCompanyListOf&) = delete;
    TCompanyListOf& operator=(const TCompanyListOf&) = delete;

    TDBSystem* Owner() const { return FOwner; }

    using Base::Add;
    using Base::Insert;
    int Add(void* item) override {
        Adopt(item);
        return Base::Add(item);
    }
    int Insert(void* item) override {
        Adopt(item);
        return Base::Insert(item);
    }

private:
    void Adopt(void* item) {
        if (FOwner && item) static_cast<T*>(item)->SetSystem(FOwner);
    }

    TDBSystem* const FOwner;
};
