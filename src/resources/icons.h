// The two icons, 32x32, in the platform's icon image format (see
// platform/kernel/resource_table.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace resources {
extern const std::uint8_t kIconZozir[];
extern const std::size_t kIconZozirSize;
extern const std::uint8_t kIconHorlog[];
extern const std::size_t kIconHorlogSize;
}  // namespace resources
