// Forms subset: the application object and forms. A form made here is a windowless host for
// components unless it is shown.
#pragma once

#include "Controls.hpp"

namespace vcl {

enum TFormBorderStyle { bsNoneForm, bsSingleForm, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

class TApplication : public TComponent {
 public:
  TApplication() : TComponent(nullptr) {}
  // The application window: none in a library without a main form.
  HWND Handle() const { return nullptr; }
};

// The process's application object; it owns forms created with it as owner.
TApplication* Application();

class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* owner) : TWinControl(owner) {}
  TFormBorderStyle BorderStyle = bsSizeable;
  int ClientWidth() const { return Width(); }
  int ClientHeight() const { return Height(); }
  void SetClientSize(int width, int height) { SetBounds(Left(), Top(), width, height); }
  void Show() { Visible = true; }
  void Hide() { Visible = false; }
};

}  // namespace vcl
