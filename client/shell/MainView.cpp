#include "MainView.h"

IMPLEMENT_DYNCREATE(CMainView, CView)

void CMainView::OnDraw(CDC*) {}
