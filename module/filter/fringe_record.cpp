// Building and storing the result record.
#include "module/filter/fringe_record.h"

#include <cstring>

#include "module/core/rastrix_error.h"

namespace Project {

FringeRecord MakeFringeRecord(const CornerQuad& corners, int16_t confidence) {
  // memcpy copies the values as they lie in memory, so the record takes the module's native byte
  // order.
  const int16_t values[9] = {corners.corner[0].v, corners.corner[0].h, corners.corner[1].v,
                             corners.corner[1].h, corners.corner[2].v, corners.corner[2].h,
                             corners.corner[3].v, corners.corner[3].h, confidence};
  // Ties the nine 16-bit values to kFringeRecordBytes: 9 × 2 = 18.
  static_assert(sizeof values == kFringeRecordBytes);
  FringeRecord record{};
  std::memcpy(record.data(), values, sizeof values);
  return record;
}

void WriteFringeRecord(Vireo::CRastrixPlugin& plugin, const CornerQuad& corners,
                       int16_t confidence) {
  const FringeRecord record = MakeFringeRecord(corners, confidence);
  plugin.PublishDataRecord(kFringeRecordType, record.data(), kFringeRecordBytes);
}

void WriteEmptyFringeRecord(Vireo::CRastrixFilter& filter) {
  const Vireo::FilterRecord* host = filter.GetFilterRecord();
  // Without an attached record there is no document size, so the call throws a CRastrixError with
  // kParamErr.
  if (host == nullptr) throw Vireo::CRastrixError(Vireo::kParamErr);
  // For example, a document with v 600 and h 800 gives the corners (0,0), (0,799), (599,799) and
  // (599,0).
  const int16_t lastRow = static_cast<int16_t>(host->documentSize.v - 1);
  const int16_t lastColumn = static_cast<int16_t>(host->documentSize.h - 1);
  CornerQuad whole;
  whole.corner[0] = {0, 0};
  whole.corner[1] = {0, lastColumn};
  whole.corner[2] = {lastRow, lastColumn};
  whole.corner[3] = {lastRow, 0};
  WriteFringeRecord(filter, whole, 0);
}

}  // namespace Project
