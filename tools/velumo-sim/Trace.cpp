/*
 * Writes the events of a simulated run as JSON objects, one to a line. The event methods get a
 * Line from Begin that already holds the virtual time and the event's name, then chain their
 * fields onto it. The Line is a temporary, so it is closed and written at the end of that
 * statement. Exit and EndOfRun set finished_, and from then on Begin hands out Lines that have no
 * stream and write nothing.
 */
#include "Trace.h"

#include <forms/Forms.h>

#include <cstdio>
#include <utility>

#include "Notation.h"

namespace velumo_sim {

namespace {

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

// One JSON object, written out when it goes out of scope.
class Trace::Line {
 public:
  Line(std::ostream* out, std::string start) : out_(out), text_(std::move(start)) {}
  // The moved-from Line loses its stream, so its destructor writes nothing and the object comes
  // out once.
  Line(Line&& other) noexcept : out_(std::exchange(other.out_, nullptr)), text_(std::move(other.text_)) {}
  ~Line() {
    if (out_) *out_ << text_ << "}\n";
  }
  // rawValue goes in unquoted and must already be valid JSON; Text does the quoting for strings.
  // The comma can always come first because Begin starts the text with the "t" field.
  Line& Field(std::string_view name, std::string_view rawValue) {
    text_ += ',';
    text_ += Quoted(name);
    text_ += ':';
    text_ += rawValue;
    return *this;
  }
  Line& Text(std::string_view name, std::string_view value) { return Field(name, Quoted(value)); }
  Line& Number(std::string_view name, long long value) { return Field(name, std::to_string(value)); }
  Line& Bool(std::string_view name, bool value) { return Field(name, value ? "true" : "false"); }

 private:
  std::ostream* out_;
  std::string text_;
};

Trace::Trace(std::ostream& out, forms::sim::SimPlatform& platform) : out_(out), platform_(platform) {}

Trace::Line Trace::Begin(std::string_view event) {
  std::string start = "{\"t\":" + MillisecondsText(platform_.TheDesk().Now());
  // The copy number is written only when it is not 1.
  if (platform_.Copy() != 1) start += ",\"copy\":" + std::to_string(platform_.Copy());
  Line line(finished_ ? nullptr : &out_, std::move(start));
  line.Text("ev", event);
  return line;
}

void Trace::Monitors() {
  std::string list = "[";
  for (forms::MonitorId id : platform_.Monitors()) {
    const forms::TRect r = platform_.MonitorRect(id);
    // A size above 1 means an entry already follows the bracket, so a comma is due.
    if (list.size() > 1) list += ',';
    list += "[" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Width) + "," +
            std::to_string(r.Height) + "]";
  }
  Begin("monitors").Field("list", list + "]");
}

void Trace::Exit(int code) {
  Begin("exit").Number("code", code);
  // Set after the Line is made: set earlier, it would silence the exit line too.
  finished_ = true;
}

void Trace::EndOfRun() {
  Begin("end-of-run");
  finished_ = true;
}

// Writes the form's starting state through the same methods that report later changes, so a reader
// of the trace needs no separate record for it. Components other than labels and timers are passed
// over.
void Trace::FormLoaded(const forms::TForm& form) {
  FormBoundsChanged(form);
  for (const auto& component : form.Components()) {
    if (const auto* label = dynamic_cast<const forms::TLabel*>(component.get())) LabelChanged(*label);
    if (const auto* timer = dynamic_cast<const forms::TTimer*>(component.get())) TimerChanged(*timer);
  }
}

void Trace::FormBoundsChanged(const forms::TForm& form) {
  Begin("form")
      .Text("form", form.Name())
      .Number("left", form.Left())
      .Number("top", form.Top())
      .Number("width", form.Width())
      .Number("height", form.Height());
}

void Trace::AlphaChanged(const forms::TForm& form) {
  Begin("alpha").Text("form", form.Name()).Number("value", form.AlphaBlendValue());
}

void Trace::LabelChanged(const forms::TLabel& label) {
  Begin("label")
      .Text("form", label.Form()->Name())
      .Text("label", label.Name())
      .Text("caption", label.Caption())
      .Number("left", label.Left())
      .Number("top", label.Top())
      .Number("width", label.Width())
      .Number("height", label.Height())
      .Bool("visible", label.Visible());
}

void Trace::CursorChanged(const forms::TForm& form, const forms::TControl& control) {
  Begin("cursor").Text("form", form.Name()).Text("control", control.Name()).Number("value", control.Cursor());
}

void Trace::TimerChanged(const forms::TTimer& timer) {
  Begin("timer").Text("timer", timer.Name()).Number("interval", timer.Interval()).Bool("enabled", timer.Enabled());
}

void Trace::MessageBoxShown(std::string_view text, std::string_view caption) {
  Begin("messagebox").Text("text", text).Text("caption", caption);
}

void Trace::MessageBoxClosed() { Begin("messagebox-closed"); }

void Trace::FormClosed(const forms::TForm& form) { Begin("close").Text("form", form.Name()); }

}  // namespace velumo_sim
