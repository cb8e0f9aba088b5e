// The dispatch objects the grid hands out: cells, document items and the selection object.
// Each holds the grid's state weakly: once the control is gone, or the cells or items it
// stood for were made anew, its calls answer empty results instead of touching freed data.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "GridModel.h"
#include "oaidl.h"

namespace latticor {

// The grid's data with the hook that tells the control to repaint.
struct GridState {
  GridModel model;
  std::function<void()> changed;
  void Changed() {
    if (changed) changed();
  }
};

// Objects alive in the library, for DllCanUnloadNow.
std::atomic<long>& LiveObjects();

// IDispatch by dispatch number only (no type information, no names).
class DispatchObject : public IDispatch {
 public:
  DispatchObject();
  virtual ~DispatchObject();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  // Never lets an exception out: whatever the arguments, the caller gets an HRESULT.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) override;

 protected:
  virtual HRESULT InvokeMember(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) = 0;

 private:
  std::atomic<ULONG> refs_{1};
};

IDispatch* NewCellObject(const std::shared_ptr<GridState>& state, long row, long column);
IDispatch* NewItemObject(const std::shared_ptr<GridState>& state, long index);
IDispatch* NewSelectionObject(const std::shared_ptr<GridState>& state);

}  // namespace latticor
