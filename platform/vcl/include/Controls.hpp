// Controls subset: bounds with the resize-permission and constraint events, the common
// properties of visual controls, and windowed controls.
#pragma once

#include <functional>
#include <string>

#include "Classes.hpp"
#include "Graphics.hpp"
#include "WinTypes.h"

namespace vcl {

// The declaration order fixes the numbers: taLeftJustify is 0, taRightJustify 1 and taCenter 2, so
// reordering changes what a stored or passed integer means.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBorderStyle { bsNone, bsSingle };
enum TDragMode { dmManual, dmAutomatic };
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum THelpType { htKeyword, htContext };
typedef short TCursor;
const TCursor crDefault = 0;
const TCursor crDrag = -12;

using TCanResizeEvent = std::function<void(TObject* sender, int& newWidth, int& newHeight, bool& resize)>;
using TConstrainedResizeEvent =
    std::function<void(TObject* sender, int& minWidth, int& minHeight, int& maxWidth, int& maxHeight)>;

// Size limits; 0 means no limit.
struct TSizeConstraints {
  // Only values above zero limit anything, since SetBounds tests each one with "> 0"; a negative
  // number therefore behaves like 0.
  int MinWidth = 0;
  int MinHeight = 0;
  int MaxWidth = 0;
  int MaxHeight = 0;
};

// Position and size are private and change through SetBounds, while the look and behaviour
// properties are plain fields: assigning one fires no event and updates nothing by itself.
class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Goes through the virtual SetBounds, so a width set here can be refused or clamped, and in a
  // windowed control it also moves the window. Read Width() afterwards rather than assuming the
  // requested value.
  void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
  void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
  // Asks OnCanResize, applies the constraints (after OnConstrainedResize), then moves and fires
  // OnResize when the size changed.
  virtual void SetBounds(int left, int top, int width, int height);

  std::string Caption;
  TColor Color = clBtnFace;
  bool Enabled = true;
  bool Visible = true;
  bool ParentColor = false;
  TCursor Cursor = crDefault;
  TCursor DragCursor = crDrag;
  TDragMode DragMode = dmManual;
  THelpType HelpType = htContext;
  std::string HelpKeyword;
  // Consulted only while a size change is being processed. Tightening a limit does not shrink or
  // grow the control until the next SetBounds with a different size.
  TSizeConstraints Constraints;
  // The control keeps ownership: the pointer is valid only as long as the control, so callers must
  // not delete it.
  TFont* Font() const { return font_; }

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnResize;
  TCanResizeEvent OnCanResize;
  TConstrainedResizeEvent OnConstrainedResize;

  virtual void Click();
  virtual void DblClick();
  // Left-to-right only: the system's texts are not bidirectional.
  bool IsRightToLeft() const { return false; }
  bool UseRightToLeftReading() const { return false; }
  bool UseRightToLeftScrollBar() const { return false; }
  int DrawTextBiDiModeFlagsReadingOnly() const { return 0; }
  void InitiateAction() {}

 protected:
  // Both sizes are in-out: the handler may replace them before the constraints are applied.
  // Returning false abandons the whole SetBounds call, including any change of position.
  virtual bool CanResize(int& newWidth, int& newHeight);
  // Receives copies of the limits in Constraints, so what a handler changes counts for the current
  // call only.
  virtual void ConstrainedResize(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight);
  virtual void Resize();

 private:
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  TFont* font_;
};

// Adds a window that exists only after Handle() is first called; until then the bounds are just
// numbers in the base class.
class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner) : TControl(owner) {}
  ~TWinControl() override;
  // The control's window, made on first use on the calling thread.
  HWND Handle();
  // Tells whether a window was made without making one, which calling Handle() would do.
  bool HandleAllocated() const { return handle_ != nullptr; }
  void SetBounds(int left, int top, int width, int height) override;

  bool Ctl3D = true;
  bool ParentCtl3D = true;
  bool DoubleBuffered = false;
  bool UseDockManager = false;
  bool DockSite = false;
  bool AlignDisabled() const { return false; }
  int VisibleDockClientCount() const { return 0; }

 private:
  HWND handle_ = nullptr;
};

}  // namespace vcl
