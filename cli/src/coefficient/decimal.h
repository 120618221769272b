// Exact decimal numbers for money, quantities and the coefficient: a
// signed count of hundred-millionths (eight decimals) in 64 bits, so that
// 0.1 + 0.2 is 0.3 and a sum does not depend on its order. Products and
// quotients go through 128 bits and are rounded half up once, at the
// eighth decimal; binary floating point never touches a value.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace corvella::cli::coefficient {

// A sum or difference past what a Decimal holds (about ±92 billion): never
// wrapped round, always thrown, so that no run writes a number made of an
// overflow. The commands turn it into a refusal naming what was added up.
class DecimalOverflow : public std::overflow_error {
  public:
    DecimalOverflow() : std::overflow_error("values too large") {}
};

class Decimal {
  public:
    static constexpr int kDecimals = 8;
    static constexpr std::int64_t kScale = 100'000'000;

    constexpr Decimal() = default;
    static constexpr Decimal Units(std::int64_t whole) { return Decimal(whole * kScale); }
    static constexpr Decimal Raw(std::int64_t scaled) { return Decimal(scaled); }
    // "1200.00", "0.5", "3": digits with at most one decimal point and at
    // most eight decimals, as the NF-e writes its numbers; a leading "-"
    // allowed. Nothing for any other text or a value past ±92 billion.
    static std::optional<Decimal> Parse(std::string_view text);
    // The same with a decimal comma and "." grouping allowed ("1.234,56"),
    // as people write numbers in a bill of materials.
    static std::optional<Decimal> ParsePortuguese(std::string_view text);

    constexpr std::int64_t scaled() const { return scaled_; }
    constexpr bool IsZero() const { return scaled_ == 0; }
    constexpr bool operator==(const Decimal&) const = default;
    constexpr auto operator<=>(const Decimal&) const = default;
    // Checked: past the range they throw DecimalOverflow.
    Decimal operator+(Decimal other) const;
    Decimal operator-(Decimal other) const;
    Decimal& operator+=(Decimal other) { return *this = *this + other; }
    // The same, nothing on overflow, for a caller that names the values.
    std::optional<Decimal> Plus(Decimal other) const;
    std::optional<Decimal> Minus(Decimal other) const;

    // this x other, and this / other, rounded half up at the eighth
    // decimal; nothing on overflow or a division by zero.
    std::optional<Decimal> Times(Decimal other) const;
    std::optional<Decimal> DividedBy(Decimal other) const;
    // Rounded half up (away from zero) to `decimals` places.
    Decimal Rounded(int decimals) const;

    // "1234,56": with the decimal mark given, exactly `decimals` places
    // (the value rounded half up to them first).
    std::string Text(int decimals, char mark = ',') const;

  private:
    constexpr explicit Decimal(std::int64_t scaled) : scaled_(scaled) {}
    std::int64_t scaled_ = 0;
};

}  // namespace corvella::cli::coefficient
