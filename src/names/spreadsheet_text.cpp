/*
 * Guards names for a CSV, takes the guard off again, and judges whether a changed name is a
 * spreadsheet's doing. Guarding and unguarding share one test, formula_after_apostrophes, asked
 * for at least no apostrophe or at least one, which is what makes them exact inverses.
 * spreadsheet_change tries its reasons in a fixed order and returns the first that fits, with
 * small readers for numbers and dates underneath that know the forms such programs read and show.
 */
#include "names/spreadsheet_text.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "common/text_encoding.h"

namespace quorbel {

namespace {

constexpr std::string_view FORMULA_STARTS = "=+-@";

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// True when the text, past its leading apostrophes (at least `apostrophes`),
// begins like a formula.
bool formula_after_apostrophes(std::string_view text, std::size_t apostrophes) {
  const std::size_t first = text.find_first_not_of('\'');
  // A text of nothing but apostrophes is no formula. With apostrophes = 1, "'=x" passes and a bare
  // "=x" does not, since its first other character is at 0.
  if (first == std::string_view::npos || first < apostrophes) return false;
  return FORMULA_STARTS.find(text[first]) != std::string_view::npos;
}

// Takes off spaces only; tabs and line breaks stay, and make number_of refuse the text.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A number as spreadsheets read and write them: a sign, digits grouped by
// commas or not, a decimal point or comma, an exponent, a percent sign.
std::optional<double> number_of(std::string_view text) {
  // The number is gathered in plain in the form strtod reads, without grouping commas and with a
  // point as decimal mark: "1,000" gives "1000" and "3,50" gives "3.50".
  text = trimmed(text);
  bool percent = false;
  if (!text.empty() && text.back() == '%') {
    percent = true;
    text = trimmed(text.substr(0, text.size() - 1));
  }
  std::string plain;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
  int digits = 0;
  int group = -1;  // digits since the last grouping comma; -1: none seen
  bool decimal = false;
  for (; i < text.size(); ++i) {
    // A comma with exactly three digits after it groups thousands; any other is the decimal mark.
    // So "1,000" is 1000, but "1,0000" is 1.
    const char c = text[i];
    if (is_digit(c)) {
      plain += c;
      ++digits;
      if (group >= 0 && !decimal) ++group;
    } else if (c == ',' && !decimal && digits > 0 && i + 4 <= text.size() &&
               is_digit(text[i + 1]) && is_digit(text[i + 2]) && is_digit(text[i + 3]) &&
               (i + 4 == text.size() || !is_digit(text[i + 4]))) {
      if (group >= 0 && group != 3) return std::nullopt;
      group = 0;  // a thousands comma
    } else if ((c == '.' || c == ',') && !decimal) {
      if (group >= 0 && group != 3) return std::nullopt;
      decimal = true;
      plain += '.';
    } else {
      break;
    }
  }
  // A sign or a point alone is no number.
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    const std::size_t from = i;
    while (i < text.size() && is_digit(text[i])) plain += text[i++];
    // An "e" has to have digits after it: "1e5" is a number, "1e" is not.
    if (i == from) return std::nullopt;
  }
  // Anything left over makes the whole text a name, as in "007 GoldenEye".
  if (i != text.size()) return std::nullopt;
  const double value = std::strtod(plain.c_str(), nullptr);
  // "50%" becomes 0.5, so it equals both "50.00%" and "0.5".
  return percent ? value / 100 : value;
}

bool same_number(double a, double b) {
  // Spreadsheets show about six significant digits in their short forms.
  return std::fabs(a - b) <= 1e-5 * std::fmax(std::fabs(a), std::fabs(b));
}

// The first three letters decide, in either case, so "Sept" and "March" count as well as "sep".
bool is_month_word(std::string_view word) {
  static constexpr std::array<std::string_view, 12> MONTHS = {
      "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  if (word.size() < 3) return false;
  for (std::string_view month : MONTHS)
    if (equals_ignoring_ascii_case(word.substr(0, 3), month)) return true;
  return false;
}

// The pieces of a date or a time: runs of digits and of letters between
// separators; false when the text has anything else.
bool date_pieces(std::string_view text, int& numbers, int& months, int& separators) {
  // The counts are set even when the text is refused halfway, so they mean something only after
  // true.
  numbers = months = separators = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    std::size_t end = i;
    if (is_digit(c)) {
      while (end < text.size() && is_digit(text[end])) ++end;
      // Four digits are enough for a year; a longer run is no part of a date.
      if (end - i > 4) return false;
      ++numbers;
    } else if (is_letter(c)) {
      while (end < text.size() && is_letter(text[end])) ++end;
      const std::string_view word = text.substr(i, end - i);
      // "am" and "pm" are let through without being counted.
      if (is_month_word(word))
        ++months;
      else if (!equals_ignoring_ascii_case(word, "am") && !equals_ignoring_ascii_case(word, "pm"))
        return false;
    } else if (c == '/' || c == '-' || c == '.' || c == ':' || c == ' ' || c == ',') {
      end = i + 1;
      // A space parts two pieces but is not counted, which is what tells looks_like_date from
      // may_read_as_date.
      if (c != ' ') ++separators;
    } else {
      return false;
    }
    i = end;
  }
  return true;
}

// A date or a time as a spreadsheet shows one: "01/02/26", "2-Jan", "14:05".
bool looks_like_date(std::string_view text) {
  int numbers = 0, months = 0, separators = 0;
  if (!date_pieces(text, numbers, months, separators)) return false;
  // "2-Jan" has one number, one month and one separator. "Jan 5" has no separator and fails here,
  // though may_read_as_date takes it.
  return separators > 0 && numbers + months >= 2 && numbers >= 1;
}

// A text a spreadsheet may read as a date: "1/2", "3-4", "Jan 5", "12:30".
bool may_read_as_date(std::string_view text) {
  int numbers = 0, months = 0, separators = 0;
  if (!date_pieces(text, numbers, months, separators)) return false;
  // Wider than looks_like_date on purpose of use: this is asked of the old name, that of the new.
  // "Dec 1986" passes here, but its rename "Dec 1987" is no shown date, so it remains a rename.
  return numbers >= 1 && numbers + months >= 2;
}

bool is_truth_word(std::string_view text) {
  for (std::string_view word : {"true", "false", "vrai", "faux"})
    if (equals_ignoring_ascii_case(text, word)) return true;
  return false;
}

// The listed errors have to match in full and in case. "Err:" and "Erreur:" need only be the
// beginning, as a code follows: "Err:532".
bool is_formula_error(std::string_view text) {
  for (std::string_view error : {"#NAME?", "#VALUE!", "#REF!", "#DIV/0!", "#N/A", "#NUM!", "#NULL!",
                                 "#SPILL!", "#CALC!", "#NOM?", "#VALEUR!", "#NOMBRE!", "#NUL!"})
    if (text == error) return true;
  return text.starts_with("Err:") || text.starts_with("Erreur:");
}

std::string without_controls(std::string_view text) {
  std::string out;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
  return out;
}

}  // namespace

