// Whole files as bytes, for tests, benchmarks and fuzz targets that set up or check files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kal::test {

// Replaces the file at `path` with `bytes`; throws std::runtime_error when that fails.
void vFileWrite(const std::filesystem::path& path, std::string_view bytes);

// Every byte of the file at `path`; throws std::runtime_error when it cannot be read.
std::string sFileRead(const std::filesystem::path& path);

}  // namespace kal::test
