/*
 * Checks LoadGdiplusImage with an existing picture and with a path that does not exist, after
 * starting GDI+, which must run before images are made.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "PathMap.h"
#include "SkinImages.h"
#include "gdiplus.h"

TEST(SkinImages, LoadsPicturesAndGivesAnEmptyImageForAMissingOne) {
  GdiplusInit();
  std::unique_ptr<Gdiplus::Image> picture(
      LoadGdiplusImage(winlayer::ToWindowsPath(QUINTARA_SKIN_DIR "/login_bg.png")));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetWidth(), 600u);
  EXPECT_EQ(picture->GetHeight(), 380u);
  std::unique_ptr<Gdiplus::Image> missing(LoadGdiplusImage("C:\\no such folder\\missing.png"));
  // Failure shows as zero width and height, not as null.
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->GetWidth(), 0u);
  EXPECT_EQ(missing->GetHeight(), 0u);
}
