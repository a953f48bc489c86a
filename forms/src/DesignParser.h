// Reads the text of a form design into a tree of objects and their properties.
//
//   object Form1: TForm1
//     Caption = 'Velumo1'
//     Font.Height = -11
//     object Label1: TLabel
//       Left = 80
//       OnClick = FormClick
//     end
//   end
//
// A value is an integer, a quoted string ('it''s', with #nnn for a character code), an
// identifier, or a set of identifiers in brackets.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

struct DesignValue {
  enum class Kind { Integer, String, Identifier, Set };
  Kind Type = Kind::Integer;
  long long Integer = 0;
  std::string Text;  // the string or the identifier
  std::vector<std::string> Items;
};

struct DesignProperty {
  std::string Name;  // dotted for nested properties, e.g. "Font.Name"
  DesignValue Value;
  int Line = 0;
};

struct DesignObject {
  std::string Name;
  std::string ClassName;
  int Line = 0;
  std::vector<DesignProperty> Properties;
  std::vector<DesignObject> Children;
};

class DesignError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws DesignError, naming the line, when the text is not a well-formed design.
DesignObject ParseDesign(std::string_view text);

}  // namespace forms
