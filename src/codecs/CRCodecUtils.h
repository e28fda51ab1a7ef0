#pragma once

// The field table each record codec is made of, and the marker check, reader (with its trace)
// and writer that walk it. A record kind's table names each field once, in its stored order:
// its token, how its value is stored, the member that holds it and the name the trace gives
// it. The table is a constant the templates take as their argument, so every row is resolved
// at compile time and the codecs run as hand-written ones would.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "codecs/CRTypes.h"
#include "common/database/IOStream.h"
#include "common/lib/DebugLog.h"
#include "platform/Exceptions.h"

// How a field's value is stored: the op code written between its token and its value.
enum class TFieldKind : std::uint8_t {
    Byte = OpCodes::Byte,
    Boolean = OpCodes::Boolean,
    LongInt = OpCodes::LongInt,
    Date = OpCodes::Date,
    Money = OpCodes::Money,
    ShortString = OpCodes::ShortString,
    AnsiString = OpCodes::AnsiString,
};

template <class M> inline constexpr bool IsShortStr = false;
template <int N> inline constexpr bool IsShortStr<ShortStr<N>> = true;

// The member type each kind is held in; a row whose member does not fit does not compile.
// A fixed-length text's width is its member's: ShortStr<N>.
template <TFieldKind K, class M>
inline constexpr bool FitsKind = (K == TFieldKind::Byte && std::same_as<M, std::uint8_t>) ||
                                 (K == TFieldKind::Boolean && std::same_as<M, bool>) ||
                                 ((K == TFieldKind::LongInt || K == TFieldKind::Date) &&
                                  std::same_as<M, std::int32_t>) ||
                                 (K == TFieldKind::Money && std::same_as<M, std::int64_t>) ||
                                 (K == TFieldKind::ShortString && IsShortStr<M>) ||
                                 (K == TFieldKind::AnsiString && std::same_as<M, std::string>);

// One row of a field table.
template <TFieldKind K, class R, class M> struct TField {
    using Rec = R;
    std::uint8_t Token;
    M R::*Member;
    const char* Name; // as the trace gives it
};

template <TFieldKind K, class R, class M>
requires FitsKind<K, M>
constexpr TField<K, R, M> Field(std::uint8_t token, M R::*member, const char* name) {
    return {token, member, name};
}

// The row of a field whose token (in the record's group `Tk`), member (of the record `R`) and
// trace name are all the field's name, as every field of the data file is.
#define CODEC_FIELD(kind, name) Field<TFieldKind::kind>(Tk::name, &R::name, #name)

// A record kind: its group of tokens in TokenIds.h (Begin, End, Last), the codec's name in
// capitals and the record's name as the errors give them, and its rows in the order written.
template <class R, class Tokens, class... Fs> struct TRecordTable {
    using Rec = R;
    using Tk = Tokens;
    const char* Module;
    const char* RecordName;
    std::tuple<Fs...> Fields;
};

template <class R, class Tokens, class... Fs>
constexpr TRecordTable<R, Tokens, Fs...> RecordTable(const char* module, const char* recordName,
                                                     Fs... fields) {
    static_assert((std::same_as<typename Fs::Rec, R> && ...), "a row of another record kind");
    return {module, recordName, {fields...}};
}

template <const auto& Table> using TableType = std::remove_cvref_t<decltype(Table)>;

// True when the rows hold every token from the one after End up to Last, once each, in order:
// the stored form lists them so, and a token without a row would read as unknown.
template <const auto& Table> constexpr bool FieldTokensRunInOrder() {
    using Tk = typename TableType<Table>::Tk;
    return std::apply(
        [](const auto&... f) {
            int next = Tk::End + 1;
            return ((f.Token == next++) && ...) && next - 1 == Tk::Last;
        },
        Table.Fields);
}

// Errors name the codec and the operation, e.g. "CRSUIO Error: Unknown token 9 in
// Read_Supplier_Rec"; their texts are only put together once something is wrong.
[[noreturn]] inline void RaiseCodecError(const char* module, const std::string& what) {
    throw Exception(std::string(module) + " Error: " + what);
}

// The trace line of a field read; the reader asks DebugLogOn() first, so that reading
// formats nothing while the log is off.
inline void TraceFieldRead(int token, const char* fieldName) {
    DebugLog("Reading (" + std::to_string(token) + ") " + fieldName);
}

