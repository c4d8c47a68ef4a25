// Opening a system library at run time: functions of a library that is there are found
// and work; a missing library or function is false, with an error that names it.
#include <gtest/gtest.h>

#include "platform/kernel/shared_library.h"

namespace {

TEST(SharedLibrary, ResolvesAFunctionThatWorks) {
  platform::SharedLibrary libm("libm.so.6");
  ASSERT_TRUE(libm.loaded()) << libm.error();
  double (*hypotenuse)(double, double) = nullptr;
  ASSERT_TRUE(libm.resolve("hypot", hypotenuse)) << libm.error();
  ASSERT_NE(hypotenuse, nullptr);
  EXPECT_EQ(hypotenuse(3.0, 4.0), 5.0);
  EXPECT_EQ(libm.error(), "");
}

TEST(SharedLibrary, MissingLibraryResolvesNothingAndIsNamed) {
  platform::SharedLibrary missing("libhorlogix-absent.so.7");
  EXPECT_FALSE(missing.loaded());
  EXPECT_NE(missing.error().find("libhorlogix-absent.so.7"), std::string::npos) << missing.error();
  int (*function)() = reinterpret_cast<int (*)()>(1);
  EXPECT_FALSE(missing.resolve("anything", function));
  EXPECT_EQ(function, nullptr);
}

TEST(SharedLibrary, MissingFunctionIsNamedAndOthersStillResolve) {
  platform::SharedLibrary libm("libm.so.6");
  ASSERT_TRUE(libm.loaded()) << libm.error();
  void (*absent)() = nullptr;
  EXPECT_FALSE(libm.resolve("horlogix_absent_function", absent));
  EXPECT_EQ(absent, nullptr);
  EXPECT_NE(libm.error().find("horlogix_absent_function"), std::string::npos) << libm.error();
  double (*squareRoot)(double) = nullptr;
  ASSERT_TRUE(libm.resolve("sqrt", squareRoot));
  EXPECT_EQ(squareRoot(2.25), 1.5);
}

}  // namespace
