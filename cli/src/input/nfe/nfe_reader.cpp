#include "input/nfe/nfe_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>

#include "language/translation.h"
#include "terminal/terminal_text.h"
#include "text/text_encoding.h"
#include "text/text_helpers.h"

namespace corvella::cli {

namespace {

using coefficient::Decimal;

// What a field of an NF-e may hold: the longest, xProd, is 120 characters.
constexpr std::size_t kFieldBytes = 1024;
// An NF-e has at most 990 lines.
constexpr std::size_t kLinesMost = 990;

// The parser builds the whole document in memory, tens of bytes for each
// element: a crafted document of 16 MB of empty elements would need a
// quarter of a gigabyte. Every block it asks for is counted against a
// budget of the thread that parses (a real NF-e of 990 lines needs a few
// megabytes); past the budget the parse fails as out of memory.
constexpr std::size_t kParseMemoryBytes = 48u << 20;
thread_local std::size_t parse_memory_used = 0;

// Each block carries its size in front, for the budget when it is freed.
constexpr std::size_t kBlockHeader = alignof(std::max_align_t);

void* AllocateCounted(std::size_t size) {
    if (size > kParseMemoryBytes - parse_memory_used) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + kBlockHeader));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &size, sizeof size);
    parse_memory_used += size;
    return block + kBlockHeader;
}

void FreeCounted(void* pointer) {
    if (pointer == nullptr) return;
    auto* block = static_cast<unsigned char*>(pointer) - kBlockHeader;
    std::size_t size;
    std::memcpy(&size, block, sizeof size);
    parse_memory_used -= size;
    std::free(block);
}

void CountParserMemory() {
    static const bool installed = [] {
        pugi::set_memory_management_functions(AllocateCounted, FreeCounted);
        return true;
    }();
    (void)installed;
}

// An element's name without its namespace prefix: producers choose their
// own prefixes (most write none).
std::string_view LocalName(const pugi::xml_node& node) {
    std::string_view name = node.name();
    if (const auto colon = name.rfind(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
    return name;
}

// The first child element of that local name (an empty node when none).
pugi::xml_node Child(const pugi::xml_node& parent, std::string_view name) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && LocalName(child) == name) return child;
    return {};
}

template <typename Each>
void ForEachChild(const pugi::xml_node& parent, Each each) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) each(child, LocalName(child));
}

std::size_t LineAt(std::string_view xml, std::ptrdiff_t offset) {
    const auto end = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, offset));
    std::size_t line = 1;
    for (std::size_t at = 0; at < end && at < xml.size(); ++at) line += xml[at] == '\n';
    return line;
}

// A character reference to NUL ("&#0;", "&#x00;"), which XML does not
// allow: the parser would end the text there, and "5&#0;0" would read as 5.
bool HasReferenceToNul(std::string_view xml) {
    for (std::size_t at = 0; (at = xml.find("&#", at)) != std::string_view::npos; at += 2) {
        std::size_t digit = at + 2;
        if (digit < xml.size() && (xml[digit] == 'x' || xml[digit] == 'X')) ++digit;
        const std::size_t first = digit;
        while (digit < xml.size() && xml[digit] == '0') ++digit;
        if (digit > first && digit < xml.size() && xml[digit] == ';') return true;
    }
    return false;
}

class NfeFields {
  public:
    explicit NfeFields(std::string_view xml) : xml_(xml) {}

    // An element's text (its text and CDATA pieces, trimmed), at most
    // kFieldBytes of UTF-8; the first failure is kept.
    std::string TextOf(const pugi::xml_node& element) {
        std::string text;
        for (pugi::xml_node piece = element.first_child(); piece; piece = piece.next_sibling()) {
            if (piece.type() != pugi::node_pcdata && piece.type() != pugi::node_cdata) continue;
            const std::string_view value = piece.value();
            if (text.size() + value.size() > kFieldBytes) {
                Fail(Fill(Tr("{1}: a text longer than {2} bytes"),
                          {std::string(LocalName(element)), std::to_string(kFieldBytes)}));
                return {};
            }
            text += value;
        }
        if (FirstNonUtf8(text)) {
            Fail(Fill(Tr("{1}: the text is not UTF-8"), {std::string(LocalName(element))}));
            return {};
        }
        return std::string(Trimmed(text));
    }

