// Money in the reports: sums and figures are whole cents (Cents); a figure
// becomes dollars (a double, as the printed formats and the tax rates take
// it) only through these helpers.
#pragma once

#include <cmath>
#include <cstdint>

#include "data/field.h"

namespace pay {

using Cents = int64_t;

// Cents as dollars.
inline double dollars(Cents c) { return static_cast<double>(c) / 100.0; }
// Dollars (a stored amount, or a product rounded as the record fields round)
// as whole cents.
inline Cents cents_of(double v) { return std::llround(round_to(v, 2) * 100); }
// Cents are cents already: taking them for dollars would make them a
// hundred times too large, so that is no conversion at all.
Cents cents_of(Cents) = delete;
// A stored amount of two decimals as cents, exactly.
template <int T>
Cents cents_of(const Decimal<T, 2>& d) {
  return d.scaled();
}
// Dollars rounded to the cent, still in dollars: a product of a rate and an
// amount as the forms print it.
inline double round_cents(double v) { return round_to(v, 2); }

}  // namespace pay
