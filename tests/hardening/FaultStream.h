// FaultStream: a host stream over bytes in memory that misbehaves at one transfer, the
// k-th call of Read or WriteAsync (counting from 1), in one of the ways a host stream can.
//
// Until then it reads its content in order and keeps what is written. From the faulty
// transfer on: Throw makes that call throw an IOException naming k; ThrowFromTask makes
// WriteAsync hand back a task that fails so; Refuse makes CanRead and CanWrite report
// false before the k-th transfer and a transfer asked for all the same throw
// NotSupportedException, as the host's streams do; End makes Read report the end of the
// stream; Short makes the k-th Read deliver a single byte, which is no fault at all; and
// the two broken counts make the k-th Read return a count outside 0 to the one asked for.
// One thread at a time.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include "System/IO/Stream.h"

namespace kal::test {

class FaultStream final : public System::IO::Stream {
 public:
  enum class Fault { Throw, ThrowFromTask, Refuse, End, Short, CountNegative, CountOverRequest };

  FaultStream(std::string content, Fault fault, std::size_t faultAt);

  // The message of the IOException thrown at transfer `faultAt`.
  static std::u16string sFailureMessage(std::size_t faultAt);

  std::size_t transfersCount() const { return m_transfers; }
  // The reads that delivered at least one byte.
  std::size_t deliveriesCount() const { return m_deliveries; }
  bool boFaultMet() const { return m_boFaultMet; }
  const std::string& written() const { return m_written; }

  bool get_CanRead() override { return !boRefusing(); }
  bool get_CanWrite() override { return !boRefusing(); }
  bool get_CanSeek() override { return false; }
  int Read(System::Ref<cli::array<System::Byte>> buffer, int offset, int count) override;
  void Write(System::Ref<cli::array<System::Byte>> buffer, int offset, int count) override;
  System::Ref<System::Threading::Tasks::Task> WriteAsync(
      System::Ref<cli::array<System::Byte>> buffer, int offset, int count) override;

 private:
  // True once a refusing stream is asked about the faulty transfer; counts as meeting it.
  bool boRefusing();
  // Counts a transfer; true when it is the faulty one or, for lasting faults, a later one.
  bool boTransferFaulty();
  [[noreturn]] void vFailureThrow() const;

  const std::string m_content;
  const Fault m_fault;
  const std::size_t m_faultAt;
  std::size_t m_position = 0;
  std::size_t m_transfers = 0;
  std::size_t m_deliveries = 0;
  bool m_boFaultMet = false;
  std::string m_written;
};

void PrintTo(FaultStream::Fault fault, std::ostream* pOut);

}  // namespace kal::test
