// The filter record's callbacks: abort, progress and advance state, which delivers
// the requested rectangles and planes in fresh buffers.
#include "standin/procs/proc_impl.h"

#include <cstdint>

namespace Standin {

// abortCalls_ counts every call, even one the fault plan fails. A failed call answers 1, meaning
// cancel, which is how CancelAt works.
uint8_t ProcImpl::Abort() {
  return Guard<uint8_t>(Proc::kAbort, 0, [](Host& host) -> uint8_t {
    ++host.abortCalls_;
    return host.Enter(Proc::kAbort) ? 1 : 0;
  });
}

// The pair is recorded before Enter. Any fault result is dropped, since progress returns nothing.
void ProcImpl::Progress(int32_t done, int32_t total) {
  GuardVoid(Proc::kProgress, [&](Host& host) {
    host.progress_.emplace_back(done, total);
    host.Enter(Proc::kProgress);
  });
}

// When the fault plan fails the call, nothing is delivered, and the record keeps the pointers of
// the last delivery.
int16_t ProcImpl::AdvanceState() {
  return Guard<int16_t>(Proc::kAdvanceState, Abi::kParamError, [](Host& host) -> int16_t {
    if (auto error = host.Enter(Proc::kAdvanceState)) return static_cast<int16_t>(*error);
    return Deliver(host);
  });
}

// The rectangle is four int16 values two bytes apart, in the order top, left, bottom, right. The
// planes are read from their own offsets.
BufferRequest ProcImpl::ReadRequest(const ByteBlock& record, size_t rect, size_t loPlane,
                                    size_t hiPlane) {
  BufferRequest request;
  request.top = record.Get<int16_t>(rect);
  request.left = record.Get<int16_t>(rect + 2);
  request.bottom = record.Get<int16_t>(rect + 4);
  request.right = record.Get<int16_t>(rect + 6);
  request.loPlane = record.Get<int16_t>(loPlane);
  request.hiPlane = record.Get<int16_t>(hiPlane);
  return request;
}

// Advance state: the requested rectangles and planes, in fresh buffers (the
// output as a view of the document when the host is told so).
int16_t ProcImpl::Deliver(Host& host) {
  namespace F = Abi::Filter;
  ByteBlock& record = host.record_;
  // The previous buffers are freed first, so pointers from an earlier delivery are invalid once
  // this call runs.
  host.input_.reset();
  host.output_.reset();
  // Cleared so that a change to the new output can be noted once again.
  host.outputChangeNoted_ = false;
  BufferRequest in = ReadRequest(record, F::kInRect, F::kInLoPlane, F::kInHiPlane);
  BufferRequest out = ReadRequest(record, F::kOutRect, F::kOutLoPlane, F::kOutHiPlane);
  // The output is built only when the input succeeded.
  int16_t result =
      FrameBuffer::Build(host.document_, in, host.inputLayout, host.deliveryLimit, &host.input_);
  if (result == 0) {
    result = FrameBuffer::Build(host.document_, out, host.outputLayout, host.deliveryLimit,
                                &host.output_, host.viewOutput);
  }
  // Any failure drops both buffers, so the record receives null pointers and zero strides unless
  // the hook changes them.
  if (result != 0) {
    host.input_.reset();
    host.output_.reset();
  }
  Delivery delivery;
  if (host.input_) {
    delivery.inData = host.input_->Base();
    delivery.inRowBytes = host.input_->RowBytes();
    delivery.inColumnBytes = host.input_->ColumnBytes();
  }
  if (host.output_) {
    delivery.outData = host.output_->Base();
    delivery.outRowBytes = host.output_->RowBytes();
    delivery.outColumnBytes = host.output_->ColumnBytes();
  }
  delivery.result = result;
  // The hook sees the computed result and may replace any field, including the result returned to
  // the module.
  if (host.deliveryHook) host.deliveryHook(delivery, record);
  record.PutPointer(F::kInData, delivery.inData);
  record.Put<int32_t>(F::kInRowBytes, delivery.inRowBytes);
  record.Put<int32_t>(F::kInColumnBytes, delivery.inColumnBytes);
  record.PutPointer(F::kOutData, delivery.outData);
  record.Put<int32_t>(F::kOutRowBytes, delivery.outRowBytes);
  record.Put<int32_t>(F::kOutColumnBytes, delivery.outColumnBytes);
  return delivery.result;
}

}  // namespace Standin
