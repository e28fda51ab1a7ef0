#pragma once

#include "codecs/CRTypes.h"

class TIOStream;

// Codec of the accounts of the chart.

// True when the record exists and both its markers are in place; raises otherwise.
bool IsAAccount_Rec(const Account_Rec* rec);
// Called after the caller has read the begin token; reads up to and including the end token.
// The record is made fresh first, so fields absent from the stream are zero.
void Read_Account_Rec(Account_Rec& rec, TIOStream& stream);
// Raises for a damaged record instead of writing it; zero and empty fields are left out.
void Write_Account_Rec(const Account_Rec& rec, TIOStream& stream);

// A fresh account record owned by the caller (release it with delete once IsAAccount_Rec has
// accepted it).
Account_Rec* New_Account_Rec();
