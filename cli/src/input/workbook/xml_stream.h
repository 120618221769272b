// A workbook's XML read as a stream of events with expat, fed piece by
// piece: elements by their local name (the namespace prefix dropped, as
// generators choose their own), their attributes the same way, and text.
// Nothing of the document is kept but what the handler keeps.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/or_failure.h"

namespace corvella::cli {

class XmlHandler {
  public:
    virtual ~XmlHandler() = default;
    // attributes: name, value, name, value, ..., nullptr (local names).
    virtual void Start(std::string_view element, const char** attributes) = 0;
    virtual void End(std::string_view element) = 0;
    virtual void Text(std::string_view text) = 0;
    // A failure of the handler's own (a refused cell) stops the parse.
    std::string failure;
};

// The value of a local attribute name in an expat attribute list (the
// first, whatever its namespace).
const char* Attribute(const char** attributes, std::string_view name);
// The value of the attribute of that namespace and local name.
const char* Attribute(const char** attributes, std::string_view namespace_uri, std::string_view name);

// Appends text unless that makes `to` longer than limit bytes (false then,
// `to` unchanged): what a handler keeps of an element's text is bounded.
bool AppendText(std::string& to, std::string_view text, std::size_t limit);
// The failure for a cell's text past the limit.
std::string TextTooLong(std::size_t limit);

class XmlStream {
  public:
    explicit XmlStream(XmlHandler& handler);
    ~XmlStream();
    XmlStream(const XmlStream&) = delete;
    XmlStream& operator=(const XmlStream&) = delete;

    // Parses the next piece (at most 2 GB: the archive hands over 64 KB at
    // a time); last says it is the end of the document.
    // Fails with what expat found (and where), with the handler's failure
    // (the parse stops at once), for elements nested past the limit, or for
    // a document type declaration (whose entities could expand without end).
    OrFailure<bool> Feed(std::string_view piece, bool last);

    struct State;

  private:
    void* parser_;
    std::unique_ptr<State> state_;
};

}  // namespace corvella::cli
