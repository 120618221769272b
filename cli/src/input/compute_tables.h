// The tables `corvella compute` reads beside the invoices, each a CSV or a
// workbook read as the items are, with a header line naming its columns in
// Portuguese or English:
//   the bill of materials   produto;insumo;quantidade  (product;input;quantity)
//   the input links         insumo;cnpj_fornecedor;codigo_fornecedor;fator
//                           (input;supplier_cnpj;supplier_code;factor)
//   the price list          produto;preco  (product;price), and optionally
//                           descricao;ncm;gtin;unidade to describe a product
//                           no invoice does
// Numbers as people write them ("1,9", "1.234,56").
#pragma once

#include <map>
#include <string>
#include <utility>

#include "base/or_failure.h"
#include "coefficient/calculation.h"
#include "coefficient/decimal.h"

namespace corvella::cli {

OrFailure<coefficient::BillOfMaterials> ReadBillOfMaterials(const std::string& file);

// The company's input a supplier's item is, and how many of the supplier's
// units make one unit of the bill of materials (given: the factor column
// had a value).
struct InputLink {
    std::string input;
    coefficient::Decimal factor = coefficient::Decimal::Units(1);
    bool factor_given = false;
};
// By supplier CNPJ (digits) and the supplier's item code.
using InputLinks = std::map<std::pair<std::string, std::string>, InputLink>;
OrFailure<InputLinks> ReadInputLinks(const std::string& file);

// A product's price without ICMS and IPI, and what describes it in the
// items file when no sale does (empty when the list does not say).
struct ListedProduct {
    coefficient::Decimal price;
    std::string description, ncm, gtin, unit;
};
using PriceList = std::map<std::string, ListedProduct>;
OrFailure<PriceList> ReadPriceList(const std::string& file);

}  // namespace corvella::cli
