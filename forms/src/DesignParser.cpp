/*
 * Turns the text of a design into a tree of DesignObject in one pass, line by line. Parser takes
 * trimmed, non-empty lines from NextLine; Object reads one object up to its "end" and calls itself
 * for a nested one, while ParseValue and ParseString handle what follows the equals sign. The
 * first mistake ends the parse with a DesignError that carries the current line number.
 */
#include "DesignParser.h"

#include <cctype>

namespace forms {

namespace {

[[noreturn]] void Fail(int line, const std::string& what) {
  throw DesignError("line " + std::to_string(line) + ": " + what);
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool IsIdentifier(std::string_view s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s.front()))) return false;
  for (char c : s) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

// Checks the name part by part, so "Font.Name" passes, while "Font." fails on the empty part left
// after its dot.
bool IsDottedName(std::string_view s) {
  while (true) {
    const auto dot = s.find('.');
    if (!IsIdentifier(s.substr(0, dot))) return false;
    if (dot == std::string_view::npos) return true;
    s.remove_prefix(dot + 1);
  }
}

// 'abc''d'#13'x' -> abc'd\rx
std::string ParseString(std::string_view s, int line) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '\'') {
      ++i;
      while (true) {
        if (i >= s.size()) Fail(line, "unterminated string");
        if (s[i] == '\'') {
          // Two quotes in a row stand for one quote inside the string; a single one closes it.
          if (i + 1 < s.size() && s[i + 1] == '\'') {
            out += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        out += s[i++];
      }
    } else if (s[i] == '#') {
      // Reading stops as soon as the code passes 255, so a long run of digits cannot overflow the
      // int: "#9999" stops at 999 and is refused below, as is a # without digits.
      std::size_t j = i + 1;
      int code = 0;
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])) && code < 256) code = code * 10 + (s[j++] - '0');
      if (j == i + 1 || code > 255) Fail(line, "bad character code in string");
      out += static_cast<char>(code);
      i = j;
    } else {
      Fail(line, "unexpected text in string: " + std::string(s.substr(i)));
    }
  }
  return out;
}

// The first character decides the kind of value; the caller has trimmed the text already.
DesignValue ParseValue(std::string_view s, int line) {
  DesignValue value;
  if (s.empty()) Fail(line, "missing value");
  if (s.front() == '\'' || s.front() == '#') {
    value.Type = DesignValue::Kind::String;
    value.Text = ParseString(s, line);
  } else if (s.front() == '[') {
    // A lone "[" fails here as well, so at least two characters are left for the substr below.
    // "[]" gives an empty set.
    if (s.back() != ']') Fail(line, "unterminated set");
    value.Type = DesignValue::Kind::Set;
    std::string_view items = Trim(s.substr(1, s.size() - 2));
    while (!items.empty()) {
      const auto comma = items.find(',');
      const std::string_view item = Trim(items.substr(0, comma));
      if (!IsIdentifier(item)) Fail(line, "bad set item: " + std::string(item));
      value.Items.emplace_back(item);
      if (comma == std::string_view::npos) break;
      items.remove_prefix(comma + 1);
    }
  } else if (s.front() == '-' || std::isdigit(static_cast<unsigned char>(s.front()))) {
    value.Type = DesignValue::Kind::Integer;
    std::size_t used = 0;
    try {
      value.Integer = std::stoll(std::string(s), &used);
    } catch (const std::exception&) {
      // stoll throws on a lone "-" or a number too large for long long. Zero never equals the size
      // of the non-empty text, so both end in the same error as "12px", where only 2 of 4
      // characters are used.
      used = 0;
    }
    if (used != s.size()) Fail(line, "bad number: " + std::string(s));
  } else if (IsIdentifier(s)) {
    value.Type = DesignValue::Kind::Identifier;
    value.Text = s;
  } else {
    Fail(line, "bad value: " + std::string(s));
  }
  return value;
}

// Works on views into the text, which must outlive the parser; the tree it returns holds its own
// strings.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  DesignObject Root() {
    std::string_view l;
    if (!NextLine(l)) Fail(line_, "empty design");
    DesignObject root = Object(l);
    if (NextLine(l)) Fail(line_, "text after the end of the design");
    return root;
  }

 private:
  bool NextLine(std::string_view& out) {
    while (pos_ < text_.size()) {
      const auto end = text_.find('\n', pos_);
      const std::string_view raw = text_.substr(pos_, end == std::string_view::npos ? std::string_view::npos : end - pos_);
      pos_ = end == std::string_view::npos ? text_.size() : end + 1;
      // Blank lines are counted too, so that line_ matches the line in the design's text.
      ++line_;
      out = Trim(raw);
      if (!out.empty()) return true;
    }
    return false;
  }

  // "object Name: Class" opens an object; its properties and children follow until "end".
  DesignObject Object(std::string_view header) {
    constexpr std::string_view kObject = "object ";
    if (header.substr(0, kObject.size()) != kObject) Fail(line_, "expected 'object Name: Class'");
    const std::string_view rest = header.substr(kObject.size());
    const auto colon = rest.find(':');
    DesignObject object;
    object.Line = line_;
    object.Name = Trim(rest.substr(0, colon));
    // Without a colon the class name stays empty and the identifier check below refuses the
    // header.
    object.ClassName = colon == std::string_view::npos ? "" : Trim(rest.substr(colon + 1));
    if (!IsIdentifier(object.Name) || !IsIdentifier(object.ClassName)) Fail(line_, "expected 'object Name: Class'");
    std::string_view l;
    while (true) {
      if (!NextLine(l)) Fail(line_, "missing 'end' of object " + object.Name);
      if (l == "end") return object;
      if (l.substr(0, kObject.size()) == kObject) {
        // The nested call consumes the lines up to and including the child's own "end", so the
        // loop goes on with the parent's next line.
        object.Children.push_back(Object(l));
        continue;
      }
      // The first equals sign splits the line, so a string value may contain others, as in Caption
      // = 'a=b'.
      const auto eq = l.find('=');
      if (eq == std::string_view::npos) Fail(line_, "expected 'Name = Value'");
      DesignProperty property;
      property.Name = Trim(l.substr(0, eq));
      property.Line = line_;
      if (!IsDottedName(property.Name)) Fail(line_, "bad property name: " + property.Name);
      property.Value = ParseValue(Trim(l.substr(eq + 1)), line_);
      object.Properties.push_back(std::move(property));
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 0;
};

}  // namespace

DesignObject ParseDesign(std::string_view text) { return Parser(text).Root(); }

}  // namespace forms
