#include "input/workbook/xml_stream.h"

#include <expat.h>

#include <cstring>

#include "text/translation.h"

namespace corvella::cli {

namespace {

// With namespace processing, expat names an element "uri\x01local".
constexpr char kSeparator = '\x01';

std::string_view LocalName(const char* name) {
    const char* separator = std::strrchr(name, kSeparator);
    return separator != nullptr ? separator + 1 : name;
}

XML_Parser Parser(void* parser) { return static_cast<XML_Parser>(parser); }

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    static_cast<XmlHandler*>(data)->Start(LocalName(name), attributes);
}

void XMLCALL OnEnd(void* data, const XML_Char* name) { static_cast<XmlHandler*>(data)->End(LocalName(name)); }

void XMLCALL OnText(void* data, const XML_Char* text, int length) {
    static_cast<XmlHandler*>(data)->Text(std::string_view(text, static_cast<std::size_t>(length)));
}

}  // namespace

const char* Attribute(const char** attributes, std::string_view name) {
    for (const char** at = attributes; at != nullptr && *at != nullptr; at += 2) {
        if (LocalName(*at) == name) return at[1];
    }
    return nullptr;
}

const char* Attribute(const char** attributes, std::string_view namespace_uri, std::string_view name) {
    for (const char** at = attributes; at != nullptr && *at != nullptr; at += 2) {
        const std::string_view qualified = *at;
        if (qualified.size() == namespace_uri.size() + 1 + name.size() &&
            qualified.starts_with(namespace_uri) && qualified[namespace_uri.size()] == kSeparator &&
            qualified.ends_with(name))
            return at[1];
    }
    return nullptr;
}

XmlStream::XmlStream(XmlHandler& handler)
    : parser_(XML_ParserCreateNS("UTF-8", kSeparator)), handler_(handler) {
    XML_SetUserData(Parser(parser_), &handler_);
    XML_SetElementHandler(Parser(parser_), OnStart, OnEnd);
    XML_SetCharacterDataHandler(Parser(parser_), OnText);
}

XmlStream::~XmlStream() { XML_ParserFree(Parser(parser_)); }

OrFailure<bool> XmlStream::Feed(std::string_view piece, bool last) {
    const XML_Status status =
        XML_Parse(Parser(parser_), piece.data(), static_cast<int>(piece.size()), last ? XML_TRUE : XML_FALSE);
    if (!handler_.failure.empty()) return Failure{handler_.failure};
    if (status != XML_STATUS_OK) {
        if (XML_GetErrorCode(Parser(parser_)) == XML_ERROR_ABORTED) return Failure{handler_.failure};
        return Failure{Fill(Tr("damaged XML at line {1}: {2}"),
                            {std::to_string(XML_GetCurrentLineNumber(Parser(parser_))),
                             XML_ErrorString(XML_GetErrorCode(Parser(parser_)))})};
    }
    return true;
}

}  // namespace corvella::cli
