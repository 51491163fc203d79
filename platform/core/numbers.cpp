#include "platform/core/numbers.h"

#include <QString>
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale.h>
#include <random>

namespace platform {

int32_t DoubleToInt(double value) {
  if (std::isnan(value)) return 0;
  // A product that is whole in exact arithmetic (7/24 s x 24 fps) often lands a rounding error
  // below the whole number; truncating it would lose a frame.
  const double whole = std::round(value);
  value = std::fabs(value - whole) <= kWholeTolerance * std::fabs(whole) ? whole : std::trunc(value);
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the decimal number at the start of `text` (sign, digits, point, exponent), 0 when
// there is none. Only this grammar is read, so "inf", "nan" and hex never count as numbers.
size_t NumberLength(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      i = j;
    }
  }
  return i;
}

// Qt sets the process locale from the environment, so the C library's own parsing and
// printing could expect a decimal comma; everything here is locale-independent.
double ParseC(const std::string& number) {
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return strtod_l(number.c_str(), nullptr, cLocale);
}

}  // namespace

double CDbl(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  text.remove_prefix(start);
  size_t length = NumberLength(text);
  if (length == 0) return 0.0;
  return ParseC(std::string(text.substr(0, length)));
}

double Val(std::string_view text) { return CDbl(text); }

std::string Str(double value) {
  char buffer[400];  // the largest double has 309 digits before the point
  std::to_chars_result result;
  // Whole numbers of any size in plain decimal: the shortest text that reads back as the same
  // number (1e23 comes out as the double's own value, 99999999999999991611392).
  if (std::isfinite(value) && value == std::trunc(value))
    result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  else
    result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
  std::string text(buffer, result.ptr);
  return text == "-0" ? "0" : text;
}

namespace {

struct MaskShape {
  int minIntegerDigits = 0;   // "0"s before the point
  int decimals = 0;           // digits after the point
  int minDecimals = 0;        // "0"s after the point
};

MaskShape ParseMask(std::string_view mask) {
  MaskShape shape;
  size_t point = mask.find('.');
  std::string_view integer = mask.substr(0, point);
  shape.minIntegerDigits = int(std::count(integer.begin(), integer.end(), '0'));
  if (point != std::string_view::npos) {
    std::string_view fraction = mask.substr(point + 1);
    for (char c : fraction) {
      if (c == '0' || c == '#') ++shape.decimals;
      if (c == '0') shape.minDecimals = shape.decimals;
    }
  }
  return shape;
}

// Rounds the digit string "intPart.fracPart" half away from zero at `decimals` places. Working
// on the shortest decimal text keeps 2.675 at "2.68", as the user sees the number.
void RoundDecimal(std::string& intPart, std::string& fracPart, int decimals) {
  if (int(fracPart.size()) <= decimals) {
    fracPart.append(size_t(decimals - int(fracPart.size())), '0');
    return;
  }
  bool up = fracPart[size_t(decimals)] >= '5';
  fracPart.resize(size_t(decimals));
  if (!up) return;
  std::string digits = intPart + fracPart;
  int i = int(digits.size()) - 1;
  while (i >= 0 && digits[size_t(i)] == '9') digits[size_t(i--)] = '0';
  if (i >= 0)
    ++digits[size_t(i)];
  else
    digits.insert(digits.begin(), '1');
  intPart = digits.substr(0, digits.size() - size_t(decimals));
  fracPart = digits.substr(digits.size() - size_t(decimals));
}

}  // namespace

// Fractions keep their leading zero ("0.5", not ".5"), as users expect to read them.
std::string Format(double value, std::string_view mask) {
  if (!std::isfinite(value)) return Str(value);
  MaskShape shape = ParseMask(mask);
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                              std::chars_format::fixed);
  std::string text(buffer, result.ptr);
  size_t point = text.find('.');
  std::string intPart = text.substr(0, point);
  std::string fracPart = point == std::string::npos ? "" : text.substr(point + 1);
  RoundDecimal(intPart, fracPart, shape.decimals);
  while (int(fracPart.size()) > shape.minDecimals && fracPart.back() == '0') fracPart.pop_back();
  while (intPart.size() > 1 && intPart.front() == '0') intPart.erase(intPart.begin());
  if (int(intPart.size()) < shape.minIntegerDigits)
    intPart.insert(0, size_t(shape.minIntegerDigits) - intPart.size(), '0');
  bool zero = std::all_of(intPart.begin(), intPart.end(), [](char c) { return c == '0'; }) &&
              std::all_of(fracPart.begin(), fracPart.end(), [](char c) { return c == '0'; });
  std::string out = (value < 0 && !zero) ? "-" : "";
  out += intPart;
  if (!fracPart.empty()) out += "." + fracPart;
  return out;
}

namespace {

bool ValidUtf8(std::string_view text) {
  QByteArray bytes(text.data(), qsizetype(text.size()));
  return QString::fromUtf8(bytes).toUtf8() == bytes;
}

int Sign(int value) { return (value > 0) - (value < 0); }

// Text that is not UTF-8 cannot be case-folded faithfully; compare it by bytes, folding ASCII.
int CompareBytesIgnoreAsciiCase(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto lower = [](char c) {
      unsigned char u = static_cast<unsigned char>(c);
      return (u >= 'A' && u <= 'Z') ? u + 32 : u;
    };
    int d = lower(a[i]) - lower(b[i]);
    if (d != 0) return Sign(d);
  }
  return Sign(int(a.size() > b.size()) - int(a.size() < b.size()));
}

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

int CompareIgnoreCase(std::string_view a, std::string_view b) {
  if (!ValidUtf8(a) || !ValidUtf8(b)) return CompareBytesIgnoreAsciiCase(a, b);
  return Sign(ToQString(a).compare(ToQString(b), Qt::CaseInsensitive));
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) { return CompareIgnoreCase(a, b) == 0; }

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  if (!ValidUtf8(text) || !ValidUtf8(prefix))
    return text.size() >= prefix.size() &&
           CompareBytesIgnoreAsciiCase(text.substr(0, prefix.size()), prefix) == 0;
  return ToQString(text).startsWith(ToQString(prefix), Qt::CaseInsensitive);
}

std::vector<std::string> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string> fields;
  if (separator.empty()) return {std::string(text)};
  size_t start = 0;
  for (;;) {
    size_t found = text.find(separator, start);
    if (found == std::string_view::npos) break;
    fields.emplace_back(text.substr(start, found - start));
    start = found + separator.size();
  }
  fields.emplace_back(text.substr(start));
  return fields;
}

std::string NthField(std::string_view text, std::string_view separator, int n) {
  if (n < 1) return "";
  std::vector<std::string> fields = Split(text, separator);
  return size_t(n) <= fields.size() ? fields[size_t(n) - 1] : "";
}

double Rnd() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  return double(generator() >> 11) * 0x1.0p-53;
}

}  // namespace platform