std::string spreadsheet_safe_text(std::string_view name) {
  std::string text(name);
  make_spreadsheet_safe(text);
  return text;
}

void make_spreadsheet_safe(std::string& name) {
  // A name with an apostrophe of its own gets another, "'=x" to "''=x"; otherwise it would come
  // back from the import as "=x".
  if (formula_after_apostrophes(name, 0)) name.insert(0, 1, '\'');
}

std::string text_from_spreadsheet(std::string_view field) {
  // Takes off one apostrophe at most, and only before a formula start, so "'Allo" keeps its own.
  if (!formula_after_apostrophes(field, 1)) return std::string(field);
  return std::string(field.substr(1));
}

const char* spreadsheet_change(std::string_view old_name, std::string_view new_name) {
  if (old_name == new_name) return nullptr;
  if (is_formula_error(new_name)) return "a formula's error";
  const std::optional<double> old_number = number_of(old_name);
  const std::optional<double> new_number = number_of(new_name);
  // Comes before the formula test, so that "+1" saved as "1" is called a number and not a
  // formula's result.
  if (old_number && new_number && same_number(*old_number, *new_number)) return "a number";
  // After "=" any new text may be the result. After "+", "-" or "@" the new name has to be a
  // number: "-5+2" to "-3" is a result, while "- Demo -" to "Demo" is a rename.
  if (!old_name.empty() && FORMULA_STARTS.find(old_name.front()) != std::string_view::npos &&
      !old_number && (old_name.front() == '=' || new_number))
    return "a formula's result";
  // "3.50" also splits into two numbers like a date, so a name that reads as a number is kept out.
  if (may_read_as_date(old_name) && !old_number) {
    if (looks_like_date(new_name)) return "a date";
    // A date shown as its day count (about 1954 to 2119).
    if (new_number && *new_number >= 20000 && *new_number <= 80000 &&
        *new_number == std::floor(*new_number))
      return "a date";
  }
  // Equal names have returned above, so the two differ in case alone: "true" and "TRUE".
  if (is_truth_word(old_name) && equals_ignoring_ascii_case(old_name, new_name))
    return "a truth value";
  // The names differ, so a match means that the old one had control characters.
  if (without_controls(old_name) == new_name) return "its tabs or line breaks dropped";
  return nullptr;
}

}  // namespace quorbel
