// Paths of the client's own files below the program folder (see AppFiles.h for the folder).
#pragma once

#include <string>

#include "AppFiles.h"

std::string GetImageDirectory();
std::string GetLoginImagePath();
std::string GetTopBarImagePath1();
std::string GetTopBarImagePath2();
std::string GetTopBarImagePath3();
std::string GetTopBarImagePath4();
std::string GetHeaderImagePath1();
std::string GetHeaderImagePath2();
std::string GetPanelImagePath1();
std::string GetPanelImagePath2();
std::string GetPanelImagePath3();
