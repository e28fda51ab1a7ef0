#pragma once

#include "codecs/CRTypes.h"

class TIOStream;

// Codec of payment methods.

// True when the record exists and both its markers are in place; raises otherwise.
bool IsAPayment_Method_Rec(const Payment_Method_Rec* rec);
// Called after the caller has read the begin token; reads up to and including the end token.
// The record is made fresh first, so fields absent from the stream are zero.
void Read_Payment_Method_Rec(Payment_Method_Rec& rec, TIOStream& stream);
// Raises for a damaged record instead of writing it; zero and empty fields are left out.
void Write_Payment_Method_Rec(const Payment_Method_Rec& rec, TIOStream& stream);
