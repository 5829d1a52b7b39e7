// Little-endian writing of byte sequences, for building the bytes the module's
// resources should hold field by field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ResourceTest {

using Bytes = std::vector<std::uint8_t>;

class ByteWriter {
 public:
  ByteWriter& U8(std::uint8_t value);
  ByteWriter& U16(std::uint16_t value);
  ByteWriter& U32(std::uint32_t value);
  // A four-character code: a little-endian 32-bit integer whose most
  // significant byte is the first character.
  ByteWriter& Code(std::string_view code);
  // One length byte, then that many bytes.
  ByteWriter& PString(std::string_view text);
  // The bytes, then a NUL.
  ByteWriter& CString(std::string_view text);
  ByteWriter& Append(const Bytes& bytes);
  ByteWriter& PadTo(std::size_t multiple);
  ByteWriter& Zeros(std::size_t count);

  const Bytes& Data() const { return bytes_; }

 private:
  Bytes bytes_;
};

}  // namespace ResourceTest
