// A command-line scripting host: it creates objects by ProgID and calls their members by name
// through IDispatch, one command per line, printing what it reads back.
//
//   new ctl PrentoloControl.Prentolo       create an object and name it
//   call ctl.AddSqlCommand "select 1"      call a method; arguments are "texts", numbers,
//                                          missing (an omitted optional argument) or a name
//   get ctl.Caption                        read a property
//   put ctl.RSCName "Shows"                write a property
//   advise ctl {IID}                       connect a sink for that event interface, which
//                                          prints each event with its arguments
//   resize ctl 0 0 320 200                 give the control its place, as a container does
//   release ctl                            drop the object
//
// Lines starting with # are comments. The exit code is the number of failed commands.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "WinNls.h"
#include "objbase.h"
#include "ocidl.h"

namespace {

// One word of a command line. text keeps the characters whatever the kind; number is set only for
// Number and stays 0 otherwise.
struct Token {
  enum Kind { Text, Number, Missing, Name } kind;
  std::string text;
  LONG number = 0;
};

// Walks the line once with i: a quote opens a text that may hold blanks, and other words run to
// the next space or tab. A closing quote ends its token even without a blank after it, so "a"b
// gives two tokens. Returns false if a text is still open at the end of the line.
bool Tokenize(const std::string& line, std::vector<Token>* tokens) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    Token token{Token::Name, ""};
    if (line[i] == '"') {
      token.kind = Token::Text;
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        token.text += line[i];
      }
      if (i >= line.size()) return false;
      ++i;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') token.text += line[i++];
      char* end = nullptr;
      LONG number = static_cast<LONG>(std::strtol(token.text.c_str(), &end, 10));
      // The word is a Number only if strtol used it up: 12 and -5 qualify, while 12a stops at the
      // a and stays a Name.
      if (!token.text.empty() && *end == '\0') {
        token.kind = Token::Number;
        token.number = number;
      } else if (token.text == "missing") {
        token.kind = Token::Missing;
      }
    }
    tokens->push_back(token);
  }
  return true;
}

std::string Describe(const VARIANT& value) {
  if (value.vt == VT_EMPTY) return "(empty)";
  if (value.vt == VT_NULL) return "(null)";
  // Objects are caught before the conversion below, which would ask an IDispatch for its default
  // property. Both pointer types share one place in the union, so punkVal serves for either.
  if (value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) return value.punkVal ? "(object)" : "(nothing)";
  VARIANT text;
  VariantInit(&text);
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return "(value)";
  std::string result = winlayer::Utf16ToUtf8(text.bstrVal ? text.bstrVal : u"", SysStringLen(text.bstrVal));
  VariantClear(&text);
  return result;
}

// Prints the events of IPrentoloEvents (or any dispinterface) by dispatch identifier.
class PrintingSink final : public IDispatch {
 public:
  explicit PrintingSink(std::string name) : name_(std::move(name)) {}
  // Answers with the IDispatch pointer whatever id is asked for, as the event interface's id comes
  // from the script at run time. A dispinterface is called through Invoke, so this one vtable is
  // enough.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    std::cout << name_ << " event " << dispid;
    // COM passes arguments last to first, so counting down prints them in declared order: for an
    // event (a, b) i = 2 reads rgvarg[1], which is a, then i = 1 reads b. Testing i > 0 and
    // indexing with i - 1 keeps the unsigned counter from wrapping.
    for (UINT i = params ? params->cArgs : 0; i > 0; --i) {
      VARIANT value;
      VariantInit(&value);
      VariantCopyInd(&value, &params->rgvarg[i - 1]);
      std::cout << " " << Describe(value);
      VariantClear(&value);
    }
    std::cout << "\n";
    return S_OK;
  }

 private:
  std::string name_;
  // Starts at 1 for the creator's own reference, which Advise gives up once the connection point
  // has had its chance to take one.
  ULONG refs_ = 1;
};

// Keeps the script's objects by name and runs one line at a time. objects_ owns one reference for
// each entry, and Find lends the pointer without adding another.
class Host {
 public:
  ~Host() {
    for (auto& [name, object] : objects_) object->Release();
  }

