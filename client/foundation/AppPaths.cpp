/*
 * Builds each path afresh by plain joining: program folder, image folder, file name, without
 * checking that anything exists there.
 */
#include "AppPaths.h"

#include "StartupTexts.h"

// No separator is added here, so the joined pieces must bring their own; a change to the image
// folder's text moves all the paths below.
std::string GetImageDirectory() { return GetAppDirectory() + kImageFolder; }
std::string GetLoginImagePath() { return GetImageDirectory() + kLoginImageFile; }
std::string GetTopBarImagePath1() { return GetImageDirectory() + kTopBarImageFile1; }
std::string GetTopBarImagePath2() { return GetImageDirectory() + kTopBarImageFile2; }
std::string GetTopBarImagePath3() { return GetImageDirectory() + kTopBarImageFile3; }
std::string GetTopBarImagePath4() { return GetImageDirectory() + kTopBarImageFile4; }
std::string GetHeaderImagePath1() { return GetImageDirectory() + kHeaderImageFile1; }
std::string GetHeaderImagePath2() { return GetImageDirectory() + kHeaderImageFile2; }
std::string GetPanelImagePath1() { return GetImageDirectory() + kPanelImageFile1; }
std::string GetPanelImagePath2() { return GetImageDirectory() + kPanelImageFile2; }
std::string GetPanelImagePath3() { return GetImageDirectory() + kPanelImageFile3; }
