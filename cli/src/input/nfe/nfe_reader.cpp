#include "input/nfe/nfe_reader.h"

#include <initializer_list>

#include "input/workbook/xml_stream.h"
#include "language/translation.h"
#include "terminal/terminal_text.h"
#include "text/text_helpers.h"

namespace corvella::cli {

namespace {

using coefficient::Decimal;

// What a field of an NF-e may hold: the longest, xProd, is 120 characters.
constexpr std::size_t kFieldBytes = 1024;
// An NF-e has at most 990 lines.
constexpr std::size_t kLinesMost = 990;

class NfeHandler : public XmlHandler {
  public:
    void Start(std::string_view element, const char** attributes) override {
        path_.emplace_back(element);
        text_.clear();
        if (path_.size() == 1) root_ = std::string(element);
        if (element == "infNFe") {
            if (const char* id = Attribute(attributes, "Id")) {
                std::string_view key = id;
                if (key.starts_with("NFe")) key.remove_prefix(3);
                nfe_.key = std::string(key);
            }
        } else if (element == "det" && Under({"infNFe", "det"})) {
            if (nfe_.lines.size() >= kLinesMost) {
                failure = Fill(Tr("more than {1} item lines"), {std::to_string(kLinesMost)});
                return;
            }
            nfe_.lines.emplace_back();
        }
    }

    void Text(std::string_view text) override {
        if (!AppendText(text_, text, kFieldBytes)) failure = TextTooLong(kFieldBytes);
    }

    void End(std::string_view element) override {
        Take(element, Trimmed(text_));
        text_.clear();
        path_.pop_back();
    }

    OrFailure<NfeDocument> Document() {
        if (root_ == "procEventoNFe" || root_ == "evento") {
            if (event_type_ == "110111" &&
                (event_status_.empty() || event_status_ == "135" || event_status_ == "155")) {
                return NfeDocument(NfeCancellation{event_key_});
            }
            return NfeDocument(OtherXml{root_});
        }
        if (root_ != "nfeProc" && root_ != "NFe") return NfeDocument(OtherXml{root_});
        if (nfe_.key.size() != 44 || !AllDigits(nfe_.key))
            return Failure{Fill(Tr("the invoice's key \"{1}\" is not 44 digits"), {Quoted(nfe_.key)})};
        if (nfe_.date.size() < 7) return Failure{Tr("the invoice has no date of issue (dhEmi)")};
        nfe_.authorised = status_ == "100" || status_ == "150";
        return NfeDocument(std::move(nfe_));
    }

  private:
    // True when the path ends with these elements (the innermost last).
    bool Under(std::initializer_list<std::string_view> names) const {
        if (names.size() > path_.size()) return false;
        auto at = path_.end() - static_cast<std::ptrdiff_t>(names.size());
        for (const std::string_view name : names)
            if (*at++ != name) return false;
        return true;
    }

    void Number(std::string_view text, Decimal& to, std::string_view field) {
        if (const auto value = Decimal::Parse(text)) {
            to = *value;
        } else if (failure.empty()) {
            failure = Fill(Tr("{1} \"{2}\" is not a number"), {std::string(field), Quoted(text)});
        }
    }

    void Whole(std::string_view text, int& to) {
        to = 0;
        for (const char c : text.substr(0, 3)) {
            if (!IsAsciiDigit(c)) return;
            to = to * 10 + (c - '0');
        }
    }

    void Take(std::string_view element, std::string_view text) {
        if (Under({"infNFe", "ide", element})) return TakeIdentification(element, text);
        if (Under({"infNFe", "emit", "CNPJ"})) nfe_.issuer = std::string(text);
        if (Under({"infNFe", "dest", "CNPJ"})) nfe_.recipient = std::string(text);
        if (Under({"protNFe", "infProt", "cStat"})) status_ = std::string(text);
        if (Under({"infEvento", "tpEvento"})) event_type_ = std::string(text);
        if (Under({"evento", "infEvento", "chNFe"})) event_key_ = std::string(text);
        if (Under({"retEvento", "infEvento", "cStat"})) event_status_ = std::string(text);
        if (nfe_.lines.empty()) return;
        NfeLine& line = nfe_.lines.back();
        if (Under({"det", "prod", element})) return TakeProduct(line, element, text);
        if (Under({"imposto", "II", "vBC"})) return Number(text, line.import_base, "vBC");
        if (path_.size() >= 4 && path_[path_.size() - 3] == "ICMS" && path_[path_.size() - 4] == "imposto") {
            if (element == "orig" && text.size() == 1 && IsAsciiDigit(text[0])) line.origin = text[0] - '0';
            if (element == "vICMS") Number(text, line.values.icms, "vICMS");
            if (element == "vFCP") Number(text, line.values.fcp, "vFCP");
        }
    }

    void TakeIdentification(std::string_view element, std::string_view text) {
        if (element == "nNF") nfe_.number = std::string(text);
        if (element == "tpAmb") Whole(text, nfe_.environment);
        if (element == "finNFe") Whole(text, nfe_.purpose);
        if (element == "idDest") Whole(text, nfe_.destination);
        if ((element == "dhEmi" || element == "dEmi") && text.size() >= 7 && AllDigits(text.substr(0, 4)) &&
            text[4] == '-' && AllDigits(text.substr(5, 2))) {
            const int year = std::stoi(std::string(text.substr(0, 4)));
            const int month = std::stoi(std::string(text.substr(5, 2)));
            if (month >= 1 && month <= 12) {
                nfe_.date = std::string(text.substr(0, 10));
                nfe_.month = coefficient::MonthOf(year, month);
            }
        }
    }

    void TakeProduct(NfeLine& line, std::string_view element, std::string_view text) {
        if (element == "cProd") line.code = std::string(text);
        if (element == "xProd") line.description = std::string(text);
        if (element == "NCM") line.ncm = std::string(text);
        if (element == "cEAN" && IsDigitString(text)) line.gtin = std::string(text);
        if (element == "CFOP") line.cfop = std::string(text);
        if (element == "uCom") line.unit = std::string(text);
        if (element == "qCom") Number(text, line.quantity, "qCom");
        if (element == "vProd") Number(text, line.values.product, "vProd");
        if (element == "vDesc") Number(text, line.values.discount, "vDesc");
        if (element == "vFrete") Number(text, line.values.freight, "vFrete");
        if (element == "vSeg") Number(text, line.values.insurance, "vSeg");
        if (element == "vOutro") Number(text, line.values.other, "vOutro");
    }

    std::vector<std::string> path_;
    std::string text_;
    std::string root_;
    Nfe nfe_;
    std::string status_, event_type_, event_key_, event_status_;
};

}  // namespace

OrFailure<NfeDocument> ReadNfe(std::string_view xml) {
    if (xml.size() > kNfeDocumentBytes)
        return Failure{Fill(Tr("larger than any NF-e ({1} MB)"), {std::to_string(kNfeDocumentBytes >> 20)})};
    NfeHandler handler;
    XmlStream stream(handler);
    auto fed = stream.Feed(xml, /*last=*/true);
    if (auto* failure = std::get_if<Failure>(&fed)) return *failure;
    return handler.Document();
}

}  // namespace corvella::cli
