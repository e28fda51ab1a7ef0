#pragma once

// Small helpers for the stream and codec tests: build a stream from bytes, read its bytes.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/database/IOStream.h"

using Bytes = std::vector<std::uint8_t>;

inline Bytes BytesOf(const TIOStream& stream) {
    const std::uint8_t* data = stream.Memory();
    return data ? Bytes(data, data + stream.Size()) : Bytes();
}

// The stream holds the bytes and stands at position 0.
inline void LoadBytes(TIOStream& stream, const Bytes& bytes) {
    stream.Clear();
    if (!bytes.empty()) stream.Write(bytes.data(), std::int64_t(bytes.size()));
    stream.SetPosition(0);
}

inline void Append(Bytes& bytes, std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
}

inline void Append(Bytes& bytes, std::initializer_list<std::uint8_t> more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
}

template <class T> void AppendLE(Bytes& bytes, T value) {
    auto v = static_cast<std::make_unsigned_t<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes.push_back(std::uint8_t(v >> (8 * i)));
}
