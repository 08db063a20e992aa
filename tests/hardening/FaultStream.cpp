/*
 * Provides an in-memory host stream that misbehaves at a chosen transfer. Read and WriteAsync
 * check their arguments, then ask one shared counter whether this transfer is faulty, and either
 * act out the fault or move bytes. Reads come from the given content and writes collect in a
 * separate string. A flag records that the fault was reached, so a test can tell whether it took
 * effect.
 */
#include "FaultStream.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <string>
#include <utility>

#include "System/Exceptions.h"

namespace kal::test {

using System::Byte;
using System::Ref;
using System::String;
using System::Threading::Tasks::Task;

FaultStream::FaultStream(std::string content, Fault fault, std::size_t faultAt)
    : m_content(std::move(content)), m_fault(fault), m_faultAt(faultAt) {}

// Depends only on the number, so a test can build the expected text itself; for 3 it ends in
// "transfer 3".
std::u16string FaultStream::sFailureMessage(std::size_t faultAt) {
  const std::string sMessage = "the host stream failed at transfer " + std::to_string(faultAt);
  return std::u16string(sMessage.begin(), sMessage.end());
}

// Looks one transfer ahead without counting it: with a fault at 3 and two transfers done, 2 + 1 >=
// 3 already refuses.
bool FaultStream::boRefusing() {
  const bool boRefused = m_fault == Fault::Refuse && m_transfers + 1 >= m_faultAt;
  m_boFaultMet = m_boFaultMet || boRefused;
  return boRefused;
}

// Must be called once per transfer, because it advances the counter. With a fault at 2, Refuse and
// End hold from the second transfer on, while the other faults strike only at the second.
bool FaultStream::boTransferFaulty() {
  ++m_transfers;
  const bool boLasting = m_fault == Fault::Refuse || m_fault == Fault::End;
  const bool boFaulty = boLasting ? m_transfers >= m_faultAt : m_transfers == m_faultAt;
  m_boFaultMet = m_boFaultMet || boFaulty;
  return boFaulty;
}

void FaultStream::vFailureThrow() const {
  throw System::IO::IOException(String::From(sFailureMessage(m_faultAt)));
}

int FaultStream::Read(Ref<cli::array<Byte>> buffer, int offset, int count) {
  vBufferArgumentsCheck(buffer, offset, count);
  // Never more than what is left: with 10 bytes, position 8 and a count of 4, this gives 2.
  int deliver = static_cast<int>(
      std::min<std::size_t>(static_cast<std::size_t>(count), m_content.size() - m_position));
  if (boTransferFaulty()) {
    switch (m_fault) {
      case Fault::Throw:
      case Fault::ThrowFromTask:
        // Always throws, so control does not fall into the next case. A synchronous read has no
        // task, so both kinds fail alike here.
        vFailureThrow();
      case Fault::Refuse:
        throw System::NotSupportedException(String::From(u"Stream does not support reading."));
      case Fault::End:
        return 0;
      case Fault::Short:
        // The minimum keeps a read at the end of the content at 0 instead of inventing a byte.
        deliver = std::min(deliver, 1);
        break;
      case Fault::CountNegative:
        // The false counts return before the copy, so the position and the number of deliveries
        // stay as they were.
        return -1;
      case Fault::CountOverRequest:
        return count + 1;
    }
  }
  std::copy_n(m_content.data() + m_position, deliver, buffer->data() + offset);
  m_position += static_cast<std::size_t>(deliver);
  m_deliveries += deliver > 0 ? 1 : 0;
  return deliver;
}

// Does not count a transfer itself; WriteAsync has already done so before it calls this.
void FaultStream::Write(Ref<cli::array<Byte>> buffer, int offset, int count) {
  vBufferArgumentsCheck(buffer, offset, count);
  m_written.append(reinterpret_cast<const char*>(buffer->data()) + offset,
                   static_cast<std::size_t>(count));
}

Ref<Task> FaultStream::WriteAsync(Ref<cli::array<Byte>> buffer, int offset, int count) {
  vBufferArgumentsCheck(buffer, offset, count);
  if (boTransferFaulty()) {
    switch (m_fault) {
      case Fault::Throw:
        vFailureThrow();
      case Fault::ThrowFromTask:
        // Throwing and catching at once yields an exception pointer, so the failure travels in the
        // returned task and not out of the call.
        try {
          vFailureThrow();
        } catch (...) {
          return Task::FromException(std::current_exception());
        }
      case Fault::Refuse:
        throw System::NotSupportedException(String::From(u"Stream does not support writing."));
      case Fault::End:
      case Fault::Short:
      case Fault::CountNegative:
      case Fault::CountOverRequest:
        break;  // a write has no count to break
    }
  }
  // Reached only when the write is to succeed, so a failed transfer leaves no bytes in the record.
  Write(std::move(buffer), offset, count);
  return Task::get_CompletedTask();
}

void PrintTo(FaultStream::Fault fault, std::ostream* pOut) {
  using Fault = FaultStream::Fault;
  switch (fault) {
    case Fault::Throw:
      *pOut << "Throw";
      return;
    case Fault::ThrowFromTask:
      *pOut << "ThrowFromTask";
      return;
    case Fault::Refuse:
      *pOut << "Refuse";
      return;
    case Fault::End:
      *pOut << "End";
      return;
    case Fault::Short:
      *pOut << "Short";
      return;
    case Fault::CountNegative:
      *pOut << "CountNegative";
      return;
    case Fault::CountOverRequest:
      *pOut << "CountOverRequest";
      return;
  }
}

}  // namespace kal::test
