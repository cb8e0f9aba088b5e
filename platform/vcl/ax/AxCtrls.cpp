/*
 * Wraps a windowed control as a COM object and makes such objects through a class factory.
 * CreateInstance calls the stored createObject_, which builds the object and runs Initialize; that
 * asks the factory back for the windowed control and for the event interface. The object then
 * answers the host's calls for its window, its bounds and its event connection point. Registration
 * adds the control keys to those the base factory writes.
 */
#include "AxCtrls.hpp"

namespace vcl {

TActiveXControlBase::TActiveXControlBase(TActiveXControlFactory& factory) : factory_(factory) {
  // The destructor takes this count back, also for an object that Make releases because Initialize
  // threw.
  factory_.Server().CountObject(true);
}

TActiveXControlBase::~TActiveXControlBase() {
  delete events_;
  delete control_;
  factory_.Server().CountObject(false);
}

void TActiveXControlBase::Initialize() {
  control_ = factory_.MakeControl();
  // Without a default source interface events_ stays null, and FindConnectionPoint then answers
  // CONNECT_E_NOCONNECTION.
  if (const winlayer::DispInterfaceInfo* events = factory_.EventInterface()) {
    events_ = new winlayer::ConnectionPoint(static_cast<IConnectionPointContainer*>(this), events->iid, true,
                                            [this](IUnknown* sink) { EventSinkChanged(sink); });
  }
  // Runs last so that an override can already use the wrapped control.
  InitializeControl();
}

// TActiveXControl::QueryInterface comes here after its own interfaces did not match, and has
// already refused a null object pointer.
HRESULT TActiveXControlBase::QueryBaseInterface(REFIID riid, void** object) {
  if (riid == IID_IConnectionPointContainer) {
    *object = static_cast<IConnectionPointContainer*>(this);
  } else if (riid == IID_IOleInPlaceObject) {
    *object = static_cast<IOleInPlaceObject*>(this);
  } else if (riid == IID_IOleWindow) {
    *object = static_cast<IOleWindow*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Both bases derive from IUnknown, so a direct cast would be ambiguous; the virtual call reaches
  // the one counter in TActiveXControl.
  static_cast<IUnknown*>(static_cast<IConnectionPointContainer*>(this))->AddRef();
  return S_OK;
}

HRESULT TActiveXControlBase::EnumConnectionPoints(IEnumConnectionPoints** enumerator) {
  if (enumerator) *enumerator = nullptr;
  return E_NOTIMPL;
}

HRESULT TActiveXControlBase::FindConnectionPoint(REFIID riid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  if (!events_ || riid != events_->Iid()) return CONNECT_E_NOCONNECTION;
  *point = events_;
  // The caller receives a reference of its own and has to release it.
  events_->AddRef();
  return S_OK;
}

HRESULT TActiveXControlBase::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = control_ ? control_->Handle() : nullptr;
  return *window ? S_OK : E_FAIL;
}

HRESULT TActiveXControlBase::SetObjectRects(LPCRECT position, LPCRECT) {
  if (!position) return E_POINTER;
  if (!control_) return E_UNEXPECTED;
  return SafeCall([&] {
    // A RECT holds edges while SetBounds takes a size: left 10, top 20, right 110, bottom 70
    // becomes 10, 20, 100, 50. The clip rectangle is ignored.
    control_->SetBounds(position->left, position->top, position->right - position->left,
                        position->bottom - position->top);
  });
}

TActiveXControlFactory::TActiveXControlFactory(TComServer& server, CreateObject createObject,
                                               CreateControl createControl, REFCLSID clsid, int toolboxBitmapId,
                                               const std::string& licenseString, int miscStatus,
                                               TThreadingModel threadingModel)
    : TComObjectFactory(server, clsid, threadingModel),
      createObject_(createObject),
      createControl_(createControl),
      toolboxBitmapId_(toolboxBitmapId),
      licenseString_(licenseString),
      miscStatus_(miscStatus) {}

const winlayer::DispInterfaceInfo& TActiveXControlFactory::Interface() const {
  // Static because a reference to it is returned; it stands in for a class that the type library
  // lacks or that has no default interface.
  static const winlayer::DispInterfaceInfo kEmpty = {GUID_NULL, "", "", false, 0, 0, {}};
  const TCoClassInfo* coClass = CoClass();
  return coClass && coClass->defaultInterface ? *coClass->defaultInterface : kEmpty;
}

const winlayer::DispInterfaceInfo* TActiveXControlFactory::EventInterface() const {
  const TCoClassInfo* coClass = CoClass();
  return coClass ? coClass->defaultSource : nullptr;
}

HRESULT TActiveXControlFactory::CreateInstance(IUnknown* outer, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  TActiveXControlBase* control = nullptr;
  HRESULT hr = SafeCall([&] { control = createObject_(*this); });
  // A null object without an error is reported as E_OUTOFMEMORY, so success never comes with no
  // object.
  if (FAILED(hr) || !control) return FAILED(hr) ? hr : E_OUTOFMEMORY;
  auto* unknown = static_cast<IUnknown*>(static_cast<IConnectionPointContainer*>(control));
  hr = unknown->QueryInterface(riid, object);
  // A new object starts with one reference. A successful QueryInterface makes it two and this
  // leaves the caller's one; after a failed one this drops the count to zero and deletes the
  // object.
  unknown->Release();
  return hr;
}

bool TActiveXControlFactory::UpdateRegistry(bool registerServer) {
  if (!TComObjectFactory::UpdateRegistry(registerServer)) return false;
  // Nothing more to remove: the base has deleted the class key with everything below it.
  if (!registerServer) return true;
  std::string classKey = "CLSID\\" + winlayer::GuidToString(clsid_);
  // MiscStatus holds the default for all drawing aspects, its subkey 1 the value for the content
  // aspect. The bitmap is given as file, comma, resource id.
  return CreateRegKey(classKey + "\\Control", "", "") && CreateRegKey(classKey + "\\MiscStatus", "", "0") &&
         CreateRegKey(classKey + "\\MiscStatus\\1", "", std::to_string(miscStatus_)) &&
         CreateRegKey(classKey + "\\ToolboxBitmap32", "",
                      server_.ServerFileName() + "," + std::to_string(toolboxBitmapId_));
}

}  // namespace vcl
