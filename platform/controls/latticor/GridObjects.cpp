/*
 * Serves dispatch calls on a grid's cells, its items and its selection. A factory function at the
 * end makes each object with one reference, which the caller must release. A call enters at
 * Invoke, which turns exceptions into an HRESULT, and goes on to the InvokeMember of the concrete
 * class. That locks the weakly held grid state, checks that the target still exists, and reads or
 * writes the model by dispatch number. Writes that change what is painted end in Changed, the
 * repaint hook.
 */
#include "GridObjects.h"

#include <new>

#include "DispatchArgs.h"

namespace latticor {

// The function-local static is made on first use, so the count is ready even if an object is
// constructed during static initialisation.
std::atomic<long>& LiveObjects() {
  static std::atomic<long> count{0};
  return count;
}

DispatchObject::DispatchObject() { ++LiveObjects(); }
DispatchObject::~DispatchObject() { --LiveObjects(); }

// Only the two base interfaces are answered. Success adds a reference for the caller, and failure
// clears the out pointer, as COM requires.
HRESULT STDMETHODCALLTYPE DispatchObject::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDispatch) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE DispatchObject::AddRef() { return ++refs_; }

// The new count is kept in a local because no member may be read after the delete. The virtual
// destructor lets this base-class delete run the concrete class's cleanup too.
ULONG STDMETHODCALLTYPE DispatchObject::Release() {
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT STDMETHODCALLTYPE DispatchObject::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DispatchObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

// Every requested id is set to DISPID_UNKNOWN before failing, so a caller that reads the array
// finds no stale numbers. Callers must already know the dispatch numbers.
HRESULT STDMETHODCALLTYPE DispatchObject::GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) {
  for (UINT i = 0; ids && i < count; ++i) ids[i] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

// Text copies in the members can throw, for example std::bad_alloc, and a C++ exception must not
// cross the COM boundary. The EXCEPINFO is left unfilled, so the HRESULT is all the caller learns.
HRESULT STDMETHODCALLTYPE DispatchObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                                 VARIANT* result, EXCEPINFO*, UINT*) {
  try {
    return InvokeMember(id, flags, params, result);
  } catch (...) {
    return DISP_E_EXCEPTION;
  }
}

namespace {

// Properties of a cell that hold a number, by dispatch number.
long* CellNumber(Cell& cell, DISPID id) {
  switch (id) {
    case 8: return &cell.colour;
    case 24: return &cell.align;
    case 32: return &cell.border[kLeft];
    case 34: return &cell.border[kTop];
    case 35: return &cell.border[kRight];
    case 36: return &cell.border[kBottom];
    case 37: return &cell.rowLineColour;
    case 38: return &cell.columnLineColour;
    case 40: return &cell.margin[kLeft];
    case 41: return &cell.margin[kTop];
    case 42: return &cell.margin[kRight];
    case 43: return &cell.margin[kBottom];
    default: return nullptr;
  }
}

// The text counterpart of CellNumber, with the same null result and the same short lifetime of the
// pointer.
std::string* CellText(Cell& cell, DISPID id) {
  switch (id) {
    case 5: return &cell.caption;
    case 10: return &cell.style;
    case 13: return &cell.text;
    default: return nullptr;
  }
}

// Stands for a position in one generation of cells, not for a Cell in memory. The cell is looked
// up again on every call, so a vector of cells that was replaced is never reached through an old
// pointer.
class CellObject final : public DispatchObject {
 public:
  CellObject(const std::shared_ptr<GridState>& state, long row, long column)
      : state_(state), generation_(state->model.CellGeneration()), row_(row), column_(column) {}

