// Display formats of report values: number pictures ("0.00", "#,##0.00") and date pictures.
#pragma once

#include <string>

#include "platform/report/source.h"
#include "platform/sys/currency.h"

namespace report {

// Formats an amount with a number picture: digits after the point from the picture ('0' always shown,
// '#' only when not zero, at most four), thousands separators when the whole part has a ',', at least
// as many whole digits as the picture has '0's before the point. Halves round away from zero. An empty
// picture gives the plain amount without trailing zeros.
std::string FormatAmount(sys::Currency amount, const std::string& picture);

// Formats any value: numbers and money through FormatAmount (a double first becomes the nearest
// ten-thousandth), dates through a picture of dd, mm, yyyy, yy (default dd/mm/yyyy), texts as they are,
// null as the empty text.
std::string FormatValue(const Value& value, const std::string& picture);

// A date (and optional time) through a picture: dd mm yyyy yy for the date, hh nn ss for the time.
std::string FormatDateTime(const sys::DateTime& when, const std::string& picture);

}  // namespace report