    std::string TextOf(const pugi::xml_node& parent, std::string_view name) {
        const pugi::xml_node element = Child(parent, name);
        return element ? TextOf(element) : std::string();
    }

    // A value or quantity: a number the layout allows, never below zero.
    void Number(const pugi::xml_node& element, Decimal& to) {
        const std::string text = TextOf(element);
        const auto value = Decimal::Parse(text);
        if (!value) {
            Fail(Fill(Tr("{1} \"{2}\" is not a number"), {std::string(LocalName(element)), Quoted(text)}));
        } else if (*value < Decimal()) {
            Fail(Fill(Tr("line {1}: {2} \"{3}\" is negative, which no invoice holds"),
                      {std::to_string(LineAt(xml_, element.offset_debug())), std::string(LocalName(element)),
                       Quoted(text)}));
        } else {
            to = *value;
        }
    }

    // The leading digits of a code such as tpAmb (at most three).
    int Whole(const pugi::xml_node& element) {
        const std::string text = TextOf(element);
        int value = 0;
        for (const char c : std::string_view(text).substr(0, 3)) {
            if (!IsAsciiDigit(c)) break;
            value = value * 10 + (c - '0');
        }
        return value;
    }

    void Fail(std::string message) {
        if (failure.empty()) failure = std::move(message);
    }

    std::string failure;

  private:
    std::string_view xml_;  // the document, for the line of a finding
};

class NfeWalk : public NfeFields {
  public:
    using NfeFields::NfeFields;

    OrFailure<NfeDocument> Document(const pugi::xml_node& root) {
        const std::string_view name = LocalName(root);
        if (name == "procEventoNFe" || name == "evento") return Event(root, name);
        if (name != "nfeProc" && name != "NFe") return NfeDocument(OtherXml{std::string(name)});
        const pugi::xml_node nfe = name == "NFe" ? root : Child(root, "NFe");
        const std::string status = TextOf(Child(Child(root, "protNFe"), "infProt"), "cStat");
        Nfe invoice;
        Invoice(Child(nfe, "infNFe"), invoice);
        if (!failure.empty()) return Failure{failure};
        if (invoice.key.size() != 44 || !AllDigits(invoice.key))
            return Failure{Fill(Tr("the invoice's key \"{1}\" is not 44 digits"), {Quoted(invoice.key)})};
        if (invoice.date.size() < 7) return Failure{Tr("the invoice has no date of issue (dhEmi)")};
        invoice.authorised = status == "100" || status == "150";
        return NfeDocument(std::move(invoice));
    }

  private:
    // A cancellation event (tpEvento 110111) registered (cStat 135 or 155,
    // or an event file without its answer), or some other event.
    OrFailure<NfeDocument> Event(const pugi::xml_node& root, std::string_view name) {
        const pugi::xml_node event = name == "evento" ? root : Child(root, "evento");
        const pugi::xml_node information = Child(event, "infEvento");
        const std::string type = TextOf(information, "tpEvento");
        const std::string key = TextOf(information, "chNFe");
        const std::string status = TextOf(Child(Child(root, "retEvento"), "infEvento"), "cStat");
        if (!failure.empty()) return Failure{failure};
        if (type == "110111" && (status.empty() || status == "135" || status == "155"))
            return NfeDocument(NfeCancellation{key});
        return NfeDocument(OtherXml{std::string(name)});
    }

    void Invoice(const pugi::xml_node& information, Nfe& invoice) {
        std::string_view id = information.attribute("Id").value();
        if (id.starts_with("NFe")) id.remove_prefix(3);
        invoice.key = std::string(id);
        Identification(Child(information, "ide"), invoice);
        invoice.issuer = TextOf(Child(information, "emit"), "CNPJ");
        invoice.recipient = TextOf(Child(information, "dest"), "CNPJ");
        ForEachChild(information, [&](const pugi::xml_node& element, std::string_view name) {
            if (name != "det" || !failure.empty()) return;
            if (invoice.lines.size() >= kLinesMost)
                return Fail(Fill(Tr("more than {1} item lines"), {std::to_string(kLinesMost)}));
            Line(element, invoice.lines.emplace_back());
        });
    }

