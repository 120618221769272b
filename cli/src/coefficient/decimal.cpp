/*
 * Does the arithmetic, reading and writing of Decimal on its scaled integer. Times and DividedBy
 * share one path: the signs are taken off, MulDivRounded works on the magnitudes and Signed puts
 * the sign back, so a negative value rounds as its positive twin does. Plus and Minus report
 * overflow as an empty optional, which the operators turn into DecimalOverflow. Text rounds before
 * it splits the number into whole part and fraction.
 */
#include "coefficient/decimal.h"

#include <limits>

namespace corvella::cli::coefficient {

namespace {

// a x b / c for unsigned 64-bit values, the product held in 128 bits (two
// halves, so that every compiler and 32-bit system does the same), the
// quotient rounded half up; nothing when it does not fit in 63 bits.
std::optional<std::uint64_t> MulDivRounded(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    if (c == 0) return std::nullopt;
    // The 128-bit product as high and low halves, from 32-bit pieces.
    const std::uint64_t a_lo = a & 0xFFFFFFFFu, a_hi = a >> 32;
    const std::uint64_t b_lo = b & 0xFFFFFFFFu, b_hi = b >> 32;
    const std::uint64_t lo_lo = a_lo * b_lo, hi_lo = a_hi * b_lo, lo_hi = a_lo * b_hi, hi_hi = a_hi * b_hi;
    // Cannot wrap: at their largest the three terms add up to exactly 2^64 - 1.
    const std::uint64_t middle = (lo_lo >> 32) + (hi_lo & 0xFFFFFFFFu) + lo_hi;
    std::uint64_t high = hi_hi + (hi_lo >> 32) + (middle >> 32);
    std::uint64_t low = (middle << 32) | (lo_lo & 0xFFFFFFFFu);
    // Long division of (high, low) by c, a bit at a time.
    if (high >= c) return std::nullopt;  // the quotient would pass 64 bits
    // high is below c here, so it can start as the remainder, and only the 64 bits of low are left
    // to bring down.
    std::uint64_t quotient = 0, remainder = high;
    for (int bit = 63; bit >= 0; --bit) {
        // The shift drops the top bit when c is above 2^63. The true remainder is then larger than
        // c, and the unsigned subtraction below wraps to the right value.
        const bool carry = (remainder >> 63) != 0;
        remainder = (remainder << 1) | ((low >> bit) & 1u);
        quotient <<= 1;
        if (carry || remainder >= c) {
            remainder -= c;
            quotient |= 1u;
        }
    }
    // Half up: a remainder of at least half the divisor rounds the quotient up.
    if (remainder >= c - remainder) ++quotient;
    if (quotient > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return quotient;
}

// Negates in unsigned arithmetic, since the lowest int64 has no positive counterpart: its
// magnitude comes out as 2^63.
std::uint64_t Magnitude(std::int64_t value) {
    return value < 0 ? ~static_cast<std::uint64_t>(value) + 1u : static_cast<std::uint64_t>(value);
}

std::optional<Decimal> Signed(std::optional<std::uint64_t> magnitude, bool negative) {
    if (!magnitude) return std::nullopt;
    // MulDivRounded returns at most 2^63 - 1, so both the cast and the negation fit.
    const auto value = static_cast<std::int64_t>(*magnitude);
    return Decimal::Raw(negative ? -value : value);
}

}  // namespace

std::optional<Decimal> Decimal::Parse(std::string_view text) {
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::uint64_t whole = 0, fraction = 0;
    int decimals = -1;  // -1: no point seen
    bool digits = false;
    for (const char c : text) {
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        digits = true;
        if (decimals < 0) {
            // Checked before the multiplication so that whole cannot wrap however many digits
            // follow. The last digit may still take it past the limit, which is why the test is
            // repeated after the loop.
            if (whole > 92'000'000'000ull) return std::nullopt;
            whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
        } else {
            if (++decimals > kDecimals) return std::nullopt;
            fraction = fraction * 10 + static_cast<std::uint64_t>(c - '0');
        }
    }
    // "-" and "." have no digit and are refused, while "5." and ".5" pass.
    if (!digits || whole > 92'000'000'000ull) return std::nullopt;
    // Fills the fraction up to eight places: "1.5" has 5 after one decimal, which becomes
    // 50,000,000, and scaled is 150,000,000.
    for (int d = decimals < 0 ? 0 : decimals; d < kDecimals; ++d) fraction *= 10;
    const auto scaled = static_cast<std::int64_t>(whole * static_cast<std::uint64_t>(kScale) + fraction);
    return Decimal(negative ? -scaled : scaled);
}

// A point is grouping only when the text has a comma: "1.234,5" is 1234.5, but "1.234" is 1.234.
// Two commas become two points, which Parse refuses.
std::optional<Decimal> Decimal::ParsePortuguese(std::string_view text) {
    std::string plain;
    const bool has_comma = text.find(',') != std::string_view::npos;
    for (const char c : text) {
        if (c == '.' && has_comma) continue;  // grouping
        plain += c == ',' ? '.' : c;
    }
    return Parse(plain);
}

std::optional<Decimal> Decimal::Plus(Decimal other) const {
    std::int64_t sum;
    if (__builtin_add_overflow(scaled_, other.scaled_, &sum)) return std::nullopt;
    return Decimal(sum);
}

std::optional<Decimal> Decimal::Minus(Decimal other) const {
    std::int64_t difference;
    if (__builtin_sub_overflow(scaled_, other.scaled_, &difference)) return std::nullopt;
    return Decimal(difference);
}

Decimal Decimal::operator+(Decimal other) const {
    if (const auto sum = Plus(other)) return *sum;
    throw DecimalOverflow();
}

Decimal Decimal::operator-(Decimal other) const {
    if (const auto difference = Minus(other)) return *difference;
    throw DecimalOverflow();
}

std::optional<Decimal> Decimal::Times(Decimal other) const {
    const bool negative = (scaled_ < 0) != (other.scaled_ < 0);
    // Both factors carry the scale, so one is divided out: 1.5 x 2 is 150,000,000 x 200,000,000 /
    // 100,000,000 = 300,000,000, which is 3.
    return Signed(MulDivRounded(Magnitude(scaled_), Magnitude(other.scaled_), kScale), negative);
}

std::optional<Decimal> Decimal::DividedBy(Decimal other) const {
    if (other.scaled_ == 0) return std::nullopt;
    const bool negative = (scaled_ < 0) != (other.scaled_ < 0);
    // The scale cancels in a quotient, so it is multiplied in first: 2 / 3 gives 66,666,667, which
    // is 0.66666667.
    return Signed(MulDivRounded(Magnitude(scaled_), kScale, Magnitude(other.scaled_)), negative);
}

Decimal Decimal::Rounded(int decimals) const {
    // For two places step is 1,000,000: 1.005 is 100,500,000, half a step makes it 101,000,000,
    // and the whole steps in it give 1.01. From eight places on, step is 1 and the value stays as
    // it is.
    std::int64_t step = 1;
    for (int d = decimals; d < kDecimals; ++d) step *= 10;
    const std::uint64_t magnitude = Magnitude(scaled_);
    std::uint64_t rounded = (magnitude + static_cast<std::uint64_t>(step) / 2) /
                            static_cast<std::uint64_t>(step) * static_cast<std::uint64_t>(step);
    // At the very top of the range, rounding up would leave it: down instead.
    if (rounded > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        rounded -= static_cast<std::uint64_t>(step);
    const auto value = static_cast<std::int64_t>(rounded);
    return Decimal(scaled_ < 0 ? -value : value);
}

std::string Decimal::Text(int decimals, char mark) const {
    const Decimal rounded = Rounded(decimals);
    const std::uint64_t magnitude = Magnitude(rounded.scaled_);
    // The sign is that of the rounded value, so -0.001 at two places reads "0,00" without a minus.
    std::string text = (rounded.scaled_ < 0 ? "-" : "") + std::to_string(magnitude / kScale);
    if (decimals == 0) return text;
    std::string fraction = std::to_string(magnitude % kScale);
    // Puts back the leading zeros that to_string leaves out: 1.05 has the fraction 5000000, padded
    // to "05000000" and cut to "05".
    fraction.insert(0, kDecimals - fraction.size(), '0');
    return text + mark + fraction.substr(0, static_cast<std::size_t>(decimals));
}

}  // namespace corvella::cli::coefficient
