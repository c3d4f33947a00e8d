// Parameter values (the PARAMETER text of a GLPARA row, a period's digits) read as numbers.
#pragma once

#include <cstdint>
#include <string>

namespace payroll {

// A GLPARA value as a floating-point number; BuildError "'x' is not a valid floating point value"
// for anything else.
double ParamNumber(const std::string& text);
// A GLPARA value read as an integer (blanks around it allowed); BuildError
// "'x' is not a valid integer value" for anything else, so a broken value is never taken as 0.
int32_t ParamInteger(const std::string& text);

}  // namespace payroll