    void Identification(const pugi::xml_node& identification, Nfe& invoice) {
        ForEachChild(identification, [&](const pugi::xml_node& element, std::string_view name) {
            if (name == "nNF") invoice.number = TextOf(element);
            if (name == "tpAmb") invoice.environment = coefficient::EnvironmentOfCode(Whole(element));
            if (name == "finNFe") invoice.purpose = coefficient::PurposeOfCode(Whole(element));
            if (name == "idDest") invoice.destination = coefficient::DestinationOfCode(Whole(element));
            if (name == "dhEmi" || name == "dEmi") IssueDate(TextOf(element), invoice);
        });
    }

    static void IssueDate(std::string_view text, Nfe& invoice) {
        if (text.size() < 7 || !AllDigits(text.substr(0, 4)) || text[4] != '-' ||
            !AllDigits(text.substr(5, 2)))
            return;
        const int year = std::stoi(std::string(text.substr(0, 4)));
        const int month = std::stoi(std::string(text.substr(5, 2)));
        if (month < 1 || month > 12) return;
        invoice.date = std::string(text.substr(0, 10));
        invoice.month = coefficient::MonthOf(year, month);
    }

    void Line(const pugi::xml_node& item, NfeLine& line) {
        ForEachChild(Child(item, "prod"), [&](const pugi::xml_node& element, std::string_view name) {
            Product(element, name, line);
        });
        const pugi::xml_node taxes = Child(item, "imposto");
        if (const pugi::xml_node base = Child(Child(taxes, "II"), "vBC")) Number(base, line.import_base);
        // ICMS holds one group named for its tax situation (ICMS00, ICMSSN102...).
        ForEachChild(Child(taxes, "ICMS"), [&](const pugi::xml_node& group, std::string_view) {
            ForEachChild(group, [&](const pugi::xml_node& element, std::string_view name) {
                if (name == "orig") {
                    const std::string origin = TextOf(element);
                    if (origin.size() == 1 && IsAsciiDigit(origin[0])) line.origin = origin[0] - '0';
                }
                if (name == "vICMS") Number(element, line.values.icms);
                if (name == "vFCP") Number(element, line.values.fcp);
            });
        });
    }

    void Product(const pugi::xml_node& element, std::string_view name, NfeLine& line) {
        if (name == "cProd") line.code = TextOf(element);
        if (name == "xProd") line.description = TextOf(element);
        if (name == "NCM") line.ncm = TextOf(element);
        if (name == "cEAN") {
            std::string gtin = TextOf(element);
            if (IsDigitString(gtin)) line.gtin = std::move(gtin);
        }
        if (name == "CFOP") line.cfop = TextOf(element);
        if (name == "uCom") line.unit = TextOf(element);
        if (name == "qCom") Number(element, line.quantity);
        if (name == "vProd") Number(element, line.values.product);
        if (name == "vDesc") Number(element, line.values.discount);
        if (name == "vFrete") Number(element, line.values.freight);
        if (name == "vSeg") Number(element, line.values.insurance);
        if (name == "vOutro") Number(element, line.values.other);
    }
};

}  // namespace

OrFailure<NfeDocument> ReadNfe(std::string_view xml) {
    if (xml.size() > kNfeDocumentBytes)
        return Failure{Fill(Tr("larger than any NF-e ({1} MB)"), {std::to_string(kNfeDocumentBytes >> 20)})};
    if (HasReferenceToNul(xml)) return Failure{Tr("damaged XML: a character reference to NUL (&#0;)")};
    CountParserMemory();
    // Only the five entities of XML itself and character references are
    // replaced; a document type is read only to be refused, so no entity
    // of one is ever expanded or fetched.
    constexpr unsigned kParse = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_doctype;
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(xml.data(), xml.size(), kParse, pugi::encoding_utf8);
    if (parsed.status == pugi::status_out_of_memory)
        return Failure{Tr("too many elements for an NF-e: refused")};
    if (!parsed)
        return Failure{Fill(Tr("damaged XML at line {1}: {2}"),
                            {std::to_string(LineAt(xml, parsed.offset)), parsed.description()})};
    pugi::xml_node root;
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_doctype)
            return Failure{Tr("it has a document type declaration (DOCTYPE), which no NF-e has")};
        if (node.type() == pugi::node_element && !root) root = node;
    }
    if (!root) return Failure{Tr("damaged XML: no element")};
    NfeWalk walk(xml);
    return walk.Document(root);
}

}  // namespace corvella::cli
