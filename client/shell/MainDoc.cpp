#include "MainDoc.h"

IMPLEMENT_DYNCREATE(CMainDoc, CDocument)
