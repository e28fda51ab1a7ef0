#pragma once

#include <cstddef>
#include <new>

// Storage for the records a company holds by the hundred thousand (invoices, their lines,
// payments and their links). Objects of one size come from large blocks and go back to a
// free list, which saves a general allocation per record and its bookkeeping. Blocks are
// kept for the next company; the program has one thread, so nothing here is locked.
template <std::size_t Size> class TRecordPool {
public:
    static void* Allocate() {
        if (!FFree) Refill();
        TSlot* slot = FFree;
        FFree = slot->Next;
        return slot;
    }
    static void Release(void* p) noexcept {
        if (!p) return;
        TSlot* slot = static_cast<TSlot*>(p);
        slot->Next = FFree;
        FFree = slot;
    }

private:
    struct TSlot {
        TSlot* Next;
    };
    static constexpr std::size_t SlotSize =
        (Size < sizeof(TSlot) ? sizeof(TSlot) : Size + alignof(std::max_align_t) - 1) /
        alignof(std::max_align_t) * alignof(std::max_align_t);
    static constexpr std::size_t SlotsPerBlock = (64 * 1024) / SlotSize > 0 ? (64 * 1024) / SlotSize
                                                                            : 1;

    static void Refill() {
        char* block = static_cast<char*>(::operator new(SlotSize* SlotsPerBlock));
        for (std::size_t i = SlotsPerBlock; i-- > 0;)
            Release(block + i * SlotSize);
    }

    static inline TSlot* FFree = nullptr;
};

// Gives a class its storage from the pool of its size.
#define RAVELIN_POOLED(Class)                                                                      \
    static void* operator new(std::size_t size) {                                                  \
        return size == sizeof(Class) ? TRecordPool<sizeof(Class)>::Allocate()                      \
                                     : ::operator new(size);                                       \
    }                                                                                              \
    static void operator delete(void* p, std::size_t size) noexcept {                              \
        if (size == sizeof(Class))                                                                 \
            TRecordPool<sizeof(Class)>::Release(p);                                                \
        else                                                                                       \
            ::operator delete(p);                                                                  \
    }
