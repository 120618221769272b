// The coefficient of each product from the month sums of its sales and of
// its inputs' purchases and imports, and its bill of materials: pure
// arithmetic on what the readers gathered, every rule from law.h.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "coefficient/decimal.h"
#include "coefficient/law.h"

namespace corvella::cli::coefficient {

// A month's value and quantity of one product or input, summed over its
// invoice lines: the average per unit is value / quantity (weighted by
// quantity, as cl. 5ª asks).
struct Sums {
    Decimal value;
    Decimal quantity;
};
using MonthlySums = std::map<Month, Sums>;

struct ProductSales {
    MonthlySums interstate;             // CFOP 6.1xx/6.4xx to another state
    MonthlySums internal;               // CFOP 5.1xx/5.4xx
    std::optional<Decimal> list_price;  // --prices: for a product never sold
};

struct InputCosts {
    MonthlySums counted;  // value counted as imported (after the origin's share), quantity in BOM units
};

// produto;insumo;quantidade: the inputs of each product per unit.
using BillOfMaterials = std::map<std::string, std::vector<std::pair<std::string, Decimal>>>;
// Each product's bought or imported inputs, sub-assemblies expanded.
using ExpandedBill = std::map<std::string, std::map<std::string, Decimal>>;

// Every product of the bill expanded to the inputs it takes in the end: an
// input that is a product itself is made in-house and replaced by its own
// inputs, to any depth, each product's once (the depth is held in memory,
// not on the stack: a chain of 100,000 levels expands as one of three). The
// quantity of an input is the sum over every path to it of the products of
// the quantities along it. A failure says why, without the file: a cycle,
// named by its products; quantities past the Decimal's range; or a bill
// whose expansion passes the limits of text/input_limits.h.
struct ExpansionFailure {
    std::string message;
};
std::variant<ExpandedBill, ExpansionFailure> Expand(const BillOfMaterials& bill);

// Where a value per unit came from (cl. 5ª and its fallbacks, in order).
enum class ValueSource { SourceMonth, InternalSales, EarlierMonth, PriceList };

// Where an output value came from, in words (a gettext key).
const char* WordsOfSource(ValueSource source);

struct UnitValue {
    Decimal value;
    Month month = 0;  // the month the average is of (none for a price)
    ValueSource source = ValueSource::SourceMonth;
};

// A product's output value per unit for an FCI whose source month is
// `source`: that month's interstate sales, else its internal sales, else
// the latest earlier month with sales (interstate first), else its price.
std::optional<UnitValue> OutputValue(const ProductSales& sales, Month source);
// An input's imported value per unit: the source month's, else the latest
// earlier month with a purchase or import.
std::optional<UnitValue> InputValue(const InputCosts& costs, Month source);

struct ProductResult {
    std::string product;
    std::string problem;  // why it has no coefficient; empty when it has
    UnitValue output;
    Decimal imported;  // per unit of the product, exact
    Decimal exact;     // the coefficient, exact (eight decimals)
    Decimal in_file;   // rounded to two decimals
    cycle::Band band = cycle::Band::UpTo40;
    bool rounding_moves_band = false;                       // the rounded value reads as another band
    std::vector<std::pair<std::string, UnitValue>> inputs;  // each input's value per unit
};

ProductResult ComputeProduct(const std::string& product, const std::map<std::string, Decimal>& inputs,
                             const std::map<std::string, ProductSales>& sales,
                             const std::map<std::string, InputCosts>& costs, Month source);

}  // namespace corvella::cli::coefficient
