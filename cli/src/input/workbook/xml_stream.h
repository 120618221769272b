// A workbook's XML read as a stream of events with expat, fed piece by
// piece: elements by their local name (the namespace prefix dropped, as
// generators choose their own), their attributes the same way, and text.
// Nothing of the document is kept but what the handler keeps.
#pragma once

#include <string>
#include <string_view>

#include "text/or_failure.h"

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

class XmlStream {
  public:
    explicit XmlStream(XmlHandler& handler);
    ~XmlStream();
    XmlStream(const XmlStream&) = delete;
    XmlStream& operator=(const XmlStream&) = delete;

    // Parses the next piece (at most 2 GB: the archive hands over 64 KB at
    // a time); last says it is the end of the document.
    // Fails with what expat found (and where) or with the handler's failure.
    OrFailure<bool> Feed(std::string_view piece, bool last);

  private:
    void* parser_;
    XmlHandler& handler_;
};

}  // namespace corvella::cli
