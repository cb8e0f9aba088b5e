// What the fuzz targets share: the input as text, and COM set up once for the XML classes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

inline std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// Once per process, as the programs do at start-up before any XML is read.
void InitializeCom();

}  // namespace fuzz
