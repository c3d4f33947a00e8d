// Parameter values read as numbers.
#include "payroll/param_values.h"

#include <string>

#include <gtest/gtest.h>

#include "payroll/errors.h"

namespace {

// Runs good and bad texts through the integer reader: blanks around the digits are allowed, one
// past the 32-bit maximum is not. The error must quote the input unchanged; an exception of
// another type would end the test.
TEST(ParamInteger, ReadsDecimalTextAndRefusesAnythingElse) {
  EXPECT_EQ(payroll::ParamInteger("41"), 41);
  EXPECT_EQ(payroll::ParamInteger(" 0007 "), 7);
  EXPECT_EQ(payroll::ParamInteger("-3"), -3);
  EXPECT_EQ(payroll::ParamInteger("2147483647"), 2147483647);
  for (const char* bad : {"", " ", "4x", "1.5", "2147483648", "x"}) {
    try {
      payroll::ParamInteger(bad);
      ADD_FAILURE() << "accepted '" << bad << "'";
    } catch (const payroll::BuildError& e) {  // the type a build's error handling catches
      EXPECT_EQ(e.what(), "'" + std::string(bad) + "' is not a valid integer value");
    }
  }
}

}  // namespace
