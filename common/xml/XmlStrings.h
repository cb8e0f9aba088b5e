// Text conversion of the XML document classes: narrow strings are in the thread's ANSI code page.
#pragma once

#include <string>

#include "msxml2.h"
#include "oleauto.h"

// A new BSTR (the caller frees it); null for a null input or when the conversion fails.
BSTR AnsiToBstr(const char* text);
// The whole BSTR, embedded NULs included, in the ANSI code page; empty for a null BSTR.
std::string BstrToAnsi(BSTR text);

// Runs a DOM text getter (get_text, get_nodeName, ...) and converts its result; false, with out
// untouched, when the call fails or gives nothing.
typedef HRESULT (STDMETHODCALLTYPE IXMLDOMNode::*DomTextGetter)(BSTR*);
bool ReadDomText(IXMLDOMNode* node, DomTextGetter getter, std::string* out);
