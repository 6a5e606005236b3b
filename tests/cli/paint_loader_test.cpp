/*
 * Tests how PaintLoader hands out PDF and PNG sheet encoders. With no module file in the folder
 * there are no encoders. A module file that is not a library yields encoders that throw a
 * text::Failure naming the module when called. The built module draws real output. Each test gets
 * a fresh temporary folder and a one-name argv.
 */
#include "cli/paint_loader.h"

#include <gtest/gtest.h>

#include "convert/log_sheet.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "text/failure.h"

namespace m2v::cli {
namespace {

class PaintLoaderTest : public ::testing::Test {
 protected:
  int argc_ = 1;
  char name_[16] = "paint_test";
  // The argument vector ends in a null pointer, as the C convention for main requires.
  char* argv_[2] = {name_, nullptr};
  test::TempDir dir_;
};

TEST_F(PaintLoaderTest, WithoutAModuleTheEditionWritesNoPdfOrPng) {
  PaintLoader loader(argc_, argv_, dir_.path().string());
  const SheetEncoders encoders = loader.Encoders();
  EXPECT_FALSE(encoders.pdf);
  EXPECT_FALSE(encoders.png);
}

TEST_F(PaintLoaderTest, AModuleThatDoesNotLoadIsAFailureNamingIt) {
  test::WriteBytes(dir_ / paint::kModuleFileName, "not a library");
  PaintLoader loader(argc_, argv_, dir_.path().string());
  const SheetEncoders encoders = loader.Encoders();
  ASSERT_TRUE(encoders.pdf);
  try {
    // Loading fails only when the encoder is called: the loader and Encoders() still hand out a
    // callable pdf encoder.
    encoders.pdf({convert::SheetPage{}});
    ADD_FAILURE() << "no failure";
  } catch (const text::Failure& failure) {
    EXPECT_NE(failure.message().find(u"mirta2vesk-paint.so"), std::u16string::npos);
  }
}

TEST_F(PaintLoaderTest, TheBuiltModuleDrawsAPdfAndAPng) {
  PaintLoader loader(argc_, argv_, M2V_PAINT_MODULE_BUILT);
  const SheetEncoders encoders = loader.Encoders();
  ASSERT_TRUE(encoders.pdf && encoders.png);
  convert::SheetPage page;
  page.width = 100;
  page.height = 50;
  EXPECT_EQ(encoders.pdf({page}).substr(0, 5), "%PDF-");
  // A PNG file starts with one non-letter byte and then the letters PNG, so bytes 1 to 3 are
  // compared.
  EXPECT_EQ(encoders.png(page).substr(1, 3), "PNG");
}

}  // namespace
}  // namespace m2v::cli