  bool Run(const std::string& line) {
    std::vector<Token> tokens;
    if (!Tokenize(line, &tokens)) return Fail("unterminated text");
    // A quoted token can be empty; text[0] is then the terminating null, so the test stays
    // defined.
    if (tokens.empty() || tokens[0].text[0] == '#') return true;
    const std::string& command = tokens[0].text;
    // The token count is part of the match: "new ctl" has two tokens, not three, and so falls
    // through to the unknown command error.
    if (command == "new" && tokens.size() == 3) return New(tokens[1].text, tokens[2].text);
    if (command == "release" && tokens.size() == 2) return ReleaseObject(tokens[1].text);
    if (command == "advise" && tokens.size() == 3) return Advise(tokens[1].text, tokens[2].text);
    if (command == "resize" && tokens.size() == 6) return Resize(tokens);
    if ((command == "call" || command == "get" || command == "put") && tokens.size() >= 2) return Invoke(tokens);
    return Fail("unknown command");
  }

 private:
  // Returns false so that callers can print the reason and fail in one statement. An hr of 0
  // leaves the code out; otherwise it is shown as in 0x80004001, ten characters that fit the
  // buffer with their null.
  bool Fail(const std::string& why, HRESULT hr = S_OK) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    std::cout << "error: " << why << (hr ? std::string(" ") + code : "") << "\n";
    return false;
  }

  IDispatch* Find(const std::string& name) {
    auto found = objects_.find(name);
    return found == objects_.end() ? nullptr : found->second;
  }

  bool New(const std::string& name, const std::string& progId) {
    std::u16string wide = winlayer::Utf8ToUtf16(progId);
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(wide.c_str(), &clsid);
    if (FAILED(hr)) return Fail("no class " + progId, hr);
    IDispatch* object = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&object));
    if (FAILED(hr)) return Fail("cannot create " + progId, hr);
    // The old object under this name is released only after the new one exists, so a failed
    // creation leaves the name as it was. The map then takes over the reference from
    // CoCreateInstance.
    if (IDispatch* old = Find(name)) old->Release();
    objects_[name] = object;
    std::cout << "created " << name << "\n";
    return true;
  }

  bool ReleaseObject(const std::string& name) {
    IDispatch* object = Find(name);
    if (!object) return Fail("no object " + name);
    object->Release();
    objects_.erase(name);
    return true;
  }

  bool Advise(const std::string& name, const std::string& eventIid) {
    IDispatch* object = Find(name);
    if (!object) return Fail("no object " + name);
    IID events;
    std::u16string wide = winlayer::Utf8ToUtf16(eventIid);
    if (FAILED(IIDFromString(wide.c_str(), &events))) return Fail("not an interface identifier: " + eventIid);
    IConnectionPointContainer* container = nullptr;
    HRESULT hr = object->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
    if (FAILED(hr)) return Fail("no events", hr);
    IConnectionPoint* point = nullptr;
    hr = container->FindConnectionPoint(events, &point);
    container->Release();
    if (FAILED(hr)) return Fail("no connection point", hr);
    auto* sink = new PrintingSink(name);
    DWORD cookie = 0;
    hr = point->Advise(sink, &cookie);
    // Drops the creator's reference before hr is tested, so both outcomes are covered: a
    // connection point that accepted the sink holds its own reference, and after a refusal the
    // sink deletes itself here.
    sink->Release();
    point->Release();
    if (FAILED(hr)) return Fail("advise failed", hr);
    std::cout << "advised " << name << "\n";
    return true;
  }

  bool Resize(const std::vector<Token>& tokens) {
    IDispatch* object = Find(tokens[1].text);
    if (!object) return Fail("no object " + tokens[1].text);
    IOleInPlaceObject* inPlace = nullptr;
    HRESULT hr = object->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace));
    if (FAILED(hr)) return Fail("not a control", hr);
    // The command gives left, top, width and height, but a RECT holds edges: 10 20 320 200 becomes
    // {10, 20, 330, 220}. The same rectangle serves as the clip, so nothing is cut off.
    RECT place = {tokens[2].number, tokens[3].number, tokens[2].number + tokens[4].number,
                  tokens[3].number + tokens[5].number};
    hr = inPlace->SetObjectRects(&place, &place);
    inPlace->Release();
    return SUCCEEDED(hr) || Fail("resize failed", hr);
  }

  // Fills value so that it owns what it holds, a newly allocated BSTR or an added object
  // reference; the caller must therefore end it with VariantClear. Returns false only when a Name
  // matches no object, and value is then still empty.
  bool MakeArgument(const Token& token, VARIANT* value) {
    VariantInit(value);
    switch (token.kind) {
      case Token::Text: {
        std::u16string wide = winlayer::Utf8ToUtf16(token.text);
        value->vt = VT_BSTR;
        value->bstrVal = SysAllocStringLen(wide.c_str(), static_cast<UINT>(wide.size()));
        return true;
      }
      case Token::Number:
        value->vt = VT_I4;
        value->lVal = token.number;
        return true;
      case Token::Missing:
        value->vt = VT_ERROR;
        value->scode = DISP_E_PARAMNOTFOUND;
        return true;
      case Token::Name: {
        IDispatch* object = Find(token.text);
        if (!object) return false;
        object->AddRef();
        value->vt = VT_DISPATCH;
        value->pdispVal = object;
        return true;
      }
    }
    return false;
  }

  bool Invoke(const std::vector<Token>& tokens) {
    const std::string& command = tokens[0].text;
    const std::string& target = tokens[1].text;
    size_t dot = target.find('.');
    if (dot == std::string::npos) return Fail("expected object.member");
    IDispatch* object = Find(target.substr(0, dot));
    if (!object) return Fail("no object " + target.substr(0, dot));
    std::u16string member = winlayer::Utf8ToUtf16(target.substr(dot + 1));
    LPOLESTR names[] = {member.data()};
    DISPID dispid = DISPID_UNKNOWN;
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispid);
    if (FAILED(hr)) return Fail("no member " + target, hr);

    std::vector<VARIANT> args;
    // Builds the arguments last to first, the order DISPPARAMS expects. For call ctl.M a b there
    // are four tokens: i = 4 pushes b, i = 3 pushes a, and the loop stops before the target.
    for (size_t i = tokens.size(); i > 2; --i) {
      VARIANT value;
      if (!MakeArgument(tokens[i - 1], &value)) return Fail("no object " + tokens[i - 1].text);
      args.push_back(value);
    }
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {args.empty() ? nullptr : args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    WORD flags = DISPATCH_METHOD;
    if (command == "get") flags = DISPATCH_PROPERTYGET;
    if (command == "put") {
      flags = DISPATCH_PROPERTYPUT;
      // A property put must mark the new value as the named argument DISPID_PROPERTYPUT. Named
      // arguments come first in rgvarg, and the reversed order puts the last word of the line
      // there. named has to stay alive until Invoke returns.
      params.rgdispidNamedArgs = &named;
      params.cNamedArgs = 1;
    }
    VARIANT result;
    VariantInit(&result);
    UINT argErr = 0;
    hr = object->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &result, nullptr, &argErr);
    for (auto& value : args) VariantClear(&value);
    if (FAILED(hr)) return Fail(command + " " + target + " failed", hr);
    if (command == "get" || result.vt != VT_EMPTY) std::cout << target << " = " << Describe(result) << "\n";
    else std::cout << "ok " << target << "\n";
    VariantClear(&result);
    return true;
  }

  std::map<std::string, IDispatch*> objects_;
};

}  // namespace

int main(int argc, char** argv) {
  std::ifstream file;
  if (argc > 1) {
    file.open(argv[1]);
    if (!file) {
      std::cerr << "cannot read " << argv[1] << "\n";
      return 255;
    }
  }
  std::istream& in = argc > 1 ? static_cast<std::istream&>(file) : std::cin;
  CoInitialize(nullptr);
  int failures = 0;
  {
    // The inner scope makes ~Host release the remaining objects before CoUninitialize, after which
    // COM objects may no longer be used.
    Host host;
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!host.Run(line)) ++failures;
    }
  }
  CoUninitialize();
  // Capped because a POSIX exit status keeps only eight bits: 256 failures would otherwise read as
  // 0, a success.
  return failures > 255 ? 255 : failures;
}
