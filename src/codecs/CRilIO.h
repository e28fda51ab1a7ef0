#pragma once

#include "codecs/CRTypes.h"

class TIOStream;

// Codec of the lines of invoices and credit notes.

// True when the record exists and both its markers are in place; raises otherwise.
bool IsAInvoice_Line_Rec(const Invoice_Line_Rec* rec);
// Called after the caller has read the begin token; reads up to and including the end token.
// The record is made fresh first, so fields absent from the stream are zero.
void Read_Invoice_Line_Rec(Invoice_Line_Rec& rec, TIOStream& stream);
// Raises for a damaged record instead of writing it; zero and empty fields are left out.
void Write_Invoice_Line_Rec(const Invoice_Line_Rec& rec, TIOStream& stream);
