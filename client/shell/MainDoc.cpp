/*
 * Lets MFC create the document dynamically; OnNewDocument keeps the base behaviour.
 */
#include "MainDoc.h"

IMPLEMENT_DYNCREATE(CMainDoc, CDocument)

BOOL CMainDoc::OnNewDocument() { return CDocument::OnNewDocument(); }
