/*
 * Turns month sums and a bill of materials into a coefficient per product. Expand flattens the
 * bill depth first on a stack of its own and reuses each product it has finished. ComputeProduct
 * takes one product's inputs in the form Expand gives them, looks up a value per unit for the
 * product and each input, falling back from the source month, and sets the summed input value
 * against the output value. Missing data and values out of range come back as messages in the
 * result or the failure.
 */
#include "coefficient/calculation.h"

#include <cstdint>
#include <set>
#include <string_view>

#include "language/translation.h"
#include "text/input_limits.h"

namespace corvella::cli::coefficient {

namespace {

std::optional<Decimal> Average(const Sums& sums) {
    // Returns can leave a month with a zero or negative quantity: it then counts as having no
    // average, and the callers go on to their next fallback.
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
        // lower_bound gives the first month not before `before`, so stepping back once reaches a
        // strictly earlier one. Months without an average are passed over, and the first one that
        // has it ends the search of this list.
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
    // The month is settled over all lists before a list is chosen, so a later month in the second
    // list beats an earlier one in the first. With January in the first and March in the second,
    // March is taken.
    for (const MonthlySums* list : lists)
        if (auto value = AverageOf(*list, *latest, ValueSource::EarlierMonth)) return value;
    return std::nullopt;
}

}  // namespace

namespace {

// The products of a cycle, from the one that comes back to it: "A -> B ->
// A", the middle left out when it is long.
std::string CycleText(const std::vector<const std::string*>& path, std::size_t from,
                      const std::string& back) {
    constexpr std::size_t kShown = 20;
    std::string text;
    const std::size_t length = path.size() - from;
    for (std::size_t i = from; i < path.size(); ++i) {
        const std::size_t place = i - from;
        // With 25 products, places 0 to 9 are written, then "5 more" at place 10; places 10 to 14
        // are skipped and 15 to 24 written.
        if (length > kShown && place == kShown / 2)
            text += Fill(Tr("... ({1} more) -> "), {std::to_string(length - kShown)});
        if (length > kShown && place >= kShown / 2 && place < length - kShown / 2) continue;
        text += *path[i] + " -> ";
    }
    return text + back;
}

// One product being expanded: the next of its rows to take, and the
// inputs it takes so far.
struct Frame {
    const std::string* product;
    const std::vector<std::pair<std::string, Decimal>>* rows;
    std::size_t next = 0;
    std::map<std::string, Decimal> leaves;
};

}  // namespace

std::variant<ExpandedBill, ExpansionFailure> Expand(const BillOfMaterials& bill) {
    ExpandedBill expanded;
    // The views point at strings inside bill, which stays unchanged during the whole expansion.
    std::set<std::string_view> on_path;  // the products of the stack, to find a cycle
    std::vector<Frame> stack;
    std::uint64_t steps = 0, kept = 0;  // inputs added up, and kept in the expansion
    const auto too_large = [](std::uint64_t limit) {
        return ExpansionFailure{Fill(Tr("the bill of materials expands to more than {1} inputs over all "
                                        "its products and levels: refused"),
                                     {Count(static_cast<std::size_t>(limit))})};
    };
    const auto too_large_quantities = [](const std::string& product) {
        return ExpansionFailure{Fill(Tr("{1}: the quantities are too large"), {product})};
    };
    for (const auto& [root, root_rows] : bill) {
        // Already done as a sub-assembly of an earlier root.
        if (expanded.contains(root)) continue;
        stack.push_back(Frame{&root, &root_rows, 0, {}});
        on_path.insert(root);
        while (!stack.empty()) {
            // Taken afresh on each turn, because a push_back may move the frames. The branch that
            // pushes therefore leaves with continue and does not touch frame again.
            Frame& frame = stack.back();
            // All rows are taken, so the product is finished: it leaves the path, and its inputs
            // move to expanded, where the frame below finds them.
            if (frame.next == frame.rows->size()) {
                kept += frame.leaves.size();
                if (kept > limits::kExpandedInputs) return too_large(limits::kExpandedInputs);
                on_path.erase(*frame.product);
                expanded.emplace(*frame.product, std::move(frame.leaves));
                stack.pop_back();
                continue;
            }
            const auto& [input, quantity] = (*frame.rows)[frame.next];
            const auto sub_assembly = bill.find(input);
            if (sub_assembly == bill.end()) {  // bought or imported: a leaf
                // A new input starts from zero, and one listed twice is added up.
                const auto sum = frame.leaves[input].Plus(quantity);
                if (!sum) return too_large_quantities(*frame.product);
                frame.leaves[input] = *sum;
                ++frame.next;
                continue;
            }
            if (on_path.contains(input)) {
                std::vector<const std::string*> path;
                for (const Frame& open : stack) path.push_back(open.product);
                // The search ends because on_path holds the same products as the stack. Those
                // before the match only lead to the cycle: with A, B, C open and C taking B, the
                // text is "B -> C -> B".
                std::size_t from = 0;
                while (*path[from] != input) ++from;
                return ExpansionFailure{
                    Fill(Tr("the bill of materials goes round: {1}"), {CycleText(path, from, input)})};
            }
            const auto done = expanded.find(input);
            if (done == expanded.end()) {  // expanded first; this row is taken when it is done
                // next is not advanced, so the same row comes up again once the sub-assembly is in
                // expanded.
                stack.push_back(Frame{&sub_assembly->first, &sub_assembly->second, 0, {}});
                on_path.insert(input);
                continue;
            }
            // Bounds the work, while kept bounds the size of the result. A product with two
            // sub-assemblies of the same 3 inputs costs 6 steps but keeps 3 inputs of its own.
            steps += done->second.size();
            if (steps > limits::kExpansionSteps) return too_large(limits::kExpansionSteps);
            for (const auto& [leaf, per_unit] : done->second) {
                // If A takes 2 of B and 1 of X, and B takes 3 of X, A ends with 3 x 2 + 1 = 7 of
                // X.
                const auto taken = per_unit.Times(quantity);
                const auto sum = taken ? frame.leaves[leaf].Plus(*taken) : std::nullopt;
                if (!sum) return too_large_quantities(*frame.product);
                frame.leaves[leaf] = *sum;
            }
            ++frame.next;
        }
    }
    return expanded;
}

const char* WordsOfSource(ValueSource source) {
    switch (source) {
        case ValueSource::SourceMonth:
            return TrLater("interstate sales");
        case ValueSource::InternalSales:
            return TrLater("internal sales");
        case ValueSource::EarlierMonth:
            return TrLater("an earlier month");
        case ValueSource::PriceList:
            // Leaves for the last return, which gives the function a value on every path.
            break;
    }
    return TrLater("the price list");
}

std::optional<UnitValue> OutputValue(const ProductSales& sales, Month source) {
    if (auto value = AverageOf(sales.interstate, source, ValueSource::SourceMonth)) return value;
    if (auto value = AverageOf(sales.internal, source, ValueSource::InternalSales)) return value;
    if (auto value = LatestEarlier({&sales.interstate, &sales.internal}, source)) return value;
    // Also reached when the product was sold only after the source month, since later months are
    // not looked at.
    if (sales.list_price) return UnitValue{*sales.list_price, 0, ValueSource::PriceList};
    return std::nullopt;
}

std::optional<UnitValue> InputValue(const InputCosts& costs, Month source) {
    if (auto value = AverageOf(costs.counted, source, ValueSource::SourceMonth)) return value;
    return LatestEarlier({&costs.counted}, source);
}

// Stops at the first problem and leaves what was computed so far in the result, so a caller has to
// look at problem before using the numbers. Inputs are taken in the order of the map, so the same
// data names the same input.
ProductResult ComputeProduct(const std::string& product, const std::map<std::string, Decimal>& inputs,
                             const std::map<std::string, ProductSales>& sales,
                             const std::map<std::string, InputCosts>& costs, Month source) {
    ProductResult result;
    result.product = product;
    // Stands in for a product without sales, so that it goes through the same lookup and gets the
    // same message as one whose sales give no value.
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
        // Value per unit of the input times the quantity one product takes: 12.50 x 2 and 3.00 x 5
        // add up to 40.00 imported.
        const auto share = value->value.Times(quantity);
        if (!share) {
            result.problem = Fill(Tr("the input {1}: the values are too large"), {input});
            return result;
        }
        const auto imported = result.imported.Plus(*share);
        if (!imported) {
            result.problem = Fill(Tr("the input {1}: the values are too large"), {input});
            return result;
        }
        result.imported = *imported;
        // Keeps the input's own value per unit, not the share multiplied by the quantity.
        result.inputs.emplace_back(input, *value);
    }
    const auto content = ImportContent(result.imported, result.output.value);
    // A month sold for a total of zero still has an average, zero, so OutputValue accepts it and
    // the refusal comes only here.
    if (!content) {
        result.problem = Tr("its output value is zero");
        return result;
    }
    result.exact = *content;
    result.in_file = FileCoefficient(result.exact);
    result.band = BandOfExact(result.exact);
    // The band comes from the exact value. The rounded one is classified only to tell whether it
    // lands elsewhere, as it can when the exact value lies just beyond a limit between bands.
    result.rounding_moves_band = BandOfExact(result.in_file) != result.band;
    return result;
}

}  // namespace corvella::cli::coefficient