template <TFieldKind K, class R, class M>
void ReadFieldValue(const TField<K, R, M>& field, R& rec, TIOStream& stream) {
    if (DebugLogOn()) [[unlikely]]
        TraceFieldRead(field.Token, field.Name);
    M& value = rec.*field.Member;
    if constexpr (K == TFieldKind::Byte)
        value = stream.ReadByteValue();
    else if constexpr (K == TFieldKind::Boolean)
        value = stream.ReadBooleanValue();
    else if constexpr (K == TFieldKind::LongInt)
        value = stream.ReadLongIntValue();
    else if constexpr (K == TFieldKind::Date)
        value = stream.ReadDateValue();
    else if constexpr (K == TFieldKind::Money)
        value = stream.ReadMoneyValue();
    else if constexpr (K == TFieldKind::ShortString)
        value.Assign(stream.ReadShortStringValue()); // a longer stored text keeps N characters
    else
        stream.ReadAnsiStringValue(value);
}

// Zero, false and empty values are left out by the stream itself.
template <TFieldKind K, class R, class M>
void WriteFieldValue(const TField<K, R, M>& field, const R& rec, TIOStream& stream) {
    const M& value = rec.*field.Member;
    if constexpr (K == TFieldKind::Byte)
        stream.WriteByteValue(field.Token, value);
    else if constexpr (K == TFieldKind::Boolean)
        stream.WriteBooleanValue(field.Token, value);
    else if constexpr (K == TFieldKind::LongInt)
        stream.WriteLongIntValue(field.Token, value);
    else if constexpr (K == TFieldKind::Date)
        stream.WriteDateValue(field.Token, value);
    else if constexpr (K == TFieldKind::Money)
        stream.WriteMoneyValue(field.Token, value);
    else if constexpr (K == TFieldKind::ShortString)
        stream.WriteShortStringValue(field.Token, value.View());
    else
        stream.WriteAnsiStringValue(field.Token, value);
}

// IsA<Record>: true when the record exists and both its markers are in place; raises otherwise,
// naming the first fault found.
template <const auto& Table> bool IsARecord(const typename TableType<Table>::Rec* rec) {
    using Tk = typename TableType<Table>::Tk;
    const char* name = Table.RecordName;
    if (rec == nullptr) RaiseCodecError(Table.Module, std::string("Pointer is NIL in IsA") + name);
    if (rec->Record_Type != Tk::Begin)
        RaiseCodecError(Table.Module, std::string("Type is invalid in IsA") + name);
    if (rec->EOR != Tk::End)
        RaiseCodecError(Table.Module, std::string("EOR is missing in IsA") + name);
    return true;
}

// Reads the field of row number `row`: comparisons with constants, which the compiler turns
// into the jump table of a switch.
template <const auto& Table, std::size_t... Index>
void ReadRowAt(std::size_t row, typename TableType<Table>::Rec& rec, TIOStream& stream,
               std::index_sequence<Index...>) {
    (void)((row == Index && (ReadFieldValue(std::get<Index>(Table.Fields), rec, stream), true)) ||
           ...);
}

// Read_<Record>: called after the begin token; reads up to and including the end token. The
// record is made fresh first; a repeated begin token changes nothing, a field read again takes
// its later value, and a token of no row raises. The rows' tokens run on from the end token,
// so a token's row number is its distance from it.
template <const auto& Table>
void ReadRecord(typename TableType<Table>::Rec& rec, TIOStream& stream) {
    using Tk = typename TableType<Table>::Tk;
    static_assert(FieldTokensRunInOrder<Table>(), "the rows must run from End + 1 to Last");
    constexpr std::size_t rows = std::tuple_size_v<decltype(Table.Fields)>;
    TableType<Table>::Rec::Init(rec);
    std::uint8_t token = Tk::Begin;
    while (token != Tk::End) {
        const std::size_t row = std::size_t(token) - (Tk::End + 1u);
        if (row < rows)
            ReadRowAt<Table>(row, rec, stream, std::make_index_sequence<rows>{});
        else if (token != Tk::Begin)
            RaiseCodecError(Table.Module, "Unknown token " + std::to_string(token) + " in Read_" +
                                              Table.RecordName);
        token = stream.ReadToken();
    }
}

// Write_<Record>: raises for a damaged record instead of writing it.
template <const auto& Table>
void WriteRecord(const typename TableType<Table>::Rec& rec, TIOStream& stream) {
    using Tk = typename TableType<Table>::Tk;
    IsARecord<Table>(&rec);
    stream.WriteToken(Tk::Begin);
    std::apply([&](const auto&... f) { (WriteFieldValue(f, rec, stream), ...); }, Table.Fields);
    stream.WriteToken(Tk::End);
}
