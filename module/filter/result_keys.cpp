// Putting the result keys into the descriptor.
#include "module/filter/result_keys.h"

#include "module/filter/module_result.h"
#include "module/host/four_char_code.h"
#include "module/host/proc_table.h"

namespace Project {

using Vireo::FourCharCode;

// Each put's result replaces error, and a missing put procedure counts as a result of 0, so only
// the last put decides the answer.
bool PutResultKeysFrom(const AnalysisResult& result, Vireo::DescriptorParameters* parameters,
                       void* token, int16_t& error) {
  // recordInfo is zeroed before any key is put.
  parameters->recordInfo = 0;
  const Vireo::WriteDescriptorProcTable* procs = parameters->writeProcs;
  // The integer put is at write-table position 3 and the float put at position 4. When one of them
  // is missing, its keys are skipped and never set error.
  const auto putInteger = Vireo::TableProc<Vireo::PutIntegerProc>(procs, 3);
  const auto putFloat = Vireo::TableProc<Vireo::PutFloatProc>(procs, 4);

  // The float procedure takes the address of a double, so the angle is copied into one first.
  const double angle = result.angle;
  error = putFloat != nullptr ? putFloat(token, FourCharCode("angl"), &angle) : int16_t{0};
  const CornerQuad& c = result.corners;
  // The table's order is the order the keys are written: confidence first, then for corners 0 to 3
  // (pt1 to pt4) the v value before the h value.
  const struct {
    uint32_t key;
    int16_t value;
  } integers[] = {
      {FourCharCode("conf"), result.confidence}, {FourCharCode("pt1v"), c.corner[0].v},
      {FourCharCode("pt1h"), c.corner[0].h},     {FourCharCode("pt2v"), c.corner[1].v},
      {FourCharCode("pt2h"), c.corner[1].h},     {FourCharCode("pt3v"), c.corner[2].v},
      {FourCharCode("pt3h"), c.corner[2].h},     {FourCharCode("pt4v"), c.corner[3].v},
      {FourCharCode("pt4h"), c.corner[3].h},
  };
  for (const auto& item : integers) {
    // Each int16_t value is widened to the int32_t that the integer procedure takes.
    error = putInteger != nullptr ? putInteger(token, item.key, int32_t{item.value}) : int16_t{0};
  }
  return error == 0;
}

// Reads the module-wide result, which holds whatever the last analysis stored.
bool PutResultKeys(Vireo::DescriptorParameters* parameters, void* token, int16_t& error) {
  return PutResultKeysFrom(ModuleAnalysisResult(), parameters, token, error);
}

}  // namespace Project
