// The bytes the module's resources must hold, built from the published tables.
#include "tests/resources/expected_resources.h"

#include <stdexcept>
#include <string>

namespace ResourceTest {

ByteWriter& ByteWriter::U8(std::uint8_t value) {
  bytes_.push_back(value);
  return *this;
}

ByteWriter& ByteWriter::U16(std::uint16_t value) {
  U8(static_cast<std::uint8_t>(value & 0xFF));
  return U8(static_cast<std::uint8_t>(value >> 8));
}

ByteWriter& ByteWriter::U32(std::uint32_t value) {
  U16(static_cast<std::uint16_t>(value & 0xFFFF));
  return U16(static_cast<std::uint16_t>(value >> 16));
}

ByteWriter& ByteWriter::Code(std::string_view code) {
  if (code.size() != 4) throw std::invalid_argument("a four-character code needs four characters");
  std::uint32_t value = 0;
  for (const char c : code) value = (value << 8) | static_cast<std::uint8_t>(c);
  return U32(value);
}

ByteWriter& ByteWriter::PString(std::string_view text) {
  if (text.size() > 255) throw std::length_error("length-prefixed string over 255 bytes");
  U8(static_cast<std::uint8_t>(text.size()));
  for (const char c : text) U8(static_cast<std::uint8_t>(c));
  return *this;
}

ByteWriter& ByteWriter::CString(std::string_view text) {
  for (const char c : text) U8(static_cast<std::uint8_t>(c));
  return U8(0);
}

ByteWriter& ByteWriter::Append(const Bytes& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

ByteWriter& ByteWriter::PadTo(std::size_t multiple) {
  while (bytes_.size() % multiple != 0) U8(0);
  return *this;
}

ByteWriter& ByteWriter::Zeros(std::size_t count) {
  bytes_.insert(bytes_.end(), count, 0);
  return *this;
}

namespace {

struct ExpectedProperty {
  std::string key;
  Bytes data;  // padded as stored
};

// Copies the bytes the chained temporary writer built, since that writer is gone after the call.
ExpectedProperty Property(std::string key, const ByteWriter& data) {
  return {std::move(key), data.Data()};
}

std::vector<ExpectedProperty> ExpectedProperties() {
  std::vector<ExpectedProperty> list;
  list.push_back(Property("nabo", ByteWriter().U32(1)));
  list.push_back(Property("kind", ByteWriter().Code("9ZFM")));
  // A length byte plus six characters is 7 bytes, padded with one zero to 8.
  list.push_back(Property("name", ByteWriter().PString("Fringe").PadTo(4)));
  list.push_back(Property("catg", ByteWriter().PString("**Hidden**").PadTo(4)));
  list.push_back(Property("vers", ByteWriter().U32(0x00040000)));
  // The entry-point property is 16 bytes: the 12 of the string and terminator,
  // then a further word of zeros.
  list.push_back(Property("8664", ByteWriter().CString("ENTRYPOINT1").Zeros(4)));
  // One flag byte, 0x50 from the two bits, then three zeros to fill a 4-byte word.
  list.push_back(Property("mode", ByteWriter().U8(0x40 | 0x10).U8(0).U8(0).U8(0)));
  list.push_back(Property("flly", ByteWriter().U8(0x80).U8(0).U8(0).U8(0)));
  list.push_back(Property(
      "enbl", ByteWriter().CString("in (RXAPP_ImageMode, GrayScaleMode, RGBMode)").PadTo(4)));
  struct Case {
    std::uint8_t input, output, flags1, flags2;
  };
  // Seven four-byte records make 28 bytes in all, so no padding is needed.
  const Case cases[7] = {{4, 4, 0x06, 0}, {4, 4, 0x06, 0}, {4, 4, 0x0E, 0}, {1, 1, 0x06, 0},
                         {1, 1, 0x06, 0}, {1, 1, 0x06, 0}, {1, 1, 0x06, 0}};
  ByteWriter fici;
  for (const Case& c : cases) fici.U8(c.input).U8(c.output).U8(c.flags1).U8(c.flags2);
  list.push_back(Property("fici", fici));
  // 4 + 4 + 4 + 2 + 11 (ten characters and the NUL) is 25 bytes, padded to 28.
  list.push_back(Property(
      "hstm",
      ByteWriter().U32(0).Code("Fltr").Code("fRNG").U16(128).CString("Fringe0001").PadTo(4)));
  return list;
}

}  // namespace

Bytes ExpectedPropertyList() {
  const std::vector<ExpectedProperty> properties = ExpectedProperties();
  ByteWriter out;
  // The header is a 16-bit value, a zero word and the property count, 10 bytes before the first
  // property.
  out.U16(1).U32(0).U32(static_cast<std::uint32_t>(properties.size()));
  for (const ExpectedProperty& p : properties) {
    // Each property takes 16 bytes of vendor code, key code, zero word and data length, then its
    // data. The length counted is that of the padded data.
    out.Code("9ZKT").Code(p.key).U32(0).U32(static_cast<std::uint32_t>(p.data.size()));
    out.Append(p.data);
  }
  return out.Data();
}

Bytes ExpectedTerminology() {
  ByteWriter out;
  // Every field is written explicitly and in order. An empty PString still writes its zero length
  // byte, so each "" adds one byte.
  out.U16(1).U8(1).U8(0).U16(0).U16(0).U16(1);
  out.PString("$$$/AETE/Common/Rastrix=Rastrix").PString("").Code("RSTX").U16(0).U16(0).U16(1);
  out.PString("$$$/HaldenPlugin/Fringe/DialogName/Name=Fringe").PString("");
  // Codes pass through CodeValue's byte order, so their characters appear reversed in the bytes.
  out.Code("Fltr").Code("fRNG");
  out.Code("null").PString("").U16(0);
  out.Code("#ImR").PString("").U16(0xB000);
  out.U16(0);
  out.U16(0).U16(0).U16(0);
  return out.Data();
}

}  // namespace ResourceTest
