// A fixed-size table of records addressed by 16-bit handles: handle = base + slot + 1.
// The storage never grows, so taking and freeing a handle never touches the heap, and a
// stale or made-up handle is caught by the range and in-use checks rather than trusted.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

template <typename Record, std::size_t Capacity, std::uint16_t Base>
class HandleTable {
  static_assert(Base + Capacity < 0xFFFE, "handles must stay clear of 0xFFFE/0xFFFF");

 public:
  // A fresh record in a free slot, or 0 when the table is full.
  std::uint16_t add(const Record& record) {
    for (std::size_t i = 0; i < Capacity; ++i) {
      std::size_t slot = (next_ + i) % Capacity;
      if (!used_[slot]) {
        used_[slot] = true;
        records_[slot] = record;
        next_ = (slot + 1) % Capacity;
        return static_cast<std::uint16_t>(Base + slot + 1);
      }
    }
    return 0;
  }
  Record* find(std::uint16_t handle) {
    if (handle <= Base || handle > Base + Capacity) return nullptr;
    std::size_t slot = handle - Base - 1u;
    return used_[slot] ? &records_[slot] : nullptr;
  }
  bool remove(std::uint16_t handle) {
    if (find(handle) == nullptr) return false;
    used_[handle - Base - 1u] = false;
    return true;
  }
  template <typename Predicate>
  std::uint16_t findIf(Predicate matches) {
    for (std::size_t slot = 0; slot < Capacity; ++slot) {
      if (used_[slot] && matches(records_[slot])) return static_cast<std::uint16_t>(Base + slot + 1);
    }
    return 0;
  }

 private:
  std::array<Record, Capacity> records_{};
  std::array<bool, Capacity> used_{};
  std::size_t next_ = 0;  // handles are handed out round-robin so a freed one is not reused at once
};

}  // namespace platform
