/*
 * Stores the set as one 32-bit mask in which bit n stands for the enumerator whose value is n.
 * Include and Exclude set or clear that bit and return the set for chaining, and two sets compare
 * equal when their masks match.
 */
#pragma once

#include <cstdint>
#include <initializer_list>

// A set of the values of a small enumeration (values 0 … 31).
template <typename Enum>
class TEnumSet {
  public:
    constexpr TEnumSet() = default;
    constexpr TEnumSet(std::initializer_list<Enum> members) {
        for (const Enum member : members)
            Include(member);
    }
    constexpr bool Contains(Enum member) const { return (bits_ & Bit(member)) != 0; }
    constexpr TEnumSet& Include(Enum member) {
        bits_ |= Bit(member);
        return *this;
    }
    constexpr TEnumSet& Exclude(Enum member) {
        bits_ &= ~Bit(member);
        return *this;
    }
    friend constexpr bool operator==(TEnumSet, TEnumSet) = default;

  private:
    static constexpr uint32_t Bit(Enum member) { return uint32_t{1} << static_cast<int>(member); }
    uint32_t bits_ = 0;
};
