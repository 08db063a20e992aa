// Transcoding UTF-16 to UTF-8 (to_utf8) and back (to_utfWide), each call making its result
// string, beside ICU and utfcpp doing the same, and the limit: making a string of the
// result's length by copying the result in (memcpy plus allocation). Strings of 32 code
// points and of 1 MiB of UTF-8, ASCII and mixed.
#include <benchmark/benchmark.h>
#include <unicode/ustring.h>
#include <utf8/cpp17.h>

#include <stdexcept>
#include <string>

#include "str/Utf.h"
#include "support/Figures.h"
#include "support/SampleText.h"
#include "support/Targets.h"

namespace kal::bench {

namespace {

constexpr std::size_t kMebibyte = 1024 * 1024;

// One sample in both encodings.
struct Sample {
  const char* m_sName;
  std::string m_utf8;
  std::u16string m_utf16;
};

std::string icuToUtf8(std::u16string_view source) {
  std::string result;
  // Three bytes for each UTF-16 unit covers the worst case: a unit outside surrogates needs at
  // most 3 bytes, and a surrogate pair needs 4 for its two units. 32 units get 96 bytes, and the
  // buffer is cut to the real length afterwards.
  result.resize(3 * source.size());
  int32_t length = 0;
  UErrorCode error = U_ZERO_ERROR;
  u_strToUTF8(result.data(), static_cast<int32_t>(result.size()), &length, source.data(),
              static_cast<int32_t>(source.size()), &error);
  if (U_FAILURE(error)) {
    throw std::runtime_error(u_errorName(error));
  }
  result.resize(static_cast<std::size_t>(length));
  return result;
}

std::u16string icuFromUtf8(std::string_view source) {
  std::u16string result;
  // UTF-8 never decodes to more units than it has bytes: sequences of one to three bytes give one
  // unit, and four bytes give two.
  result.resize(source.size());
  int32_t length = 0;
  UErrorCode error = U_ZERO_ERROR;
  u_strFromUTF8(result.data(), static_cast<int32_t>(result.size()), &length, source.data(),
                static_cast<int32_t>(source.size()), &error);
  // ASCII input fills the buffer exactly, leaving no room for a terminator. ICU reports that as a
  // warning, which U_FAILURE does not count, so only real errors throw.
  if (U_FAILURE(error)) {
    throw std::runtime_error(u_errorName(error));
  }
  result.resize(static_cast<std::size_t>(length));
  return result;
}

// Registers one way of converting a sample, in one direction, after checking its result.
template <class TResult, class Convert>
void vWayRegister(const std::string& sName, const Sample& sample, Convert convert,
                  const TResult& expected) {
  // Checked once, outside the timed loop, so a wrong conversion stops registration and costs the
  // measurement nothing.
  if (convert(sample) != expected) {
    throw std::logic_error(sName + " does not give the expected result");
  }
  // The lambda runs only after registration has returned. It therefore copies `convert` but refers
  // to `sample`, which must outlive the benchmark run.
  benchmark::RegisterBenchmark(sName.c_str(), [convert, &sample](benchmark::State& state) {
    for (auto _ : state) {
      TResult result = convert(sample);
      benchmark::DoNotOptimize(result);
    }
    // Both directions count the UTF-8 size, so their bytes per second can be compared.
    vPerCallFiguresSet(state, sample.m_utf8.size());
  })->UseRealTime();
}

}  // namespace

std::vector<Target> suiteRegister() {
  // Static because the registered benchmarks keep references to the elements; the vector must not
  // be changed or destroyed before they have run.
  static const std::vector<Sample> samples = [] {
    std::vector<Sample> made;
    for (const auto& [sName, utf8] :
         {std::pair{"ascii-32", sSampleOfCodePoints(SampleKind::kAscii, 32)},
          std::pair{"mixed-32", sSampleOfCodePoints(SampleKind::kMixed, 32)},
          std::pair{"ascii-1MiB", sSampleOfBytes(SampleKind::kAscii, kMebibyte)},
          std::pair{"mixed-1MiB", sSampleOfBytes(SampleKind::kMixed, kMebibyte)}}) {
      // utfcpp makes the UTF-16 side, so it is the reference that the other converters are checked
      // against.
      made.push_back({sName, utf8, utf8::utf8to16(utf8)});
    }
    return made;
  }();

  std::vector<Target> targets;
  for (const Sample& sample : samples) {
    const std::string sToUtf8 = std::string("to_utf8/") + sample.m_sName + "/";
    const std::string sToWide = std::string("to_utfWide/") + sample.m_sName + "/";
    vWayRegister<std::string>(
        sToUtf8 + "ours", sample, [](const Sample& s) { return kal::str::to_utf8(s.m_utf16); },
        sample.m_utf8);
    vWayRegister<std::string>(
        sToUtf8 + "icu", sample, [](const Sample& s) { return icuToUtf8(s.m_utf16); },
        sample.m_utf8);
    vWayRegister<std::string>(
        sToUtf8 + "utfcpp", sample, [](const Sample& s) { return utf8::utf16to8(s.m_utf16); },
        sample.m_utf8);
    vWayRegister<std::string>(
        sToUtf8 + "limit-memcpy", sample, [](const Sample& s) { return std::string(s.m_utf8); },
        sample.m_utf8);
    vWayRegister<std::u16string>(
        sToWide + "ours", sample, [](const Sample& s) { return kal::str::to_utfWide(s.m_utf8); },
        sample.m_utf16);
    vWayRegister<std::u16string>(
        sToWide + "icu", sample, [](const Sample& s) { return icuFromUtf8(s.m_utf8); },
        sample.m_utf16);
    vWayRegister<std::u16string>(
        sToWide + "utfcpp", sample, [](const Sample& s) { return utf8::utf8to16(s.m_utf8); },
        sample.m_utf16);
    vWayRegister<std::u16string>(
        sToWide + "limit-memcpy", sample, [](const Sample& s) { return std::u16string(s.m_utf16); },
        sample.m_utf16);

    // The targets are chosen from the sample's name, so renaming a sample or adding one can change
    // which target it gets.
    const bool boAscii = std::string_view(sample.m_sName).starts_with("ascii");
    const bool boShort = std::string_view(sample.m_sName).ends_with("-32");
    // The names put together here must equal the registered ones, such as to_utf8/ascii-32/ours,
    // because figures are looked up by name. The measured way comes first and the one it is
    // compared with second.
    for (const std::string& sPrefix : {sToUtf8, sToWide}) {
      if (!boAscii) {
        targets.push_back({TargetKind::kFasterBy, {sPrefix + "ours", sPrefix + "icu"}, 1.3});
      } else if (boShort) {
        // Short ASCII is held against the plain copy: if that takes 20 ns, up to 30 ns meets the
        // target.
        targets.push_back({TargetKind::kWithin, {sPrefix + "ours", sPrefix + "limit-memcpy"}, 1.5});
      } else {
        // Long ASCII must take at most a third of ICU's time: 300 ns against 100 ns just meets it.
        targets.push_back({TargetKind::kFasterBy, {sPrefix + "ours", sPrefix + "icu"}, 3.0});
      }
    }
  }
  return targets;
}

}  // namespace kal::bench
