/*
 * Defines the library's single application object, with an empty message map.
 */
#include "MagvaneApp.h"

BEGIN_MESSAGE_MAP(CMagvaneApp, CWinApp)
END_MESSAGE_MAP()

CMagvaneApp theApp;