 protected:
  HRESULT InvokeMember(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) override {
    // The lock keeps the state alive for the whole call, even if the Changed hook drops the
    // control's own reference.
    std::shared_ptr<GridState> state = state_.lock();
    // A cell of a grid that is gone, or was made anew, has nothing left to answer.
    Cell* cell = state && state->model.CellGeneration() == generation_ ? state->model.CellAt(row_, column_) : nullptr;
    if (!cell) return DISP_E_MEMBERNOTFOUND;
    DispatchArgs args(params);
    // Row and column are the object's identity, so they can be read but not assigned.
    if (id == 1 || id == 2) {
      if (!WantsGet(flags)) return DISP_E_MEMBERNOTFOUND;
      ResultLong(result, id == 1 ? row_ : column_);
      return S_OK;
    }
    if (long* number = CellNumber(*cell, id)) {
      if (WantsPut(flags)) {
        long value = 0;
        // The value is converted into a local first, so an argument of the wrong type leaves the
        // cell as it was and causes no repaint.
        if (!args.PutLong(&value)) return DISP_E_TYPEMISMATCH;
        *number = value;
        // Changed comes last: the hook is outside code, and neither the cell nor the pointer into
        // it is used after it.
        state->Changed();
        return S_OK;
      }
      ResultLong(result, *number);
      return S_OK;
    }
    if (std::string* text = CellText(*cell, id)) {
      if (WantsPut(flags)) {
        std::string value;
        if (!args.PutText(&value)) return DISP_E_TYPEMISMATCH;
        *text = value;
        state->Changed();
        return S_OK;
      }
      ResultText(result, *text);
      return S_OK;
    }
    std::string name, value;
    switch (id) {
      case 65:  // the value of a named attribute
        if (!args.Text(0, &name)) return DISP_E_BADPARAMCOUNT;
        // An unknown attribute reads as empty text with S_OK, so a caller cannot tell it from one
        // that was set to empty.
        if (const std::string* found = FindAttribute(cell->attributes, name)) value = *found;
        ResultText(result, value);
        return S_OK;
      case 66:  // set a named attribute
        if (!args.Text(0, &name) || !args.Text(1, &value)) return DISP_E_BADPARAMCOUNT;
        // An empty name is reported as false in the result, not as a failed call. Only missing or
        // unusable arguments give an error HRESULT.
        if (name.empty()) {
          ResultBool(result, false);
          return S_OK;
        }
        // No repaint is asked for here or for the data text below, because PaintCell reads neither
        // of them.
        SetAttribute(cell->attributes, name, value);
        ResultBool(result, true);
        return S_OK;
      case 70:  // set the data text; the second text is accepted and not used
        if (!args.Text(0, &value)) return DISP_E_BADPARAMCOUNT;
        cell->data = value;
        ResultBool(result, true);
        return S_OK;
      case 71:
        ResultText(result, cell->data);
        return S_OK;
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

 private:
  std::weak_ptr<GridState> state_;
  uint64_t generation_;
  long row_;
  long column_;
};

// Stands for an index in one generation of items. The generation check comes before the index
// check, since after a reload the same index could name a different item.
class ItemObject final : public DispatchObject {
 public:
  ItemObject(const std::shared_ptr<GridState>& state, long index)
      : state_(state), generation_(state->model.ItemGeneration()), index_(index) {}

 protected:
  HRESULT InvokeMember(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) override {
    std::shared_ptr<GridState> state = state_.lock();
    if (!state || state->model.ItemGeneration() != generation_) return DISP_E_MEMBERNOTFOUND;
    std::vector<Item>& items = state->model.Items();
    if (index_ < 0 || static_cast<size_t>(index_) >= items.size()) return DISP_E_MEMBERNOTFOUND;
    Attributes& attributes = items[index_].attributes;
    DispatchArgs args(params);
    std::string name, value;
    switch (id) {
      case 6:
        if (WantsPut(flags)) {
          if (!args.PutText(&value)) return DISP_E_TYPEMISMATCH;
          // Stored as the attribute "text", which PrintedText uses only when the item has no
          // "value" attribute.
          SetAttribute(attributes, "text", value);
          state->Changed();
          return S_OK;
        }
        if (const std::string* text = FindAttribute(attributes, "text")) value = *text;
        ResultText(result, value);
        return S_OK;
      case 7:
        if (!args.Text(0, &name)) return DISP_E_BADPARAMCOUNT;
        if (const std::string* found = FindAttribute(attributes, name)) value = *found;
        ResultText(result, value);
        return S_OK;
      case 8:
        if (!args.Text(0, &name) || !args.Text(1, &value)) return DISP_E_BADPARAMCOUNT;
        if (name.empty()) {
          ResultBool(result, false);
          return S_OK;
        }
        SetAttribute(attributes, name, value);
        // Unlike cell attributes, item attributes are what PaintItem draws from: setting "x" moves
        // the item, so a repaint is needed.
        state->Changed();
        ResultBool(result, true);
        return S_OK;
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

 private:
  std::weak_ptr<GridState> state_;
  uint64_t generation_;
  long index_;
};

// Needs no generation, because it stands for the grid's current selection and reads the count
// afresh on each call.
class SelectionObject final : public DispatchObject {
 public:
  explicit SelectionObject(const std::shared_ptr<GridState>& state) : state_(state) {}

 protected:
  HRESULT InvokeMember(DISPID id, WORD flags, DISPPARAMS*, VARIANT* result) override {
    std::shared_ptr<GridState> state = state_.lock();
    if (!state || id != 1 || !WantsGet(flags)) return DISP_E_MEMBERNOTFOUND;
    ResultLong(result, state->model.SelectedCount());
    return S_OK;
  }

 private:
  std::weak_ptr<GridState> state_;
};

}  // namespace

// Null means either a position outside the grid or a failed allocation. The state itself must not
// be null, as it is used unchecked.
IDispatch* NewCellObject(const std::shared_ptr<GridState>& state, long row, long column) {
  if (!state->model.CellAt(row, column)) return nullptr;
  return new (std::nothrow) CellObject(state, row, column);
}

IDispatch* NewItemObject(const std::shared_ptr<GridState>& state, long index) {
  if (index < 0 || static_cast<size_t>(index) >= state->model.Items().size()) return nullptr;
  return new (std::nothrow) ItemObject(state, index);
}

IDispatch* NewSelectionObject(const std::shared_ptr<GridState>& state) {
  return new (std::nothrow) SelectionObject(state);
}

}  // namespace latticor
