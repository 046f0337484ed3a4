// CRC-32C (Castagnoli) of a byte range: hardware instruction where the CPU has
// it, a table otherwise. Used for the checksums of the data and key files.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pay {
uint32_t crc32c(const void* data, size_t n, uint32_t crc = 0);
}
