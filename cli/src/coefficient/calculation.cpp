#include "coefficient/calculation.h"

#include <functional>
#include <set>

#include "language/translation.h"

namespace corvella::cli::coefficient {

namespace {

std::optional<Decimal> Average(const Sums& sums) {
    if (sums.quantity <= Decimal()) return std::nullopt;
    return sums.value.DividedBy(sums.quantity);
}

// The average of the month, if it has one with a quantity.
std::optional<UnitValue> AverageOf(const MonthlySums& months, Month month, ValueSource source) {
    const auto found = months.find(month);
    if (found == months.end()) return std::nullopt;
    const auto average = Average(found->second);
    if (!average) return std::nullopt;
    return UnitValue{*average, month, source};
}

// The latest month before `before` that has an average, in any of lists
// (the first list wins within a month).
std::optional<UnitValue> LatestEarlier(std::initializer_list<const MonthlySums*> lists, Month before) {
    std::optional<Month> latest;
    for (const MonthlySums* list : lists) {
        auto it = list->lower_bound(before);
        while (it != list->begin()) {
            --it;
            if (Average(it->second)) {
                if (!latest || it->first > *latest) latest = it->first;
                break;
            }
        }
    }
    if (!latest) return std::nullopt;
    for (const MonthlySums* list : lists)
        if (auto value = AverageOf(*list, *latest, ValueSource::EarlierMonth)) return value;
    return std::nullopt;
}

}  // namespace

std::variant<ExpandedBill, std::string> Expand(const BillOfMaterials& bill) {
    ExpandedBill expanded;
    std::vector<std::string> path;  // the products being expanded, outermost first
    std::function<std::optional<std::string>(const std::string&)> expand =
        [&](const std::string& product) -> std::optional<std::string> {
        if (expanded.contains(product)) return std::nullopt;
        for (std::size_t i = 0; i < path.size(); ++i) {
            if (path[i] != product) continue;
            std::string cycle;
            for (std::size_t j = i; j < path.size(); ++j) cycle += path[j] + " -> ";
            return cycle + product;
        }
        path.push_back(product);
        std::map<std::string, Decimal> leaves;
        for (const auto& [input, quantity] : bill.at(product)) {
            if (!bill.contains(input)) {
                leaves[input] += quantity;
                continue;
            }
            if (auto cycle = expand(input)) return cycle;
            for (const auto& [leaf, per_unit] : expanded.at(input)) {
                const auto taken = per_unit.Times(quantity);
                if (!taken) return Fill(Tr("{1}: the quantities are too large"), {product});
                leaves[leaf] += *taken;
            }
        }
        path.pop_back();
        expanded[product] = std::move(leaves);
        return std::nullopt;
    };
    for (const auto& [product, inputs] : bill) {
        if (auto cycle = expand(product)) return *cycle;
    }
    return expanded;
}

std::optional<UnitValue> OutputValue(const ProductSales& sales, Month source) {
    if (auto value = AverageOf(sales.interstate, source, ValueSource::SourceMonth)) return value;
    if (auto value = AverageOf(sales.internal, source, ValueSource::InternalSales)) return value;
    if (auto value = LatestEarlier({&sales.interstate, &sales.internal}, source)) return value;
    if (sales.list_price) return UnitValue{*sales.list_price, 0, ValueSource::PriceList};
    return std::nullopt;
}

std::optional<UnitValue> InputValue(const InputCosts& costs, Month source) {
    if (auto value = AverageOf(costs.counted, source, ValueSource::SourceMonth)) return value;
    return LatestEarlier({&costs.counted}, source);
}

ProductResult ComputeProduct(const std::string& product, const std::map<std::string, Decimal>& inputs,
                             const std::map<std::string, ProductSales>& sales,
                             const std::map<std::string, InputCosts>& costs, Month source) {
    ProductResult result;
    result.product = product;
    static const ProductSales kNoSales;
    const auto sold = sales.find(product);
    const auto output = OutputValue(sold == sales.end() ? kNoSales : sold->second, source);
    if (!output) {
        result.problem = Tr("no sale in or before the month, and no price in --prices");
        return result;
    }
    result.output = *output;
    for (const auto& [input, quantity] : inputs) {
        const auto found = costs.find(input);
        const auto value = found == costs.end() ? std::nullopt : InputValue(found->second, source);
        if (!value) {
            result.problem =
                Fill(Tr("the input {1} has no purchase or import in or before the month"), {input});
            return result;
        }
        const auto share = value->value.Times(quantity);
        if (!share) {
            result.problem = Fill(Tr("the input {1}: the values are too large"), {input});
            return result;
        }
        result.imported += *share;
        result.inputs.emplace_back(input, *value);
    }
    const auto content = ImportContent(result.imported, result.output.value);
    if (!content) {
        result.problem = Tr("its output value is zero");
        return result;
    }
    result.exact = *content;
    result.in_file = FileCoefficient(result.exact);
    result.band = BandOfExact(result.exact);
    result.rounding_moves_band = BandOfExact(result.in_file) != result.band;
    return result;
}

}  // namespace corvella::cli::coefficient
