#pragma once
// Display pictures: how values are shown in controls, lists, reports and
// text exports, and read back from typed text.
//
//   @sN        text cut or padded to N characters
//   @nW.D      number W characters wide, D decimals, ',' between thousands,
//              '.' before the decimals, right-aligned. @N is the same picture.
//              "-" after n (@n-12.2): leading minus; negatives always show
//              their minus, so the flag only documents the room kept for it.
//              A leading 0 in the width (@n08, @N04) fills with zeros and
//              drops the separators. A final "b" shows blanks for zero,
//              "~text~" appends text ("~%~" a per-cent sign); the width
//              counts everything shown. A number too wide for W is shown in
//              full rather than cut.
//   @d6.       day number as dd.mm.yyyy; @d5. dd.mm.yy; @d1 mm/dd/yy;
//              @d2 mm/dd/yyyy. The character after the number is the
//              separator ('/' when absent). Day 0 shows empty.
//   @t4.       time value as hh.mm.ss; @t1 hh:mm. The character after the
//              number is the separator (':' when absent). Time 0 shows empty.
//   @p...p     pattern: '#' a digit, '<' a digit shown blank while a leading
//              zero, anything else as it stands ("@pPagina <<<#p").
// Any other text is not a picture: values are shown as they are.

#include <optional>
#include <string>
#include <string_view>

namespace text {

struct Picture {
    enum class Kind { None, String, Number, Date, Time, Pattern };
    Kind kind = Kind::None;
    int width = 0;          // @s characters, @n total width
    int decimals = 0;
    bool leadingMinus = false;
    bool zeroFill = false;
    bool blankWhenZero = false;
    std::string suffix;     // the text between '~'
    int style = 0;          // the number of @d / @t
    char separator = 0;     // @d / @t
    std::string pattern;    // @p without its delimiters

    static Picture parse(std::string_view picture);
};

std::string format(double value, std::string_view picture);
std::string format(std::string_view value, std::string_view picture);
std::string format(double value, const Picture &picture);
std::string format(std::string_view value, const Picture &picture);

// Value of a text shown with a picture: the number for @n and @p, the day
// number for @d (0 when not a date), the time value for @t (0 when not a
// time), the number in the text for @s and others. Reading is lenient:
// blanks, separators and other characters around the digits are skipped;
// no digits give 0.
double deformat(std::string_view text, std::string_view picture);

// Strict reading of a number: blanks around, an optional sign, digits with
// optional ',' between thousands, an optional '.' and decimals, an optional
// '%'. nullopt for anything else (an empty text included).
std::optional<double> parseNumber(std::string_view text);

// The number a text begins with, read the way a database writes numbers
// (blanks first, an optional sign, digits, '.', decimals, an exponent),
// whatever the locale; 0 when the text does not begin with a number.
// "814.46" is 814.46, "1.8e2" 180, "12abc" 12, "abc" 0.
double leadingNumber(std::string_view text);

// A number in its plain form: no separators, no trailing zeros ("45", "-2.5").
std::string numberText(double value);

} // namespace text
