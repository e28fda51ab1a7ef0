#pragma once

#include <cstdint>
#include <functional>

class QObject;
class TDBItem;

// Requests posted between the program's windows. The change notifications (0x8101,
// 0x8599-0x8611) are in model/DBSystem.h; they are sent synchronously, these are queued.
constexpr int msgSelectFirstControl = 0x8402; // to a screen: focus its first control
constexpr int msgEditCompanyDetails = 0x8404; // to the main window: the company details dialog
constexpr int msgEnterInvoice = 0x8501;       // show invoice entry and pass the message on
constexpr int msgEnterCreditNote = 0x8502;    // show credit-note entry and pass the message on
constexpr int msgShowSuppliers = 0x8503;
constexpr int msgEnterPayment = 0x8505; // show payment entry and pass the message on
constexpr int msgShowPayments = 0x8506;
constexpr int msgShowInvoices = 0x8507;
constexpr int msgShowCreditNotes = 0x8508;

// Modes (low word of WParam) of the entry requests.
constexpr int emNew = 0;
constexpr int emEdit = 1;
constexpr int emView = 2;

// A window message: number, WParam (low word a mode, high word an origin for the entry
// requests) and LParam (the object concerned, or null). The object must outlive the queue.
struct TScreenMessage {
    int Msg = 0;
    std::uint32_t WParam = 0;
    TDBItem* LParam = nullptr;
};

constexpr int LoWord(std::uint32_t value) {
    return static_cast<int>(value & 0xFFFF);
}
constexpr int HiWord(std::uint32_t value) {
    return static_cast<int>((value >> 16) & 0xFFFF);
}
constexpr std::uint32_t MakeWParam(int low, int high) {
    return (static_cast<std::uint32_t>(high) << 16) | (static_cast<std::uint32_t>(low) & 0xFFFF);
}

// Something that window messages can be posted to (screens, the main window).
class IMessageTarget {
public:
    virtual ~IMessageTarget() = default;
    virtual void HandleMessage(const TScreenMessage& message) = 0;
};

// Queues the message for the target (a QObject that is an IMessageTarget); it is handled
// after the current event, and dropped when the target is destroyed first.
void PostMessageTo(QObject* target, const TScreenMessage& message);
// Queues the message for the main window (see SetMainMessageTarget); dropped when none.
void PostToMainWindow(const TScreenMessage& message);
void PostToMainWindow(int msg, std::uint32_t wParam = 0, TDBItem* lParam = nullptr);
// The main window makes itself the target of PostToMainWindow.
void SetMainMessageTarget(QObject* target);
