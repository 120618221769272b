/*
 * Turns expat's callbacks into calls on an XmlHandler. Each Feed runs the parser over one piece,
 * and during that call OnStart, OnEnd and OnText reach the handler through the State set as user
 * data. The handler's failure string is the shared stop signal: a callback that finds it set, or
 * sets it, stops the parser, and Feed then returns that text. The Attribute and AppendText helpers
 * are for handlers to use inside those callbacks.
 */
#include "input/workbook/xml_stream.h"

#include <expat.h>

#include <cstring>

#include "language/translation.h"
#include "text/input_limits.h"

namespace corvella::cli {

namespace {

// With namespace processing, expat names an element "uri\x01local".
constexpr char kSeparator = '\x01';

// "urn:a\x01row" gives "row"; a name in no namespace has no separator and comes back whole.
std::string_view LocalName(const char* name) {
    const char* separator = std::strrchr(name, kSeparator);
    return separator != nullptr ? separator + 1 : name;
}

XML_Parser Parser(void* parser) { return static_cast<XML_Parser>(parser); }

}  // namespace

// What the callbacks see: the handler, the parser to stop, and the depth.
struct XmlStream::State {
    XmlHandler& handler;
    XML_Parser parser = nullptr;
    std::size_t depth = 0;

    // A handler's own failure (a refused cell) stops the parse at once.
    void StopOnFailure() {
        if (!handler.failure.empty()) XML_StopParser(parser, XML_FALSE);
    }
};

namespace {

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& state = *static_cast<XmlStream::State*>(data);
    // The depth is counted even for a refused element. One at exactly kXmlDepth still passes; the
    // next level sets the failure and never reaches Start.
    if (++state.depth > limits::kXmlDepth) {
        state.handler.failure =
            Fill(Tr("elements nest more than {1} deep: refused"), {std::to_string(limits::kXmlDepth)});
    } else {
        state.handler.Start(LocalName(name), attributes);
    }
    state.StopOnFailure();
}

void XMLCALL OnEnd(void* data, const XML_Char* name) {
    auto& state = *static_cast<XmlStream::State*>(data);
    --state.depth;
    state.handler.End(LocalName(name));
    state.StopOnFailure();
}

// expat may split one run of text over several calls, and text has no closing NUL, so length is
// its only bound.
void XMLCALL OnText(void* data, const XML_Char* text, int length) {
    auto& state = *static_cast<XmlStream::State*>(data);
    state.handler.Text(std::string_view(text, static_cast<std::size_t>(length)));
    state.StopOnFailure();
}

// No workbook part has a document type declaration; its entities are the
// way to make a few bytes expand without end, so none is read.
void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto& state = *static_cast<XmlStream::State*>(data);
    state.handler.failure = Tr("it has a document type declaration (DOCTYPE), which workbooks never have");
    XML_StopParser(state.parser, XML_FALSE);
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
        // The size test comes first: it keeps the separator's index in range and leaves no gap or
        // overlap between the parts. A URI of 5 bytes and a name of 2 need exactly 8.
        if (qualified.size() == namespace_uri.size() + 1 + name.size() &&
            qualified.starts_with(namespace_uri) && qualified[namespace_uri.size()] == kSeparator &&
            qualified.ends_with(name))
            return at[1];
    }
    return nullptr;
}

bool AppendText(std::string& to, std::string_view text, std::size_t limit) {
    // Testing text alone first keeps limit - text.size() from wrapping. With limit 10 and 7 bytes
    // held, 3 more fit (7 > 7 is false) and 4 are refused (7 > 6).
    if (text.size() > limit || to.size() > limit - text.size()) return false;
    to += text;
    return true;
}

std::string TextTooLong(std::size_t limit) {
    return Fill(Tr("a cell's text is longer than {1} bytes: refused"), {std::to_string(limit)});
}

XmlStream::XmlStream(XmlHandler& handler)
    : parser_(XML_ParserCreateNS("UTF-8", kSeparator)), state_(new State{handler}) {
    state_->parser = Parser(parser_);
    XML_SetUserData(Parser(parser_), state_.get());
    XML_SetElementHandler(Parser(parser_), OnStart, OnEnd);
    XML_SetCharacterDataHandler(Parser(parser_), OnText);
    XML_SetStartDoctypeDeclHandler(Parser(parser_), OnDoctype);
}

// The body runs before the members are destroyed, so the parser goes while the State it points to
// still exists.
XmlStream::~XmlStream() { XML_ParserFree(Parser(parser_)); }

OrFailure<bool> XmlStream::Feed(std::string_view piece, bool last) {
    XmlHandler& handler = state_->handler;
    if (!handler.failure.empty()) return Failure{handler.failure};
    const XML_Status status =
        XML_Parse(Parser(parser_), piece.data(), static_cast<int>(piece.size()), last ? XML_TRUE : XML_FALSE);
    // Checked before status, because a stopped parse also returns an error and would otherwise be
    // reported as damaged XML.
    if (!handler.failure.empty()) return Failure{handler.failure};
    if (status != XML_STATUS_OK) {
        return Failure{Fill(Tr("damaged XML at line {1}: {2}"),
                            {std::to_string(XML_GetCurrentLineNumber(Parser(parser_))),
                             XML_ErrorString(XML_GetErrorCode(Parser(parser_)))})};
    }
    return true;
}

}  // namespace corvella::cli
