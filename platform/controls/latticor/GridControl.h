// The Latticor control object: the grid's dispatch interface, its events through a connection
// point, in-place activation into a window of the host, painting and mouse selection.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GridObjects.h"
#include "GridPainter.h"
#include "oleidl.h"

namespace latticor {

class EventPoint;

// Five interface bases bring five IUnknown parts, so a plain conversion to IUnknown* is ambiguous
// and does not compile; go through one base, and the same one each time, because COM compares
// objects by that pointer.
class GridControl final : public IDispatch,
                          public IConnectionPointContainer,
                          public IOleObject,
                          public IOleInPlaceObject,
                          public IProvideClassInfo2 {
 public:
  GridControl();
  // A copy would carry the same window handle and raw pointers, leaving two objects in charge of
  // what one holds.
  GridControl(const GridControl&) = delete;
  GridControl& operator=(const GridControl&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IDispatch: the members are reached by number only.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  // COM passes the arguments in params back to front: with three of them, rgvarg[0] is the third
  // and rgvarg[2] the first.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) override;

  // IConnectionPointContainer
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** enumerator) override;
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** point) override;

  // IOleObject
  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override;
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override;
  HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close(DWORD saveOption) override;
  HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG msg, IOleClientSite* activeSite, LONG index, HWND parent,
                                   LPCRECT rect) override;
  // With no verbs to list, a host has to know the number it gives to DoVerb.
  HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override { return OLEOBJ_E_NOVERBS; }
  HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* clsid) override;
  HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
  // Accepts the size without keeping it, and GetExtent will not give it back.
  HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD aspect, DWORD* status) override;
  HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IOleInPlaceObject
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override;
  HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT clip) override;
  HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }

  // IProvideClassInfo2
  HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* guid) override;

  // Static because Windows calls it with a window handle and no object; the control has to be
  // found from that handle before a member can run.
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  // Private, so the control can neither live on the stack nor be deleted from outside; its life
  // has to end in its own code, through the reference count.
  ~GridControl();

  HRESULT InvokeGrid(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnPaint();
  void OnButtonDown(long x, long y, WPARAM keys);
  void OnMouseMove(long x, long y);
  void OnButtonUp(long x, long y);
  void OnWheel(int delta, WPARAM keys);
  bool CellAtPoint(long x, long y, long* row, long* column) const;
  void ClampScroll();
  void Invalidate();
  bool Print(const std::string& options);
  void FireEvent(DISPID id, IDispatch* argument);
  void DestroyControlWindow();

  // Starts at one: whoever creates the object already holds a reference and has to release it.
  // Being atomic protects the count alone, not the other fields.
  std::atomic<ULONG> refs_{1};
  std::shared_ptr<GridState> state_;
  EventPoint* events_;
  // A raw interface pointer counts nothing by itself, so an AddRef kept here needs its own Release
  // when the site changes.
  IOleClientSite* site_ = nullptr;
  HWND window_ = nullptr;
  bool invalidPending_ = false;
  ImageCache images_;
  long scrollX_ = 0;
  long scrollY_ = 0;
  // Mouse gesture in progress.
  bool selecting_ = false;
  // The model numbers cells from one, so zero names no cell.
  long anchorRow_ = 0;
  long anchorColumn_ = 0;
  // Minus one matches what GridModel::ItemFromPoint gives for no hit; zero would be the first
  // item.
  long pressedItem_ = -1;
  std::vector<std::string> printedPages_;
};

// The interface comes back untyped, so riid has to match the pointer type behind object.
HRESULT CreateGridControl(REFIID riid, void** object);

}  // namespace latticor
