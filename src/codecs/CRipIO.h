#pragma once

#include "codecs/CRTypes.h"

class TIOStream;

// Codec of the links between a payment and the invoices it settles.

// True when the record exists and both its markers are in place; raises otherwise.
bool IsAInvoice_Payment_Link_Rec(const Invoice_Payment_Link_Rec* rec);
// Called after the caller has read the begin token; reads up to and including the end token.
// The record is made fresh first, so fields absent from the stream are zero.
void Read_Invoice_Payment_Link_Rec(Invoice_Payment_Link_Rec& rec, TIOStream& stream);
// Raises for a damaged record instead of writing it; zero and empty fields are left out.
void Write_Invoice_Payment_Link_Rec(const Invoice_Payment_Link_Rec& rec, TIOStream& stream);
